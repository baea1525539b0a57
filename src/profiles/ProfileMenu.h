#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ProfileStore;

// The content and measures of the profile menu, without a window: five top items, one per
// category, each holding profile items named by a letter and the profile index.
namespace ProfileMenu {

inline constexpr int kCategories = 5;         // 0 "Recent", 1 … 4 the profile categories
inline constexpr int kTopItemWidth = 130;
inline constexpr int kTopItemHeight = 25;
inline constexpr int kProfileItemWidth = 380;
inline constexpr int kDescriptionLineChars = 63;

// "R0" … "R4", and "Recent", "Common Video", "Common Audio", "YouTube Video", "User Defined".
std::string TopItemName(int category);
const char* TopItemCaption(int category);
// The category number of a top item's name, or -1.
int CategoryOfTopItem(const std::string& name);

struct Item {
    std::string name;     // 'C', 'H' or 'U' followed by the profile index
    std::string caption;  // the profile's Name
    int32_t profile = -1;
};

// "C" items: the profiles whose category is `category` (1 … 4), in table order.
std::vector<Item> CategoryItems(const ProfileStore& store, int category);
// "H" items: the recent list, "Recent_1" first, empty slots left out.
std::vector<Item> RecentItems(const ProfileStore& store);
// "U" items: the user profiles that User.ini holds, "Save_1" first.
std::vector<Item> UserItems(const ProfileStore& store);
// The items of a top item as the menu is built at start-up: the recent list under "Recent",
// the profiles of the category under the others.
std::vector<Item> StartupItems(const ProfileStore& store, int category);

// The profile an item stands for: its name without the first letter, read as a number; -1 when
// that is not a number.
int32_t ProfileOfItem(const std::string& itemName);

// A profile item is 380 wide and 17 x (L + 1) + 10 high, L the description's length divided by
// 63, rounded up (0 for none): one line gives 44 pixels.
int ProfileItemHeight(const std::string& description);

// Captions and names are shown without their "&".
std::string WithoutAmpersands(std::string text);

// Whether a profile named `caption` is one the profile search for `query` finds: every word of
// the query occurs in the name, in any order, ignoring case and "&". An empty query (or one of
// blanks only) finds nothing: the menu then shows its categories.
bool SearchFinds(const std::string& caption, const std::string& query);
// The most search results the menu lists at once; more ask for a longer query.
inline constexpr int kMaxSearchResults = 30;

}  // namespace ProfileMenu
