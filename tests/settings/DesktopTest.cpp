/*
 * Tests Desktop::FolderToOpen on real paths. The expected result is the canonical absolute path of
 * an existing directory, after following links, trailing slashes and ".." parts. An empty optional
 * is expected for plain files, executables, links to files, missing paths, the empty string and a
 * file path written with a trailing slash.
 */
#include "platform/Desktop.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(Desktop, OnlyExistingFoldersMayBeOpened)
{
    QTemporaryDir tmp;
    const std::string base = tmp.path().toStdString();
    fs::create_directory(base + "/dir");
    ztest::writeFile(base + "/file.txt", "x");
    ztest::writeFile(base + "/tool", "#!/bin/sh\n");
    fs::permissions(base + "/tool", fs::perms::owner_all);
    // One link points at a folder and must resolve to that folder; the other points at an
    // executable and must be refused like the executable itself.
    fs::create_directory_symlink(base + "/dir", base + "/link");
    fs::create_symlink(base + "/tool", base + "/toollink");

    EXPECT_EQ(Desktop::FolderToOpen(base + "/dir"), base + "/dir");
    EXPECT_EQ(Desktop::FolderToOpen(base + "/dir/"), base + "/dir");
    EXPECT_EQ(Desktop::FolderToOpen(base + "/dir/../dir"), base + "/dir");
    EXPECT_EQ(Desktop::FolderToOpen(base + "/link"), base + "/dir");
    for (const std::string& p : {base + "/file.txt", base + "/tool", base + "/toollink", base + "/missing",
                                 std::string(), base + "/file.txt/"})
        EXPECT_FALSE(Desktop::FolderToOpen(p).has_value()) << p;
}

TEST(Desktop, RelativeFoldersBecomeAbsolute)
{
    // A relative path is resolved against the current folder and returned in canonical form.
    const auto here = Desktop::FolderToOpen(".");
    ASSERT_TRUE(here.has_value());
    EXPECT_EQ(*here, fs::canonical(fs::current_path()).string());
}

}  // namespace
