/*
 * Builds the profile menu's items from a ProfileStore and measures and filters them, with no
 * window involved. A profile item's name is one letter plus the table index, which ProfileOfItem
 * reads back by dropping the letter. Top items are "R" plus the category number, which
 * CategoryOfTopItem maps back.
 */
#include "profiles/ProfileMenu.h"

#include "profiles/ProfileStore.h"
#include "profiles/ProfileText.h"

#include <algorithm>
#include <cctype>

namespace ProfileMenu {

namespace {

Item item(const ProfileStore& store, char letter, int32_t p)
{
    // p must be a valid index of the store, because Formats is read without a check; letter 'C'
    // and p 12 give the name "C12".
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
    // Any category outside 0 … 4, negatives included, gives an empty caption.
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
    // The first letter is dropped without a check: "C12" and "X12" both give 12, while "Cx" gives
    // -1.
    return ProfileText::ParseInt32(itemName.substr(1)).value_or(-1);
}

int ProfileItemHeight(const std::string& description)
{
    // Characters, not bytes: a UTF-8 continuation byte does not start one.
    const auto chars = std::count_if(description.begin(), description.end(), [](char c) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so a two-byte "é" counts once.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    const int lines = static_cast<int>((chars + kDescriptionLineChars - 1) / kDescriptionLineChars);
    // 0 lines give 27 pixels, 1 line gives 44 and 2 lines give 61; 64 characters make 2 lines.
    return 17 * (lines + 1) + 10;
}

std::string WithoutAmpersands(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    return text;
}

bool SearchFinds(const std::string& caption, const std::string& query)
{
    auto lower = [](std::string t) {
        for (char& c : t)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    const std::string name = lower(WithoutAmpersands(caption));
    const std::string q = lower(WithoutAmpersands(query));
    bool anyWord = false;
    size_t at = 0;
    // Words are runs of characters between blanks or tabs, matched as substrings in any order: "hd
    // mp4" finds "MP4 HD", and the first word that is missing ends the search.
    while (at < q.size()) {
        const size_t start = q.find_first_not_of(" \t", at);
        if (start == std::string::npos)
            break;
        const size_t end = std::min(q.find_first_of(" \t", start), q.size());
        if (name.find(q.substr(start, end - start)) == std::string::npos)
            return false;
        anyWord = true;
        at = end;
    }
    // False when the query held no word at all.
    return anyWord;
}

}  // namespace ProfileMenu
