/*
 * Unit tests for the updater's pure functions. They cover reading the server's update text into an
 * Update (version, kind, message, link, file list, signature) and checking its Ed25519 signature
 * with the test key. They also cover turning each listed file's folder line and address into a
 * place under the program folder, planning a whole list against a scratch folder that holds
 * symbolic links, and counting start-up days for the check schedule. Every test calls the
 * functions directly with literal texts; the only shared values are kHash and the test signing key
 * behind ztest::Signed and ztest::TestPublicKey.
 */
#include "settings/UpdateFiles.h"
#include "settings/UpdateSchedule.h"
#include "settings/UpdateText.h"
#include "settings/UpdateVerify.h"
#include "UpdateServer.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using UpdateText::Update;

namespace {

// Sixty-four hex digits of 'a', a well-formed SHA-256 line whose 32 bytes all read as 0xaa, as the
// parse test checks.
const std::string kHash(64, 'a');

// Versions compare as plain real numbers, so "2.10" reads as 2.1 and sorts below "2.9". Spaces and
// a carriage return around the number are dropped. Trailing letters, an exponent, nan, inf or an
// empty line all read as 0.
TEST(UpdateText, VersionsAreRealNumbers)
{
    const struct {
        const char* line;
        double value;
    } cases[] = {{"2.1", 2.1}, {"2.10", 2.1}, {" 3.0\r", 3.0}, {"2", 2.0}, {"abc", 0}, {"2.1a", 0}, {"", 0},
                 {"nan", 0}, {"inf", 0}, {"1e5", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(UpdateText::ParseVersion(c.line), c.value) << c.line;
    EXPECT_LT(UpdateText::ParseVersion("2.10"), UpdateText::ParseVersion("2.9"));
}

// A text without a "<download>" line is Kind::Nothing. A "<link>" line before "<download>" makes
// Kind::Link, and the expected message keeps the lines between the version and the link followed
// by one extra newline. Entries after "<download>" make a Download list.
TEST(UpdateText, ReadsTheThreeKindsOfText)
{
    std::string error;
    auto nothing = UpdateText::Parse("2.5\nA new version is coming.\n", error);
    ASSERT_TRUE(nothing);
    EXPECT_EQ(nothing->kind, Update::Kind::Nothing);
    EXPECT_DOUBLE_EQ(nothing->version, 2.5);

    auto link = UpdateText::Parse("2.5\nVersion 2.5 is out.\nSee the page.\n<link>https://example.org/new\n<download>\n", error);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->kind, Update::Kind::Link);
    EXPECT_EQ(link->link, "https://example.org/new");
    EXPECT_EQ(link->message, "Version 2.5 is out.\nSee the page.\n\n");

    // A list longer than 1024 bytes, without "<end>", read to the end of the text.
    std::string text = "3.0\nNew files.\n<download>\n";
    // Each entry takes three lines (address, folder line, hash line), about 110 bytes, so twenty
    // of them pass the 1024-byte mark asserted below.
    for (int i = 0; i < 20; ++i)
        text += "https://h/files/f" + std::to_string(i) + ".bin\n<folder>data/sub\n<sha256>" + kHash + "\n";
    ASSERT_GT(text.size(), 1024u);
    auto list = UpdateText::Parse(text, error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(list->kind, Update::Kind::Download);
    EXPECT_EQ(list->message, "New files.\n");
    ASSERT_EQ(list->files.size(), 20u);
    EXPECT_EQ(list->files[19].address, "https://h/files/f19.bin");
    EXPECT_EQ(list->files[19].folderLine, "<folder>data/sub");
    // The hex hash is stored as 32 raw bytes, with each "aa" pair becoming the byte 0xaa.
    EXPECT_EQ(list->files[19].sha256, std::string(32, '\xaa'));
    // Parsing accepts an unsigned list and leaves the signature empty; refusing it is left to the
    // signature check.
    EXPECT_TRUE(list->signature.empty());
}

// ztest::Signed appends a signature line over the body, and Parse must hand back exactly that body
// as signedPart, so the bytes checked are the bytes that were signed.
TEST(UpdateText, TheSignatureCoversEverythingAboveIt)
{
    const std::string body = "3.0\nNew.\n<download>\nhttps://h/a\n<folder>\n<sha256>" + kHash + "\n<end>\n";
    const std::string text = ztest::Signed(body);
    std::string error;
    auto u = UpdateText::Parse(text, error);
    ASSERT_TRUE(u) << error;
    EXPECT_EQ(u->signedPart, body);
    EXPECT_EQ(u->files.size(), 1u);
    const std::string key = ztest::TestPublicKey();
    EXPECT_TRUE(UpdateVerify::Ed25519Valid(key, u->signedPart, u->signature));

    // One changed byte anywhere above the signature, or another key, and it no longer holds.
    std::string tampered = text;
    // Changes one letter of the file address; the text still parses, but the signature no longer
    // matches signedPart.
    tampered[tampered.find("h/a")] = 'x';
    auto t = UpdateText::Parse(tampered, error);
    ASSERT_TRUE(t);
    EXPECT_FALSE(UpdateVerify::Ed25519Valid(key, t->signedPart, t->signature));
    std::string otherKey = key;
    // Flipping the lowest bit of the first key byte gives another 32-byte key, which must reject
    // the same signature.
    otherKey[0] ^= 1;
    EXPECT_FALSE(UpdateVerify::Ed25519Valid(otherKey, u->signedPart, u->signature));
    // The key built into the program is a placeholder until the publisher's is put in: it
    // trusts nothing.
    EXPECT_FALSE(UpdateVerify::Ed25519Valid(UpdateText::FromHex(UpdateVerify::kPublisherKeyHex).value_or(""),
                                            u->signedPart, u->signature));
}

// Each list follows a valid head and "<download>", and each must fail with a non-empty error: no
// files, an entry without its hash line, a hash too short or not hex, and a full entry followed by
// a lone address.
TEST(UpdateText, ListsThatCannotBeUnderstoodAreRefused)
{
    const std::string entry = "https://h/a\n<folder>\n<sha256>" + kHash + "\n";
    for (const std::string& list : std::vector<std::string>{"<end>\n",                             // no files
                                    "https://h/a\n<folder>\n<end>\n",                   // no hash line
                                    "https://h/a\n<folder>\n<sha256>abc\n",             // short hash
                                    "https://h/a\n<folder>\n<sha256>" + std::string(64, 'g') + "\n",
                                    entry + "https://h/b\n"})                            // half an entry
    {
        std::string error;
        EXPECT_FALSE(UpdateText::Parse("3.0\nm\n<download>\n" + list, error)) << list;
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    // A signature line far too short to be a signature fails the parse even though the file list
    // before it is valid.
    EXPECT_FALSE(UpdateText::Parse("3.0\nm\n<download>\n" + entry + "<signature>12\n", error));
}

// TargetFolder gives a path relative to the program folder, with forward slashes and a trailing
// slash. An empty folder, and lines that do not start with "<folder>", give the program folder
// itself. Backslashes become slashes and one leading backslash is dropped. A leading slash, a
// doubled separator, any "..", a "." component, a drive letter or a control character refuses the
// line.
TEST(UpdateFiles, FoldersAndNamesStayInsideTheProgramFolder)
{
    const struct {
        const char* line;
        const char* folder;  // nullptr: refused
    } folders[] = {
        {"<folder>", ""},              {"12345678", ""},           {"<fo", ""},
        {"<folder>LibAV", "LibAV/"},   {"<folder>\\data\\sub\\", "data/sub/"},
        {"<folder>data/x/", "data/x/"}, {"<folder>/etc", nullptr},  {"<folder>\\\\etc", nullptr},
        {"<folder>..", nullptr},        {"<folder>data/../..", nullptr}, {"<folder>a..b", nullptr},
        {"<folder>a/./b", nullptr},     {"<folder>a//b", nullptr},  {"<folder>C:\\Windows", nullptr},
        {"<folder>a\tb", nullptr},
    };
    for (const auto& c : folders) {
        const auto got = UpdateFiles::TargetFolder(c.line);
        if (c.folder)
            EXPECT_EQ(got, std::optional<std::string>(c.folder)) << c.line;
        else
            EXPECT_FALSE(got) << c.line;
    }
    // FileName keeps the address's last segment before any query or fragment. It refuses an empty
    // name, ".", any "..", a backslash and control characters.
    const struct {
        const char* address;
        const char* name;
    } names[] = {
        {"https://h/dir/Zandoval", "Zandoval"}, {"https://h/f.so?x=1#y", "f.so"}, {"https://h/", nullptr},
        {"https://h/..", nullptr},              {"https://h/a..b", nullptr},      {"https://h/.", nullptr},
        {"https://h/a\\b", nullptr},            {"https://h/a\x01", nullptr},
    };
    for (const auto& c : names) {
        const auto got = UpdateFiles::FileName(c.address);
        if (c.name)
            EXPECT_EQ(got, std::optional<std::string>(c.name)) << c.address;
        else
            EXPECT_FALSE(got) << c.address;
    }
}

// StaysInside resolves links before judging: "inner" leads to data and passes, "escape" leads to a
// sibling folder and fails, and an absolute path fails. Plan refuses a whole list with any of
// these: a folder leaving the program folder, a folder or file landing on the staging name
// "Update", or two addresses from different hosts ending at the same data/x.
TEST(UpdateFiles, LinksLeadingOutAndDoubledPlacesAreRefused)
{
    QTemporaryDir tmp;
    const fs::path prog = fs::path(tmp.path().toStdString()) / "prog";
    fs::create_directories(prog / "data");
    fs::create_directories(fs::path(tmp.path().toStdString()) / "outside");
    fs::create_directory_symlink("../outside", prog / "escape");
    fs::create_directory_symlink("data", prog / "inner");
    EXPECT_TRUE(UpdateFiles::StaysInside(prog, "data/new/file"));
    EXPECT_TRUE(UpdateFiles::StaysInside(prog, "inner/file"));
    EXPECT_FALSE(UpdateFiles::StaysInside(prog, "escape/file"));
    EXPECT_FALSE(UpdateFiles::StaysInside(prog, "/etc/passwd"));

    auto file = [](const std::string& address, const std::string& folder) {
        // The hash is 32 arbitrary bytes and Plan still succeeds, so it compares only places, not
        // contents.
        return UpdateText::File{address, "<folder>" + folder, std::string(32, 'x')};
    };
    std::string error;
    auto ok = UpdateFiles::Plan({file("https://h/Zandoval", ""), file("https://h/a.dat", "data")}, prog, "Update", error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ((*ok)[0].relative, "Zandoval");
    EXPECT_EQ((*ok)[1].relative, "data/a.dat");
    for (const auto& files : std::vector<std::vector<UpdateText::File>>{
             {file("https://h/x", "escape")},
             {file("https://h/x", "Update")},
             {file("https://h/Update", "")},
             {file("https://h/x", "data"), file("https://other/x", "data")},
             {file("https://h/x", "../outside")}}) {
        error.clear();
        EXPECT_FALSE(UpdateFiles::Plan(files, prog, "Update", error)) << files[0].folderLine;
        EXPECT_FALSE(error.empty());
    }
}

// OnStart takes the stored date and count, today's date, the interval index and whether automatic
// checks are on. It returns the new date and count, whether to check now, and whether anything
// changed that must be saved.
TEST(UpdateSchedule, CountsDaysTheProgramStarted)
{
    // "Every Week": the seventh different day checks, however many calendar days passed;
    // starting twice on one day counts once.
    std::string date = "2010-02-02";
    int32_t count = 0;
    int checks = 0;
    const char* days[] = {"2026-01-01", "2026-01-01", "2026-01-05", "2026-02-01", "2026-03-01",
                          "2026-03-02", "2026-03-03", "2026-06-30", "2026-06-30"};
    // From count 0, the distinct days 01-01, 01-05, 02-01, 03-01, 03-02 and 03-03 raise the count
    // to 6. 06-30 is the seventh, so it checks and resets to 0, and the repeated 06-30 neither
    // counts nor checks.
    for (size_t i = 0; i < std::size(days); ++i) {
        const auto step = UpdateSchedule::OnStart(date, count, days[i], 1, true);
        date = step.date;
        count = step.count;
        checks += step.check;
        if (step.check) {
            EXPECT_STREQ(days[i], "2026-06-30");
        }
    }
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(count, 0);

    // With the automatic check off the counter still returns to 0 at the interval.
    const auto off = UpdateSchedule::OnStart("2026-01-01", 0, "2026-01-02", 0, false);
    EXPECT_FALSE(off.check);
    EXPECT_EQ(off.count, 0);
    EXPECT_TRUE(off.changed);
    // With index 2, a count of 29 plus the new day reaches 30 and checks, while 28 reaches only
    // 29.
    EXPECT_TRUE(UpdateSchedule::OnStart("2026-01-01", 29, "2026-01-02", 2, true).check);
    EXPECT_FALSE(UpdateSchedule::OnStart("2026-01-01", 28, "2026-01-02", 2, true).check);
    // The stored date is today, so nothing counts and nothing needs saving.
    EXPECT_FALSE(UpdateSchedule::OnStart("2026-01-02", 3, "2026-01-02", 1, true).changed);
}

}  // namespace
