/*
 * Tests FormatDat, which reads format.dat lines into TFormat records and reports what it could not
 * read. All input comes from the fdat builder, so each test follows the file's grammar and varies
 * only the part under test: field values, optional lines, truncation or line endings. Parse
 * returns the loaded formats together with problem texts, ReadLines produces those lines from a
 * file on disk, and SortAndRenumberCategories reorders a parsed table in place. The malformed
 * cases check that a bad record is dropped while its neighbours still load, and that the first
 * problem says where reading went wrong.
 */
#include "profiles/FormatDat.h"

#include "profiles/FormatDatBuilder.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using fdat::kEmpty;
using fdat::Rec;

namespace {

TEST(FormatDat, ReadsEveryFieldOfAFullRecord)
{
    Rec r;
    r.Id = "17";
    r.Extension = ".mpg";
    r.FormatCode = "PS3 ";
    r.IconName = "ICONMPEG2";
    r.categoryid = "2";
    r.Name = "A > B";  // a '>' inside the value stays: the value ends at the next '<'
    r.Description = "Long text, with commas";
    r.AudioEnclist = "mp2a,ac3";
    r.VideoEnclist = "mpeg2video";
    r.Width = "720";
    r.Height = "576";
    r.Video_Bitrate = "6000000";
    r.Frame_Rate = "29970";
    r.Sample_Rate = "48000";
    // A negative bit rate is accepted and kept with its sign.
    r.Audio_Bitrate = "-224000";
    r.Channels = "6";
    r.Interpolation = "3";
    r.ResizeStyle = "4";
    r.Zoom = "5";
    r.AudioEncoder = "ac3";
    r.VideoEncoder = "mpeg2video";
    r.Norm = "1";
    r.Formate = "9";
    const auto res = FormatDat::Parse(fdat::file({r}));
    ASSERT_EQ(res.formats.size(), 1u);
    EXPECT_TRUE(res.problems.empty());
    const TFormat& f = res.formats[0];
    EXPECT_EQ(f.Id, 17);
    EXPECT_EQ(f.Extension, ".mpg");
    EXPECT_EQ(f.FormatCode, "PS3 ");
    EXPECT_EQ(f.IconName, "ICONMPEG2");
    EXPECT_EQ(f.categoryid, 2);
    EXPECT_EQ(f.Name, "A > B");
    EXPECT_EQ(f.Description, "Long text, with commas");
    // The list fields keep their Rec defaults and must come back exactly as written.
    EXPECT_EQ(f.SizeList, "320*240,640*480");
    EXPECT_EQ(f.FrameRateList, "25 fps,29.97 fps");
    EXPECT_EQ(f.VideoBitrateList, "768 kbps,1500 kbps");
    EXPECT_EQ(f.AudioBitrateList, "128 kbps");
    EXPECT_EQ(f.SampleRateList, "44100 Hz");
    EXPECT_EQ(f.ChannelsList, "2 Channels Stereo");
    EXPECT_EQ(f.AudioEnclist, "mp2a,ac3");
    EXPECT_EQ(f.VideoEnclist, "mpeg2video");
    EXPECT_EQ(f.Width, 720);
    EXPECT_EQ(f.Height, 576);
    EXPECT_EQ(f.Video_Bitrate, 6000000);
    EXPECT_DOUBLE_EQ(f.Frame_Rate, 29.97);
    EXPECT_EQ(f.Sample_Rate, 48000);
    EXPECT_EQ(f.Audio_Bitrate, -224000);
    EXPECT_EQ(f.Channels, 6);
    EXPECT_EQ(f.Interpolation, 3);
    EXPECT_EQ(f.ResizeStyle, 4);
    EXPECT_EQ(f.Zoom, 5);
    EXPECT_EQ(f.AudioEncoder, "ac3");
    EXPECT_EQ(f.VideoEncoder, "mpeg2video");
    EXPECT_EQ(f.Norm, 1);
    EXPECT_EQ(f.Formate, 9);
}

// Each optional line may be there, be the empty form, or be missing; the record's later lines
// must land on the right fields in every case, and the next record must follow.
struct OptionalCase {
    const char* what;
    // Each Opt is written as given: nullopt drops the line, kEmpty writes the self-closing form,
    // and any other text writes a normal tag line.
    fdat::Opt aencList, vencList, aenc, venc, norm, formate;
    // A missing or empty-form line is expected to read as an empty string, or as 0 for Norm and
    // Formate.
    std::string wantAencList, wantVencList, wantAenc, wantVenc;
    int wantNorm, wantFormate;
};

void PrintTo(const OptionalCase& c, std::ostream* os) { *os << c.what; }

class OptionalLines : public ::testing::TestWithParam<OptionalCase> {};

// Width and Zoom sit between the optional list lines and the optional encoder lines, and a second
// record follows, so each case checks that a record shorter than 30 lines neither shifts later
// fields nor swallows the next record.
TEST_P(OptionalLines, LaterFieldsStayInPlace)
{
    const auto& c = GetParam();
    Rec r;
    r.AudioEnclist = c.aencList;
    r.VideoEnclist = c.vencList;
    r.AudioEncoder = c.aenc;
    r.VideoEncoder = c.venc;
    r.Norm = c.norm;
    r.Formate = c.formate;
    r.Width = "352";
    r.Zoom = "7";
    Rec next;
    next.Name = "Next";
    next.Width = "176";
    const auto res = FormatDat::Parse(fdat::file({r, next}));
    ASSERT_EQ(res.formats.size(), 2u) << c.what;
    EXPECT_TRUE(res.problems.empty()) << c.what;
    const TFormat& f = res.formats[0];
    EXPECT_EQ(f.AudioEnclist, c.wantAencList) << c.what;
    EXPECT_EQ(f.VideoEnclist, c.wantVencList) << c.what;
    EXPECT_EQ(f.Width, 352) << c.what;
    // Height is never set here; 240 is the Rec default, read from the line after <Settings>.
    EXPECT_EQ(f.Height, 240) << c.what;
    EXPECT_EQ(f.Zoom, 7) << c.what;
    EXPECT_EQ(f.AudioEncoder, c.wantAenc) << c.what;
    EXPECT_EQ(f.VideoEncoder, c.wantVenc) << c.what;
    EXPECT_EQ(f.Norm, c.wantNorm) << c.what;
    EXPECT_EQ(f.Formate, c.wantFormate) << c.what;
    EXPECT_EQ(res.formats[1].Name, "Next") << c.what;
    EXPECT_EQ(res.formats[1].Width, 176) << c.what;
}

const fdat::Opt none = std::nullopt;
const fdat::Opt empty = kEmpty;

INSTANTIATE_TEST_SUITE_P(
    FormatDat, OptionalLines,
    ::testing::Values(
        OptionalCase{"all present", "aac", "x264", "aac", "x264", "2", "3", "aac", "x264", "aac", "x264", 2, 3},
        OptionalCase{"both list empty forms consumed", empty, empty, "aac", "x264", "1", "1", "", "", "aac", "x264", 1, 1},
        OptionalCase{"no lists: straight to the unexamined line", none, none, "aac", "x264", "1", "1", "", "", "aac", "x264", 1, 1},
        OptionalCase{"audio list only", "mp3", none, none, none, none, none, "mp3", "", "", "", 0, 0},
        OptionalCase{"video list only", none, "xvid", none, none, none, none, "", "xvid", "", "", 0, 0},
        OptionalCase{"encoder empty forms", "aac", "x264", empty, empty, "2", none, "aac", "x264", "", "", 2, 0},
        OptionalCase{"video encoder only", "aac", "x264", none, "divx", none, "4", "aac", "x264", "", "divx", 0, 4},
        OptionalCase{"nothing optional at all", none, none, none, none, none, none, "", "", "", "", 0, 0}));

TEST(FormatDat, FrameRateIsStoredTimesAThousand)
{
    // "15" reads as 0.015 and "0" as 0, so the division by a thousand applies to any stored value,
    // not only common frame rates.
    for (const auto& [stored, fps] : std::vector<std::pair<std::string, double>>{
             {"23976", 23.976}, {"25000", 25.0}, {"29970", 29.97}, {"15", 0.015}, {"0", 0.0}}) {
        Rec r;
        r.Frame_Rate = stored;
        const auto res = FormatDat::Parse(fdat::file({r}));
        ASSERT_EQ(res.formats.size(), 1u) << stored;
        EXPECT_DOUBLE_EQ(res.formats[0].Frame_Rate, fps) << stored;
    }
}

TEST(FormatDat, ClosingTagOnTheFirstRecordLineGivesAnEmptyTable)
{
    // Reading stops at the closing tag on the second line, so the half-written record line after
    // it is neither loaded nor reported.
    const auto res = FormatDat::Parse({"anything at all", "</Product>", "  <Profile Id=\"1\""});
    EXPECT_TRUE(res.formats.empty());
    EXPECT_TRUE(res.problems.empty());
    // Line 0 is never examined, even when it holds the closing tag.
    auto withClosingFirst = fdat::file({Rec{}});
    // Putting the closing tag in place of the first line changes nothing, and the one record still
    // loads.
    withClosingFirst[0] = "</Product>";
    EXPECT_EQ(FormatDat::Parse(withClosingFirst).formats.size(), 1u);
}

TEST(FormatDat, CrLfAndLfFilesReadAlike)
{
    QTemporaryDir dir;
    const auto l = fdat::file(fdat::named({"1", "2"}));
    const std::string crlf = dir.filePath("crlf.dat").toStdString();
    const std::string lf = dir.filePath("lf.dat").toStdString();
    // The CRLF text ends every line, the last one included, while the LF text has its final line
    // ending cut, so ReadLines must strip the CR and also accept a last line with no ending.
    ztest::writeFile(crlf, fdat::text(l, "\r\n"));
    ztest::writeFile(lf, fdat::text(l, "\n").substr(0, fdat::text(l).size() - 1));  // no final LF
    const auto a = FormatDat::ReadLines(crlf);
    const auto b = FormatDat::ReadLines(lf);
    ASSERT_TRUE(a && b);
    // Both files must give back exactly the builder's lines, with no trailing CR and no extra
    // empty line at the end.
    EXPECT_EQ(*a, l);
    EXPECT_EQ(*b, l);
    const auto res = FormatDat::Parse(*a);
    ASSERT_EQ(res.formats.size(), 2u);
    // FormatCode's trailing blank must survive reading the CRLF line.
    EXPECT_EQ(res.formats[1].Name, "P1");
    EXPECT_EQ(res.formats[1].FormatCode, "MP4 ");
}

TEST(FormatDat, UnreadableFileGivesNothing)
{
    QTemporaryDir dir;
    // A missing path and a folder both give an empty optional, while an empty file gives an empty
    // list, so a caller can tell an unreadable file from one that holds nothing.
    EXPECT_FALSE(FormatDat::ReadLines(dir.filePath("missing.dat").toStdString()));
    EXPECT_FALSE(FormatDat::ReadLines(dir.path().toStdString()));  // a folder
    const std::string emptyFile = dir.filePath("empty.dat").toStdString();
    ztest::writeFile(emptyFile, "");
    const auto lines = FormatDat::ReadLines(emptyFile);
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->empty());
}

