/*
 * Tests IniFile, the line-based settings reader and writer, on real files in a temporary folder.
 * Reads give the caller's default for anything missing or malformed. Each write rewrites the whole
 * file and keeps other sections, keys, comments and unknown lines; a write that fails leaves the
 * old file as it was. The parsed content is kept but read again whenever the file changes on disk.
 * Problem() names a path that cannot be used.
 */
#include "settings/IniFile.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <QDir>
#include <unistd.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdio>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

struct IniFileTest : ::testing::Test {
    QTemporaryDir dir;
    std::string path() const { return dir.filePath("Setup.ini").toStdString(); }
};

TEST_F(IniFileTest, MissingFileGivesDefaultsAndFirstWriteCreatesIt)
{
    // Reads alone never create the file, and SectionExists stays false until the first write.
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("Setup", "OutputDir", "/x/Output"), "/x/Output");
    EXPECT_EQ(ini.ReadInteger("Setup", "ThreadMode", 3), 3);
    EXPECT_TRUE(ini.ReadBool("Setup", "Sound", true));
    EXPECT_FALSE(ini.SectionExists("Setup"));
    ASSERT_TRUE(ini.WriteInteger("Setup", "ThreadMode", 0));
    EXPECT_EQ(ini.ReadInteger("Setup", "ThreadMode", 3), 0);
    EXPECT_EQ(ztest::readFile(path()), "[Setup]\nThreadMode=0\n");
}

TEST_F(IniFileTest, RoundTripsKeepOtherSectionsKeysAndUnknownLines)
{
    // The input has \r\n endings and a line without '=' inside [Setup]. The rewrite ends every
    // line with \n, keeps the unknown line, puts the new key after the section's last line but
    // before its blank separator, and adds a new section at the end after a blank line.
    ztest::writeFile(path(), "; kept comment\r\n[Setup]\r\nSound=0\r\nFoo bar\r\n\r\n[ProFiles]\r\nDefault=4\r\n");
    IniFile ini(path());
    // Section names match regardless of case, so the key joins the existing [Setup] instead of
    // starting a [setup].
    ASSERT_TRUE(ini.WriteString("setup", "SoundFile", "/a b/Complete.wav"));
    ASSERT_TRUE(ini.WriteInteger("ProFiles", "Default", 7));
    ASSERT_TRUE(ini.WriteInteger("LastClick", "Subitem", -1));
    EXPECT_EQ(ztest::readFile(path()),
              "; kept comment\n[Setup]\nSound=0\nFoo bar\nSoundFile=/a b/Complete.wav\n\n"
              "[ProFiles]\nDefault=7\n\n[LastClick]\nSubitem=-1\n");
    EXPECT_EQ(ini.ReadString("SETUP", "soundfile", ""), "/a b/Complete.wav");
    EXPECT_FALSE(ini.ReadBool("Setup", "Sound", true));
}

TEST_F(IniFileTest, MalformedValuesGiveTheDefault)
{
    ztest::writeFile(path(),
                     "garbage without section\n[Setup]\nThreadMode=abc\nSound=2\nUpdate=\n"
                     "Snapshot_count=99999999999\nAutoupdate= 2 \nOdd=1x\n[Broken\nKey=5\n");
    IniFile ini(path());
    // "abc" is not a number; Sound=2 counts as true because any non-zero integer does; 99999999999
    // does not fit an int; " 2 " is trimmed to 2; "1x" has trailing text. Each unusable value
    // gives the default.
    EXPECT_EQ(ini.ReadInteger("Setup", "ThreadMode", 3), 3);
    EXPECT_TRUE(ini.ReadBool("Setup", "Sound", false));   // any non-zero integer
    EXPECT_TRUE(ini.ReadBool("Setup", "Update", true));   // empty: default
    EXPECT_EQ(ini.ReadInteger("Setup", "Snapshot_count", 0), 0);  // out of range
    EXPECT_EQ(ini.ReadInteger("Setup", "Autoupdate", 1), 2);
    EXPECT_EQ(ini.ReadInteger("Setup", "Odd", 1), 1);
    EXPECT_EQ(ini.ReadFloat("Setup", "Autoupdate", 0), 2.0);
}

