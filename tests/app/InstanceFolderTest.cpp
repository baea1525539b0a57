// The single-instance socket's folder and the user check of its two ends, with real folders
// and real sockets.
#include "app/InstanceFolder.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

TEST(InstanceFolder, OnlyAPrivateFolderOfOurOwnIsUsed)
{
    QTemporaryDir tmp;
    const std::string base = tmp.path().toStdString() + "/";
    const uid_t me = ::geteuid();
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        bool usable;
    } cases[] = {
        {"missing", [](const std::string&) {}, true},
        {"private", [](const std::string& p) { fs::create_directory(p); ::chmod(p.c_str(), 0700); }, true},
        {"group may enter", [](const std::string& p) { fs::create_directory(p); ::chmod(p.c_str(), 0750); }, false},
        {"everyone may write", [](const std::string& p) { fs::create_directory(p); ::chmod(p.c_str(), 01777); }, false},
        {"a link to a private folder",
         [&](const std::string& p) {
             fs::create_directory(base + "real");
             ::chmod((base + "real").c_str(), 0700);
             fs::create_directory_symlink(base + "real", p);
         },
         false},
        {"a file", [](const std::string& p) { ztest::writeFile(p, "x"); }, false},
        {"another user's", [](const std::string& p) {
             fs::create_directory(p);
             ::chmod(p.c_str(), 0700);
             if (::geteuid() == 0) {
                 EXPECT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
             }
         },
         ::geteuid() != 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = base + c.name;
        c.make(dir);
        const std::string problem = InstanceFolder::Make(dir, me);
        EXPECT_EQ(problem.empty(), c.usable) << problem;
        if (!problem.empty()) {
            EXPECT_EQ(problem.rfind(dir, 0), 0u) << problem;  // names the folder
        }
        if (c.usable) {
            struct stat st {};
            ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        }
    }

    // $XDG_RUNTIME_DIR is taken only when it is private; else a folder of our own in the
    // temporary folder, and nothing at all when that is taken by someone else.
    std::string problem;
    EXPECT_EQ(InstanceFolder::Choose(base + "private", base, me, problem), base + "private");
    const std::string own = base + "zandoval-" + std::to_string(me);
    EXPECT_EQ(InstanceFolder::Choose(base + "everyone may write", base, me, problem), own);
    EXPECT_EQ(InstanceFolder::Choose("", base, me, problem), own);
    EXPECT_EQ(InstanceFolder::Choose("relative", base, me, problem), own);
    EXPECT_EQ(InstanceFolder::Choose("", base, me + 1, problem), "");
    EXPECT_NE(problem.find("belongs to another user"), std::string::npos) << problem;
}

// Both ends of a real local socket see our own user; any other user, or none, is refused.
TEST(InstanceFolder, PeersOfAnotherUserAreRefused)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(InstanceFolder::PeerUid(pair[0]), ::geteuid());
    EXPECT_TRUE(InstanceFolder::PeerAllowed(InstanceFolder::PeerUid(pair[1]), ::geteuid()));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_EQ(InstanceFolder::PeerUid(-1), std::nullopt);
    EXPECT_FALSE(InstanceFolder::PeerAllowed(std::nullopt, ::geteuid()));
    EXPECT_FALSE(InstanceFolder::PeerAllowed(::geteuid() + 1, ::geteuid()));
    EXPECT_FALSE(InstanceFolder::PeerAllowed(0, kNobody));
}