// Malformed files: what is well-formed loads, each fault is named, nothing outside the file is
// read (the sanitizer build checks the last part).
struct MalformedCase {
    const char* what;
    std::vector<std::string> lines;
    // Names of the formats expected to load, in file order.
    std::vector<std::string> wantNames;
    std::string wantProblem;  // a part of the first problem's text
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.what; }

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, LoadsWhatIsWellFormed)
{
    const auto& c = GetParam();
    const auto res = FormatDat::Parse(c.lines);
    std::vector<std::string> names;
    for (const auto& f : res.formats)
        names.push_back(f.Name);
    EXPECT_EQ(names, c.wantNames) << c.what;
    ASSERT_FALSE(res.problems.empty()) << c.what;
    // Only the first problem is checked, and only for containing wantProblem, so additional
    // problems do not fail a case.
    EXPECT_NE(res.problems[0].find(c.wantProblem), std::string::npos)
        << c.what << ": " << res.problems[0];
}

std::vector<std::string> withField(const std::string& field, const std::string& value)
{
    auto recs = fdat::named({"1", "1", "1"});
    Rec& r = recs[1];
    if (field == "Width") r.Width = value;
    if (field == "Frame_Rate") r.Frame_Rate = value;
    if (field == "Video_Bitrate") r.Video_Bitrate = value;
    if (field == "Id") r.Id = value;
    if (field == "categoryid") r.categoryid = value;
    if (field == "Norm") r.Norm = value;
    return fdat::file(recs);
}