TEST_F(IniFileTest, FloatsAcceptEitherDecimalSeparator)
{
    // A comma reads as a decimal point, and a value with two separators gives the default.
    ztest::writeFile(path(), "[Save_1]\nA=29,97\nB=23.976\nC=1.5.2\n");
    IniFile ini(path());
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Save_1", "A", -1), 29.97);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Save_1", "B", -1), 23.976);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Save_1", "C", -1), -1);
}

TEST_F(IniFileTest, ValuesCannotInjectKeys)
{
    IniFile ini(path());
    // The newlines become spaces, so the [ProFiles] line never appears as a header of its own.
    ASSERT_TRUE(ini.WriteString("Setup", "Snapshot", "/tmp/x\n[ProFiles]\nDefault=9"));
    EXPECT_FALSE(ini.SectionExists("ProFiles"));
    EXPECT_EQ(ini.ReadString("Setup", "Snapshot", ""), "/tmp/x [ProFiles] Default=9");
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFile)
{
    ztest::writeFile(path(), "[Setup]\nSound=1\n");
    IniFile ini(path());
    // A folder where the temporary file would go makes the write fail, even for root.
    const QString blocker = QString::fromStdString(path()) + ".tmp" + QString::number(::getpid());
    ASSERT_TRUE(QDir().mkdir(blocker));
    EXPECT_FALSE(ini.WriteBool("Setup", "Sound", false));
    EXPECT_EQ(ztest::readFile(path()), "[Setup]\nSound=1\n");
}

TEST_F(IniFileTest, EraseSectionRemovesOnlyThatSection)
{
    ztest::writeFile(path(), "[Save_1]\nIndex=3\nName=a\n[Save_2]\nIndex=4\n");
    IniFile ini(path());
    ASSERT_TRUE(ini.EraseSection("Save_1"));
    // All of [Save_1] goes, its header included, and [Save_2] follows unchanged.
    EXPECT_EQ(ztest::readFile(path()), "[Save_2]\nIndex=4\n");
}

