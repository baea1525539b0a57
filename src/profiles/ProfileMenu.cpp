#include "profiles/ProfileMenu.h"

#include "profiles/ProfileStore.h"
#include "profiles/ProfileText.h"

#include <algorithm>

namespace ProfileMenu {

namespace {

Item item(const ProfileStore& store, char letter, int32_t p)
{
    return {letter + std::to_string(p), store.Formats[static_cast<size_t>(p)].Name, p};
}

}  // namespace

std::string TopItemName(int category)
{
    return "R" + std::to_string(category);
}

const char* TopItemCaption(int category)
{
    static const char* const captions[kCategories] = {"Recent", "Common Video", "Common Audio",
                                                      "YouTube Video", "User Defined"};
    return category >= 0 && category < kCategories ? captions[category] : "";
}

int CategoryOfTopItem(const std::string& name)
{
    for (int c = 0; c < kCategories; ++c)
        if (name == TopItemName(c))
            return c;
    return -1;
}

std::vector<Item> CategoryItems(const ProfileStore& store, int category)
{
    std::vector<Item> items;
    for (int32_t p : store.ProfilesOfCategory(category))
        items.push_back(item(store, 'C', p));
    return items;
}

std::vector<Item> RecentItems(const ProfileStore& store)
{
    std::vector<Item> items;
    for (int32_t p : store.RecentProfiles())
        items.push_back(item(store, 'H', p));
    return items;
}

std::vector<Item> UserItems(const ProfileStore& store)
{
    std::vector<Item> items;
    for (const ProfileStore::UserEntry& e : store.UserSections())
        if (store.IsProfile(e.profile))
            items.push_back(item(store, 'U', e.profile));
    return items;
}

std::vector<Item> StartupItems(const ProfileStore& store, int category)
{
    return category == 0 ? RecentItems(store) : CategoryItems(store, category);
}

int32_t ProfileOfItem(const std::string& itemName)
{
    if (itemName.size() < 2)
        return -1;
    return ProfileText::ParseInt32(itemName.substr(1)).value_or(-1);
}

int ProfileItemHeight(const std::string& description)
{
    // Characters, not bytes: a UTF-8 continuation byte does not start one.
    const auto chars = std::count_if(description.begin(), description.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    const int lines = static_cast<int>((chars + kDescriptionLineChars - 1) / kDescriptionLineChars);
    return 17 * (lines + 1) + 10;
}

std::string WithoutAmpersands(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    return text;
}

}  // namespace ProfileMenu