// Keeps the first keep lines and drops the rest, the closing lines included.
std::vector<std::string> cut(std::vector<std::string> lines, size_t keep)
{
    lines.resize(keep);
    return lines;
}

std::vector<std::string> brokenRecordLine()
{
    auto l = fdat::file(fdat::named({"1", "1"}));
    l[1] = "  <Profile Id=\"1\" Extension=\".mp4\">";
    return l;
}

// Profile line, Name, the Lists block with nine inner lines, Width, the Settings block with
// thirteen inner lines, and the closing line.
const size_t kRecordLines = 30;  // a record with every optional line

INSTANTIATE_TEST_SUITE_P(
    FormatDat, Malformed,
    ::testing::Values(
        MalformedCase{"non-numeric Width", withField("Width", "wide"), {"P0", "P2"}, "line 45: Width \"wide\""},
        MalformedCase{"empty frame rate", withField("Frame_Rate", ""), {"P0", "P2"}, "Frame_Rate"},
        MalformedCase{"bit rate beyond 32 bits", withField("Video_Bitrate", "3000000000"), {"P0", "P2"}, "Video_Bitrate"},
        MalformedCase{"non-numeric Id", withField("Id", "x1"), {"P0", "P2"}, "line 32: Id"},
        MalformedCase{"non-numeric category", withField("categoryid", "video"), {"P0", "P2"}, "categoryid"},
        MalformedCase{"non-numeric Norm", withField("Norm", "PAL"), {"P0", "P2"}, "Norm"},
        MalformedCase{"record line without its quoted values", brokenRecordLine(), {"P1"}, "line 2"},
        MalformedCase{"cut inside the second record", cut(fdat::file(fdat::named({"1", "1"})), 1 + kRecordLines + 12), {"P0"}, "starts on line 32"},
        MalformedCase{"cut right after the record line", cut(fdat::file(fdat::named({"1"})), 2), {}, "starts on line 2"},
        MalformedCase{"closing lines missing", cut(fdat::file(fdat::named({"1"})), 1 + kRecordLines - 2), {"P0"}, "without its closing"},
        MalformedCase{"no closing tag", fdat::file(fdat::named({"1", "2"}), false), {"P0", "P1"}, "without its closing"},
        MalformedCase{"first line only", {"<Product>"}, {}, "without its closing"},
        MalformedCase{"empty file", {}, {}, "without its closing"}));