// A settings file kept elsewhere behind a link, and a private one: a write changes the content
// only. The temporary file lies beside the target, so the rename stays within its folder.
TEST_F(IniFileTest, AWriteKeepsALinkAndThePermissions)
{
    const std::string real = dir.filePath("elsewhere").toStdString();
    QDir().mkdir(QString::fromStdString(real));
    const std::string target = real + "/Setup.ini";
    ztest::writeFile(target, "[Setup]\nSound=1\n");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    // The link is relative to its own folder; after the write it must still be a link, and the new
    // content must be in its target.
    fs::create_symlink("elsewhere/Setup.ini", path());  // relative, as users make them
    const std::string userIni = dir.filePath("User.ini").toStdString();
    ztest::writeFile(userIni, "[Save_1]\nIndex=1\n");
    fs::permissions(userIni, fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(IniFile(path()).WriteBool("Setup", "Sound", false));
    ASSERT_TRUE(IniFile(userIni).WriteString("Save_1", "Name", "Mine"));

    EXPECT_TRUE(fs::is_symlink(path()));
    EXPECT_EQ(ztest::readFile(target), "[Setup]\nSound=0\n");
    for (const std::string& file : {target, userIni})
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << file;
    std::vector<std::string> names;
    for (const std::string& folder : {dir.path().toStdString(), real})
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // Exactly four names: no temporary file is left in either folder, and no plain Setup.ini has
    // taken the place of the link.
    EXPECT_EQ(names, (std::vector<std::string>{"Setup.ini", "Setup.ini", "User.ini", "elsewhere"}));
}

// A file that is there but cannot be read is not replaced by a write of a few keys.
TEST_F(IniFileTest, AFileThatCannotBeReadIsNotOverwritten)
{
    // kMaxBytes of filler on top of the header puts the file over the limit, so it cannot be read;
    // a write must then fail instead of replacing the file with the one key.
    const std::string huge = "[Setup]\nThreadMode=1\n" + std::string(IniFile::kMaxBytes, ';') + "\n";
    ztest::writeFile(path(), huge);
    IniFile ini(path());
    EXPECT_FALSE(ini.WriteInteger("Setup", "ThreadMode", 2));
    EXPECT_EQ(ztest::readFile(path()), huge);
    const std::string fifo = dir.filePath("fifo.ini").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO is refused, and it is still a FIFO afterwards, not replaced by a regular file.
    EXPECT_FALSE(IniFile(fifo).WriteInteger("Setup", "ThreadMode", 2));
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// Parsed once and kept, the file is still read again whenever it changed on disk: rewritten in
// place with the same size, replaced by another file, or written through another object.
TEST_F(IniFileTest, KeptContentFollowsEveryChangeOfTheFile)
{
    ztest::writeFile(path(), "[Setup]\nThreadMode=1\n");
    const IniFile ini(path());
    EXPECT_EQ(ini.ReadInteger("Setup", "ThreadMode", 3), 1);
    {
        // Same inode, same size; only the time of the change differs.
        std::FILE* f = std::fopen(path().c_str(), "r+");
        ASSERT_NE(f, nullptr);
        std::fputs("[Setup]\nThreadMode=2\n", f);
        std::fclose(f);
        // The access time is left alone and the modification time is moved far ahead; inode and
        // size are unchanged, so only this time reveals the change.
        struct timespec later[2] = {{0, UTIME_OMIT}, {4000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path().c_str(), later, 0), 0);
    }
    EXPECT_EQ(ini.ReadInteger("Setup", "ThreadMode", 3), 2);
    ztest::writeFile(path() + ".new", "[Setup]\nThreadMode=4\n");
    // The rename gives the path a different file under the same name.
    fs::rename(path() + ".new", path());
    EXPECT_EQ(ini.ReadInteger("Setup", "ThreadMode", 3), 4);
    ASSERT_TRUE(IniFile(path()).WriteInteger("Setup", "ThreadMode", 5));
    EXPECT_EQ(ini.ReadInteger("Setup", "ThreadMode", 3), 5);
    // Once the file is gone, the kept content no longer counts and reads give the default.
    fs::remove(path());
    EXPECT_EQ(ini.ReadInteger("Setup", "ThreadMode", 3), 3);
}

TEST_F(IniFileTest, ProblemNamesAFileThatCannotBeUsed)
{
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        std::string problem;  // after the path; "" when the file can be used
    } cases[] = {
        {"missing", [](const std::string&) {}, ""},
        {"text", [](const std::string& p) { ztest::writeFile(p, "[Setup]\nOutputDir=/home/\xC3\xA9t\xC3\xA9\n"); }, ""},
        {"folder", [](const std::string& p) { fs::create_directory(p); }, " is a folder, not a settings file"},
        {"binary", [](const std::string& p) { ztest::writeFile(p, std::string("\x7f" "ELF\x02\x01\0\0", 8)); },
         " is not a text file; its settings cannot be read"},
        {"latin1", [](const std::string& p) { ztest::writeFile(p, "[Setup]\nOutputDir=/home/\xE9t\xE9\n"); },
         " is not a text file; its settings cannot be read"},
        // Neither waits for a writer nor reads without end.
        {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         " is not a regular file; its settings cannot be read"},
        {"endless", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
         " is not a regular file; its settings cannot be read"},
        {"huge", [](const std::string& p) { ztest::writeFile(p, "[Setup]\nThreadMode=1\n" + std::string(IniFile::kMaxBytes, ';')); },
         " is larger than 1 MiB; its settings cannot be read"},
    };
    for (const auto& c : cases) {
        const std::string p = dir.filePath(c.name).toStdString();
        c.make(p);
        const IniFile ini(p);
        // Problem() is the path followed by the reason, or empty when the file can be used, which
        // includes a missing file.
        EXPECT_EQ(ini.Problem(), c.problem.empty() ? "" : p + c.problem) << c.name;
        // Whatever is there, reading gives the defaults rather than failing.
        EXPECT_EQ(ini.ReadInteger("Setup", "ThreadMode", 3), 3) << c.name;
    }
}

}  // namespace
