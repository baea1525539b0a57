/*
 * Tests for how media files join the task list and how selected rows leave it.
 * QualifiesForFolderScan and ScanFolder decide which files a dropped folder offers, and the dialog
 * filters are checked to use the same extensions. DurationText and SizeText cut values out of a
 * probe report, and NewFileRecord turns those facts into a row record that has no profile yet. The
 * RemoveRows fixture builds a model with a file row, its effect and clip edit rows, and two merge
 * groups. PlanRemove then turns a selection into a plan that is refused or lists rows to remove
 * and rows to deselect, and ClearEditFlags applies that plan to the parent's flags.
 */
#include "support/Fixtures.h"
#include "tasks/FileAdding.h"
#include "tasks/RowRemoval.h"
#include "tasks/TaskRules.h"

#include <QTemporaryDir>
#include <filesystem>
#include <cctype>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The cases show that the extension is taken from the last dot of the final path part and compared
// without regard to case: "dir.avi/file" fails, "dir/sub.d/a.mkv" passes, and "archive.tar.gz" and
// "a.mp3.part" are judged only by "gz" and "part".
TEST(FolderScan, AnExtensionQualifiesWhenItOccursInTheExtensionList)
{
    const struct {
        const char* name;
        bool qualifies;
    } cases[] = {
        {"clip.avi", true},       {"CLIP.AVI", true},        {"song.Flac", true},
        {"show.dvr-ms", true},    {"x.m", true},             {"x.mp", true},
        {"voice.wv", true},       {"dir/sub.d/a.mkv", true}, {"noext", false},
        {"archive.tar.gz", false}, {"notes.txt", false},     {"movie.webm", true},
        {"a.mp3.part", false},    {"dir.avi/file", false},   {"x.s", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileAdding::QualifiesForFolderScan(c.name), c.qualifies) << c.name;
}

TEST(FolderScan, OffersOnlyTheFolderOwnQualifyingFilesByName)
{
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString() + "/";
    for (const char* f : {"b.avi", "A.mp4", "x.m", ".hidden.avi", "noext", "notes.txt"})
        ztest::writeFile(dir + f, "data");
    // A folder named like a media file must not be offered, and the scan must not descend into it
    // to find inner.avi.
    fs::create_directory(dir + "x.avi");           // a folder with a media extension
    ztest::writeFile(dir + "x.avi/inner.avi", "data");
    fs::create_directory(dir + "real");
    // A link to a folder is left out even though its name ends in a media extension.
    fs::create_directory_symlink(dir + "real", dir + "linkdir.mp4");
    fs::create_symlink(dir + "b.avi", dir + "c.mkv");  // a link to a file counts as the file

    const FileAdding::FolderScan scan = FileAdding::ScanFolder(tmp.path().toStdString());
    EXPECT_TRUE(scan.readable);
    // The order is byte order, so "A.mp4" sorts before "b.avi"; ".hidden.avi", "noext",
    // "notes.txt" and the folder entries are absent.
    const std::vector<std::string> expected{dir + "A.mp4", dir + "b.avi", dir + "c.mkv",
                                            dir + "x.m"};
    EXPECT_EQ(scan.paths, expected);

    // A folder that cannot be opened reports readable as false rather than an empty list.
    EXPECT_FALSE(FileAdding::ScanFolder(dir + "missing").readable);
}

TEST(FileRecord, DurationAndSizeAreCutFromTheProbeReport)
{
    const std::string info =
        "File Name: /m/a.avi\r\nFormat Name: avi\r\nFormat Long Name: AVI (Audio Video "
        "Interleaved)\r\nFile Size: 1.52 Kb\r\nDuration: 01:02:03.456\r\nBit Rate: 12 kb/s\r\n";
    // The fraction is dropped from "01:02:03.456"; asking DurationFromInfo for 12 characters keeps
    // all of it.
    EXPECT_EQ(FileAdding::DurationText(info), "01:02:03");
    EXPECT_EQ(DurationFromInfo(info, 12), "01:02:03.456");
    // Only the unit is uppercased, so "Kb" becomes "KB" while the number is unchanged.
    EXPECT_EQ(FileAdding::SizeText(info), "1.52 KB");

    EXPECT_EQ(FileAdding::SizeText("File Size: 100 Byte\r\nDuration: N/A\r\n"), "100 BYTE");
    EXPECT_EQ(FileAdding::DurationText("File Size: 100 Byte\r\nDuration: N/A\r\n"), "N/A");
    // A report without a "File Size:" line yields an empty text.
    EXPECT_EQ(FileAdding::SizeText("Format Name: avi\r\n"), "");
    EXPECT_EQ(FileAdding::DurationText(""), "");
}

TEST(FileRecord, ANewRowHasTheSourceFactsAndNoProfile)
{
    FileAdding::ProbeFacts facts;
    facts.infoText = "File Size: 2.00 MB\r\nDuration: 00:00:10.500\r\n";
    // This agrees with the report's 00:00:10.500 when the duration is counted in microseconds.
    facts.duration = 10'500'000;
    facts.hasAudio = true;
    facts.hasVideo = true;
    facts.width = 320;
    facts.height = 240;
    const TTree t = FileAdding::NewFileRecord("/media/clips/holiday.mp4", 7, facts);
    EXPECT_EQ(t.ID, 7);
    EXPECT_EQ(t.FilePath, "/media/clips/holiday.mp4");
    EXPECT_EQ(t.OutputName, t.FilePath);
    EXPECT_EQ(t.FileName, "holiday.mp4");
    EXPECT_EQ(t.DurationText, "00:00:10");
    EXPECT_EQ(t.SizeText, "2.00 MB");
    EXPECT_EQ(t.Duration, 10'500'000);
    EXPECT_EQ(t.SourceWidth, 320);
    EXPECT_EQ(t.SourceHeight, 240);
    EXPECT_EQ(t.ProfileIndex, -1);
    EXPECT_EQ(t.Volume, -1);
    EXPECT_EQ(t.ProfileName, "---");
    EXPECT_EQ(t.EstimatedSize, "---");
    EXPECT_EQ(t.State, TRowState::NoProfile);
    EXPECT_FALSE(t.IsMerge);

    // With no video, the width and height stay 0 even though the facts still hold 320 by 240.
    facts.hasVideo = false;
    const TTree audio = FileAdding::NewFileRecord("/a/tone.mp3", 8, facts);
    EXPECT_EQ(audio.SourceWidth, 0);
    EXPECT_EQ(audio.SourceHeight, 0);
}

TEST(OpenDialog, AllMediaFilesFirstThenTheKindsThenAllFiles)
{
    const auto filters = FileAdding::OpenDialogFilters();
    ASSERT_EQ(filters.size(), 5u);
    EXPECT_EQ(FileAdding::kInitialFilter, 0);
    EXPECT_EQ(filters[0].rfind("All media files (", 0), 0u);
    EXPECT_EQ(filters[1], "YouTube Video (*.flv *.FLV)");
    EXPECT_EQ(filters[2].rfind("All Supported Video Formats (", 0), 0u);
    EXPECT_EQ(filters[3].rfind("All Supported Audio Formats (", 0), 0u);
    EXPECT_EQ(filters[4], "All files (*)");
    for (const char* p : {"*.avi *.AVI", "*.3gp *.3GP", "*.rmvb *.RMVB", "*.nsv *.NSV"})
        EXPECT_NE(filters[2].find(p), std::string::npos) << p;
    for (const char* p : {"*.mp3 *.MP3", "*.flac *.FLAC", "*.dts *.DTS"})
        EXPECT_NE(filters[3].find(p), std::string::npos) << p;
    // Every media extension, in both cases; every pattern of the kinds is among them.
    for (const std::string& e : FileAdding::MediaExtensions()) {
        std::string upper = e;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Each extension must appear as a lowercase pattern followed directly by its uppercase
        // twin, for example "*.avi *.AVI".
        EXPECT_NE(filters[0].find("*." + e + " *." + upper), std::string::npos) << e;
    }
    // Every pattern in filters 1 to 3 must also be in "All media files", followed there by a space
    // or ")". That separator makes it a whole-pattern match, so "*.mp" would not count as found
    // inside "*.mp3".
    for (size_t k = 1; k <= 3; ++k) {
        const std::string& f = filters[k];
        for (size_t at = f.find("*."); at != std::string::npos; at = f.find("*.", at + 2)) {
            // Each pattern runs from "*." to the next space or ")", so "(*.flv *.FLV)" gives
            // "*.flv" and then "*.FLV".
            const std::string pattern = f.substr(at, f.find_first_of(" )", at) - at);
            EXPECT_TRUE(filters[0].find(pattern + " ") != std::string::npos ||
                        filters[0].find(pattern + ")") != std::string::npos)
                << pattern;
        }
    }
}

// The folder scan and the open dialog's "All media files" take the same extensions.
TEST(OpenDialog, TheFolderScanTakesEveryMediaExtension)
{
    const struct {
        const char* name;
        bool qualifies;
    } cases[] = {
        {"film.webm", true},   {"FILM.WEBM", true},   {"clip.m2ts", true}, {"song.opus", true},
        {"phone.m4v", true},   {"radio.oga", true},   {"film.mkv", true},  {"letter.m", true},
        {"notes.txt", false},  {"picture.png", false}, {"README", false},  {"archive.zip", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileAdding::QualifiesForFolderScan(c.name), c.qualifies) << c.name;
    // Every extension the dialog offers must also pass the folder scan.
    for (const std::string& e : FileAdding::MediaExtensions())
        EXPECT_TRUE(FileAdding::QualifiesForFolderScan("x." + e)) << e;
}

// ---- Remove ----

TTree task(const std::string& name, bool merge = false)
{
    TTree t;
    t.FilePath = t.OutputName = "/m/" + name;
    t.FileName = name;
    t.IsMerge = merge;
    t.HasVideo = true;
    return t;
}

// Members are initialised in declaration order, so file, merge2 and merge3 are all top-level rows
// before the constructor body runs; effect and clip are only set there.
struct RemoveRows {
    TaskModel m;
    TaskRow* file = m.AddChild(nullptr, task("a.avi"), true);
    TaskRow* effect;
    TaskRow* clip;
    TaskRow* merge2 = m.AddChild(nullptr, task("Merged Item 1", true), true);
    TaskRow* merge3 = m.AddChild(nullptr, task("Merged Item 2", true), true);
    RemoveRows()
    {
        // The effect and clip flags are on before the edit rows are built, so the tests can see
        // ClearEditFlags turn them off.
        file->data.Brightness = 10;
        file->data.EffectOn = file->data.ClipOn = true;
        file->data.ClipEnd = 1'000'000;
        effect = ReplaceEditRow(m, file, EditKind::Effect);
        clip = ReplaceEditRow(m, file, EditKind::Clip);
        // merge2 gets two members and merge3 gets three, one on each side of the two-member
        // minimum.
        for (int i = 0; i < 2; ++i)
            m.AddChild(merge2, task("m2_" + std::to_string(i) + ".avi"), false);
        for (int i = 0; i < 3; ++i)
            m.AddChild(merge3, task("m3_" + std::to_string(i) + ".avi"), false);
    }
};

TEST(RemovePlan, ParameterRowsAloneRemoveNothing)
{
    RemoveRows r;
    // A parameter row selected on its own is only deselected; both land in deselect and nothing is
    // removed.
    const RemovePlan plan = PlanRemove({r.effect->Child(0), r.clip->Child(1)});
    EXPECT_FALSE(plan.refused);
    EXPECT_TRUE(plan.remove.empty());
    EXPECT_EQ(plan.deselect.size(), 2u);
}

TEST(RemovePlan, EditRowsClearTheirFlags)
{
    RemoveRows r;
    // The effect's parameter row goes with its selected parent, so remove lists only the two edit
    // rows.
    const RemovePlan plan = PlanRemove({r.effect, r.effect->Child(0), r.clip});
    EXPECT_EQ(plan.remove, (std::vector<TaskRow*>{r.effect, r.clip}));
    ClearEditFlags(plan);
    EXPECT_FALSE(r.file->data.EffectOn);
    EXPECT_FALSE(r.file->data.ClipOn);
    EXPECT_EQ(r.file->data.Brightness, 10);  // the settings themselves stay
}

TEST(RemovePlan, AMergeKeepsAtLeastTwoMembers)
{
    RemoveRows r;
    // Two members: nothing at all happens, not even to an edit row selected with it.
    const RemovePlan refused = PlanRemove({r.effect, r.merge2->Child(0)});
    EXPECT_TRUE(refused.refused);
    EXPECT_TRUE(refused.remove.empty());
    ClearEditFlags(refused);
    EXPECT_TRUE(r.file->data.EffectOn);

    // merge3 keeps two of its three members, so the removal goes ahead.
    const RemovePlan three = PlanRemove({r.merge3->Child(1)});
    EXPECT_FALSE(three.refused);
    EXPECT_EQ(three.remove, std::vector<TaskRow*>{r.merge3->Child(1)});
}

TEST(RemovePlan, ARowGoesWithItsParent)
{
    RemoveRows r;
    // The effect row, the clip's parameter row and merge3's member all fall under a selected
    // parent, so only the two top rows remain, in selection order.
    const RemovePlan plan = PlanRemove({r.file, r.effect, r.clip->Child(0), r.merge3,
                                        r.merge3->Child(0)});
    EXPECT_EQ(plan.remove, (std::vector<TaskRow*>{r.file, r.merge3}));
}

}  // namespace