// Stored category texts in file order, and the categoryid values expected after sorting, in sorted
// order.
struct CategoryCase {
    std::vector<std::string> stored;
    std::vector<int> want;
};

void PrintTo(const CategoryCase& c, std::ostream* os)
{
    for (const auto& s : c.stored)
        *os << s << ' ';
}

class Categories : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(Categories, SortAndRenumber)
{
    auto formats = FormatDat::Parse(fdat::file(fdat::named(GetParam().stored))).formats;
    FormatDat::SortAndRenumberCategories(formats);
    std::vector<int> got;
    for (const auto& f : formats)
        got.push_back(f.categoryid);
    EXPECT_EQ(got, GetParam().want);
}

// The expected table is ordered by stored category. The first record keeps its stored number, and
// each later category takes its group's position. For example, {2,2,5,9} gives 2,2 for the first
// group, 2 for the second group (5) and 3 for the third (9), while {7,5} sorts to 5,7 and becomes
// 5,2.
INSTANTIATE_TEST_SUITE_P(
    FormatDat, Categories,
    ::testing::Values(CategoryCase{{"1", "1", "3", "3", "7"}, {1, 1, 2, 2, 3}},
                      CategoryCase{{"2", "2", "5", "9"}, {2, 2, 2, 3}},
                      CategoryCase{{"3", "1", "2"}, {1, 2, 3}},
                      CategoryCase{{"9", "9"}, {9, 9}},
                      CategoryCase{{"7", "5"}, {5, 2}},  // the numbers need not ascend
                      CategoryCase{{"0", "0", "1"}, {0, 1, 1}},  // a first group of 0 is renumbered
                      CategoryCase{{"5"}, {5}},
                      CategoryCase{{}, {}}));

TEST(FormatDat, SortKeepsFileOrderInsideACategory)
{
    // P0..P5 are stored as 3,1,3,1,2,1, so category 1 holds P1, P3 and P5 in file order, followed
    // by P4 and then P0 and P2, which requires a stable sort.
    auto formats = FormatDat::Parse(fdat::file(fdat::named({"3", "1", "3", "1", "2", "1"}))).formats;
    FormatDat::SortAndRenumberCategories(formats);
    std::vector<std::string> names;
    for (const auto& f : formats)
        names.push_back(f.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"P1", "P3", "P5", "P4", "P0", "P2"}));
}

}  // namespace
