/*
 * Checks ProfileMenu's pure helpers. These are item height by name length, reading the profile or
 * category index out of an item name, and stripping ampersands. The test also checks the items
 * built from a ProfileStore loaded from the shipped format.dat plus a User.ini and Setup.ini
 * written into a temporary directory.
 */
#include "profiles/ProfileMenu.h"
#include "profiles/ProfileStore.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

TEST(ProfileMenu, ItemHeightGrowsWithEverySixtyThreeCharacters)
{
    const struct {
        size_t chars;
        int height;
    } cases[] = {{0, 27}, {1, 44}, {63, 44}, {64, 61}, {126, 61}, {127, 78}};
    for (const auto& c : cases)
        EXPECT_EQ(ProfileMenu::ProfileItemHeight(std::string(c.chars, 'x')), c.height) << c.chars;
    // Characters, not bytes.
    std::string accented;
    // 63 copies of a two-byte sequence make 126 bytes, which counted as bytes would fall in the 61
    // band. Expecting 44 requires the length to be counted in characters.
    for (int i = 0; i < 63; ++i)
        accented += "\xc3\xa9";
    EXPECT_EQ(ProfileMenu::ProfileItemHeight(accented), 44);
}

TEST(ProfileMenu, ItemNamesCarryTheProfileIndex)
{
    EXPECT_EQ(ProfileMenu::ProfileOfItem("C12"), 12);
    EXPECT_EQ(ProfileMenu::ProfileOfItem("H0"), 0);
    EXPECT_EQ(ProfileMenu::ProfileOfItem("U95"), 95);
    // A letter with no digits, or digits preceded by a non-digit, is refused with -1 rather than
    // read as 0 or 1.
    EXPECT_EQ(ProfileMenu::ProfileOfItem("C"), -1);
    EXPECT_EQ(ProfileMenu::ProfileOfItem("Cx1"), -1);
    // Each "&&" and each single "&" drops out entirely, so "Tom && Jerry" keeps both spaces.
    EXPECT_EQ(ProfileMenu::WithoutAmpersands("Tom && Jerry &A"), "Tom  Jerry A");
    EXPECT_EQ(ProfileMenu::CategoryOfTopItem("R3"), 3);
    EXPECT_EQ(ProfileMenu::CategoryOfTopItem("R5"), -1);
    EXPECT_STREQ(ProfileMenu::TopItemCaption(4), "User Defined");
}

TEST(ProfileMenu, EveryProfileOfTheShippedFileHasOneItem)
{
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString() + "/";
    ztest::writeFile(d + "User.ini",
                     "[Save_1]\nIndex=0\nName=Mine\ncategoryid=4\nWidth=320\nHeight=240\n");
    // Of the four Recent_ entries only 5 and 2 are expected in the recent list below, in file
    // order; -1 and 999 are left out.
    ztest::writeFile(d + "Setup.ini", "[ProFiles]\nRecent_1=5\nRecent_2=-1\nRecent_3=999\n"
                                      "Recent_4=2\n");
    ProfileStore store({ztest::programDir() + "/format.dat", d + "User.ini", d + "Setup.ini"});
    ASSERT_TRUE(store.LoadProfiles());

    std::set<int32_t> seen;
    // Categories 1 to kCategories−1 are checked here; category 0 is the recent list, checked
    // separately. Each item must be named "C"+index, show its format's Name, belong to the
    // category its categoryid names, and appear in no other category.
    for (int c = 1; c < ProfileMenu::kCategories; ++c) {
        const auto items = ProfileMenu::StartupItems(store, c);
        EXPECT_FALSE(items.empty()) << ProfileMenu::TopItemCaption(c);
        for (const auto& item : items) {
            EXPECT_EQ(item.name, "C" + std::to_string(item.profile));
            EXPECT_EQ(item.caption, store.Formats[static_cast<size_t>(item.profile)].Name);
            EXPECT_EQ(store.Formats[static_cast<size_t>(item.profile)].categoryid, c);
            EXPECT_TRUE(seen.insert(item.profile).second);
        }
    }
    // Together with the uniqueness check above, every entry of Formats appears in exactly one
    // category.
    EXPECT_EQ(seen.size(), store.Formats.size());

    const auto recent = ProfileMenu::StartupItems(store, 0);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].name, "H5");
    EXPECT_EQ(recent[1].name, "H2");

    const auto user = ProfileMenu::UserItems(store);
    ASSERT_EQ(user.size(), 1u);
    // The one user profile gets the first index after the built-ins, BuiltInHigh + 1.
    EXPECT_EQ(user[0].name, "U" + std::to_string(store.BuiltInHigh + 1));
    EXPECT_EQ(user[0].caption, "Mine");
}

}  // namespace
