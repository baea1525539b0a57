/*
 * Tests the task rules on small lists: time formatting, column texts and images, the parameter
 * lines of effect, clip and crop rows, replacing edit rows, what an edit row's check box does,
 * which focus moves are refused, which file is previewed, and which commands are enabled or
 * disabled. Rows builds one row of each kind, and states turns a CommandStates into a short string
 * that can be compared in one line. Each test builds its own model, so no test depends on another.
 */
#include "tasks/TaskModel.h"
#include "tasks/TaskRules.h"

#include <gtest/gtest.h>

namespace {

// A file row with fixed column texts and a profile; the state is parsed from its text, so "Done"
// or "Ready" can be passed.
TTree file(const std::string& path, bool video = true, const std::string& state = "Ready")
{
    TTree t;
    t.FilePath = t.OutputName = path;
    t.FileName = path.substr(path.rfind('/') + 1);
    t.HasVideo = video;
    t.HasAudio = true;
    t.DurationText = "00:01:00";
    t.SizeText = "1.50 MB";
    t.ProfileName = "MP4";
    t.EstimatedSize = "8.46 MB";
    t.State = RowStateFromText(state);
    return t;
}

TTree merge(const std::string& name)
{
    TTree t;
    t.FilePath = t.FileName = t.OutputName = name;
    t.IsMerge = true;
    t.HasVideo = true;
    t.State = TRowState::Ready;
    return t;
}

// A list covering every kind of row.
struct Rows {
    TaskModel m;
    TaskRow* video;
    TaskRow* effect;
    TaskRow* effectParam;
    TaskRow* audio;
    TaskRow* mergeRow;
    TaskRow* member;
    // Brightness is set before the Effect row is made, so the row gets a single line, "Brightness
    // = 20". The audio row has no video. Of the two members, only the first is kept, as member.
    Rows()
    {
        video = m.AddChild(nullptr, file("/v/a.avi"), true);
        video->data.Brightness = 20;
        effect = ReplaceEditRow(m, video, EditKind::Effect);
        effectParam = effect->Child(0);
        audio = m.AddChild(nullptr, file("/v/b.mp3", false), true);
        mergeRow = m.AddChild(nullptr, merge("Merged Item 1"), true);
        member = m.AddChild(mergeRow, file("/v/c.avi"), false);
        m.AddChild(mergeRow, file("/v/d.avi"), false);
    }
};

// Get returns an empty optional for a command that the rules did not touch, so only commands given
// a state appear, in the order of Cmd.
std::string states(const CommandStates& s)
{
    // "+name" enabled, "-name" disabled, in command order; untouched commands are left out.
    std::string out;
    for (int i = 0; i < static_cast<int>(Cmd::Count); ++i) {
        const auto v = s.Get(static_cast<Cmd>(i));
        if (v)
            out += std::string(out.empty() ? "" : " ") + (*v ? "+" : "-") +
                   CmdName(static_cast<Cmd>(i));
    }
    return out;
}

}  // namespace

TEST(FormatTime, TruncatesAndDoesNotLimitHours)
{
    // Inputs are microseconds, truncated to milliseconds: 999 gives .000. 3,725,999,999 µs is 3725
    // s plus 999,999 µs, so 01:02:05.999. The hours grow past two digits: 100 hours gives
    // "100:...".
    const std::pair<int64_t, const char*> cases[] = {
        {0, "00:00:00.000"},
        {999, "00:00:00.000"},
        {1'000, "00:00:00.001"},
        {3'725'999'999, "01:02:05.999"},
        {59'999'999, "00:00:59.999"},
        {int64_t{100} * 3600 * 1'000'000 + 61'500'000, "100:01:01.500"},
    };
    for (const auto& [us, text] : cases)
        EXPECT_EQ(FormatTime(us), text) << us;
}

TEST(TaskTexts, ColumnsShowTheRecordAndNothingOutsideSixColumns)
{
    Rows r;
    // The columns follow the header order: name, duration, size, profile, estimated size, state.
    const char* expected[] = {"a.avi", "00:01:00", "1.50 MB", "MP4", "8.46 MB", "Ready"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(Tree1GetText(*r.video, c), expected[c]) << c;
    // Columns outside 0 to 5 give an empty text instead of failing.
    EXPECT_EQ(Tree1GetText(*r.video, 6), "");
    EXPECT_EQ(Tree1GetText(*r.video, -1), "");
    EXPECT_EQ(Tree1GetText(*r.effectParam, 0), "Brightness = 20");
    EXPECT_EQ(Tree1GetText(*r.effect, 5), "");
}

TEST(TaskImages, PerRowKindInColumnZeroOnly)
{
    Rows r;
    // CropRight is set before the Crop row is made, so the Crop row gets its lines, and the fifth
    // of them, Child(4), is checked below.
    TaskRow* clip = ReplaceEditRow(r.m, r.video, EditKind::Clip);
    r.video->data.CropRight = 10;
    TaskRow* crop = ReplaceEditRow(r.m, r.video, EditKind::Crop);
    using L = ImageListId;
    struct Case {
        const TaskRow* row;
        ImageKind kind;
        ImageRef image;
    } cases[] = {
        {r.video, ImageKind::Normal, {L::ImageList1, 0}},
        {r.video, ImageKind::Selected, {L::ImageList1, 0}},
        {r.video, ImageKind::State, {}},
        {r.mergeRow, ImageKind::Normal, {L::ImageList1, 1}},
        {r.mergeRow, ImageKind::Selected, {L::ImageList1, 1}},
        {r.effect, ImageKind::State, {L::ImageList2, 1}},
        {r.effect, ImageKind::Normal, {}},
        {clip, ImageKind::State, {L::ImageList2, 3}},
        {crop, ImageKind::State, {L::ImageList2, 4}},
        {r.effectParam, ImageKind::State, {L::ImageList2, 5}},
        {crop->Child(4), ImageKind::State, {L::ImageList2, 5}},
        {r.member, ImageKind::State, {L::ImageList2, 0}},
    };
    // Images appear only in column 0; every row gives an empty ImageRef in column 1. File and
    // merge rows take their Normal and Selected images from ImageList1, and edit, parameter and
    // member rows take a State image from ImageList2. A Crop line shares its image with the Effect
    // lines.
    for (const auto& c : cases) {
        EXPECT_EQ(Tree1GetImageIndex(*c.row, c.kind, 0), c.image) << c.row->data.FileName;
        EXPECT_EQ(Tree1GetImageIndex(*c.row, c.kind, 1), ImageRef{});
    }
}

TEST(EditRows, ParameterLinesHaveTheirExactTexts)
{
    TTree t;
    // A default record has no effect levels set, so it lists no lines.
    EXPECT_TRUE(EffectParameterLines(t).empty());
    t.Brightness = -5;
    t.Mosaic = 3;
    t.Contrast = 7;
    t.OldFilm = 1;
    t.Blue = 100;
    // The lines come in a fixed order of their own (Contrast before Mosaic), not in the order the
    // fields were set.
    EXPECT_EQ(EffectParameterLines(t), (std::vector<std::string>{
                                           "Brightness = -5", "Contrast = 7", "Mosaic = 3",
                                           "Old Film = 1", "Blue = 100"}));

    // TotalTime is end minus start: 3,725,999,999 − 1,500,000 = 3,724,499,999 µs, shown as
    // 01:02:04.499.
    t.ClipStart = 1'500'000;
    t.ClipEnd = 3'725'999'999;
    EXPECT_EQ(ClipParameterLines(t), (std::vector<std::string>{
                                         "StartTime = 00:00:01.500", "EndTime   = 01:02:05.999",
                                         "TotalTime = 01:02:04.499"}));

    t.CropLeft = 8;
    t.CropRight = 168;
    t.CropTop = 4;
    t.CropBottom = 124;
    // The cropped size is Right − Left by Bottom − Top: 168 − 8 = 160 and 124 − 4 = 120.
    EXPECT_EQ(CropParameterLines(t),
              (std::vector<std::string>{"Left = 8", "Right   = 168", "Top = 4", "Bottom = 124",
                                        "Cropped area size = 160 X 120"}));
}

// Applying an edit again replaces its row: one row per kind, the new one last, checked, with
// the current parameter lines; the other edit rows stay.
TEST(EditRows, ReapplyingReplacesTheRowAsLastChild)
{
    TaskModel m;
    TaskRow* task = m.AddChild(nullptr, file("/v/a.avi"), true);
    task->data.Brightness = 10;
    ReplaceEditRow(m, task, EditKind::Effect);
    task->data.ClipEnd = 1'000'000;
    TaskRow* clip = ReplaceEditRow(m, task, EditKind::Clip);
    // The Clip row is unchecked, so the test can show that replacing the Effect row leaves the
    // other edit rows as they were.
    m.SetCheckState(clip, CheckState::Unchecked);

    task->data.Brightness = 0;  // an effect with all levels zero lists no parameters
    TaskRow* effect = ReplaceEditRow(m, task, EditKind::Effect);
    ASSERT_EQ(task->ChildCount(), 2);
    EXPECT_EQ(task->Child(0), clip);
    EXPECT_EQ(task->Child(1), effect);
    EXPECT_TRUE(effect->IsChecked());
    EXPECT_EQ(effect->ChildCount(), 0);
    EXPECT_FALSE(clip->IsChecked());

    task->data.ClipStart = 500'000;
    // Replacing the Clip row moves it after the Effect row and checks it again. Its lines show the
    // new start: 500,000 µs is 00:00:00.500.
    clip = ReplaceEditRow(m, task, EditKind::Clip);
    ASSERT_EQ(task->ChildCount(), 2);
    EXPECT_EQ(task->Child(1), clip);
    EXPECT_TRUE(clip->IsChecked());
    EXPECT_EQ(clip->Child(0)->data.FileName, "StartTime = 00:00:00.500");
    // A kind never applied has no row, and FindEditRow then gives nullptr.
    EXPECT_EQ(FindEditRow(task, EditKind::Crop), nullptr);
}

// An edit row's check box switches its edit on the task and keeps the settings; other check
// boxes change no field.
TEST(CheckHandler, EditRowsSwitchTheirFlagOnTheTask)
{
    Rows r;
    r.video->data.EffectOn = true;
    r.video->data.ClipEnd = 1'000'000;
    TaskRow* clip = ReplaceEditRow(r.m, r.video, EditKind::Clip);
    TaskRow* crop = ReplaceEditRow(r.m, r.video, EditKind::Crop);
    // The clip and crop flags are switched on here so that each uncheck below can be seen on its
    // own.
    r.video->data.ClipOn = r.video->data.CropOn = true;

    r.m.SetCheckState(r.effect, CheckState::Unchecked);
    // Tree1Checked reads the row's check state and sets the matching flag on its task. The effect
    // settings are kept: Brightness stays 20.
    Tree1Checked(*r.effect);
    EXPECT_FALSE(r.video->data.EffectOn);
    EXPECT_EQ(r.video->data.Brightness, 20);
    r.m.SetCheckState(r.effect, CheckState::Mixed);  // anything but unchecked counts as checked
    Tree1Checked(*r.effect);
    EXPECT_TRUE(r.video->data.EffectOn);

    r.m.SetCheckState(clip, CheckState::Unchecked);
    Tree1Checked(*clip);
    EXPECT_FALSE(r.video->data.ClipOn);
    EXPECT_TRUE(r.video->data.CropOn);
    r.m.SetCheckState(crop, CheckState::Unchecked);
    Tree1Checked(*crop);
    EXPECT_FALSE(r.video->data.CropOn);

    // Merge and member rows are not edit rows, so checking them changes no field of the merge
    // record.
    const TTree before = r.mergeRow->data;
    r.m.SetCheckState(r.mergeRow, CheckState::Unchecked);
    Tree1Checked(*r.mergeRow);
    Tree1Checked(*r.member);
    EXPECT_EQ(r.mergeRow->data.EffectOn, before.EffectOn);
    EXPECT_FALSE(r.mergeRow->data.ClipOn);
}

TEST(Focus, RowsBelowLevelOneAreRefused)
{
    Rows r;
    // A move is refused only when it goes to a parameter line, which is on level 2. A move from or
    // to no row at all is allowed.
    EXPECT_TRUE(Tree1FocusChanging(nullptr, r.video));
    EXPECT_TRUE(Tree1FocusChanging(r.video, r.effect));
    EXPECT_TRUE(Tree1FocusChanging(r.effect, r.member));
    EXPECT_TRUE(Tree1FocusChanging(r.video, nullptr));
    EXPECT_FALSE(Tree1FocusChanging(r.effect, r.effectParam));
}

TEST(Preview, FileChosenBySelection)
{
    Rows r;
    TaskRow* mergeEffect = ReplaceEditRow(r.m, r.mergeRow, EditKind::Effect);
    // A task, its edit rows and their lines preview the task's own file. A merge row previews its
    // first member, and each member previews its own file. An edit row under a merge row, or no
    // row at all, gives no file.
    EXPECT_EQ(PreviewFileFor(r.video), "/v/a.avi");
    EXPECT_EQ(PreviewFileFor(r.effect), "/v/a.avi");
    EXPECT_EQ(PreviewFileFor(r.effectParam), "/v/a.avi");
    EXPECT_EQ(PreviewFileFor(r.mergeRow), "/v/c.avi");
    EXPECT_EQ(PreviewFileFor(r.member), "/v/c.avi");
    EXPECT_EQ(PreviewFileFor(r.mergeRow->Child(1)), "/v/d.avi");
    EXPECT_EQ(PreviewFileFor(mergeEffect), "");
    EXPECT_EQ(PreviewFileFor(nullptr), "");

    const std::string info = "File Name: a.avi\r\nFormat Name: avi\r\nFile Size: 1.50 MB\r\n"
                             "Duration: 01:02:05.999\r\nBit Rate: 1 kb/s\r\n";
    // The second argument is how many characters of the value are kept: 12 gives "01:02:05.999"
    // and 8 gives "01:02:05". "N/A" is shorter and comes back whole. Text with no Duration line
    // gives an empty string.
    EXPECT_EQ(DurationFromInfo(info, 12), "01:02:05.999");
    EXPECT_EQ(DurationFromInfo(info, 8), "01:02:05");
    EXPECT_EQ(DurationFromInfo("Duration: N/A\r\nStart: 0", 12), "N/A");
    EXPECT_EQ(DurationFromInfo("no duration here", 12), "");
}

TEST(Enabling, ClickOnTheList)
{
    // With 0 the removal, profile and clip commands are disabled; with 2 removal, profile and
    // merge are enabled. Each call touches only the four commands listed.
    EXPECT_EQ(states(Tree1ClickStates(0)),
              "-SorbButton_remove -Button_profile -button_clip -Remove2");
    EXPECT_EQ(states(Tree1ClickStates(2)),
              "+SorbButton_remove +Button_profile +button_merge +Remove2");
}

TEST(Enabling, ContextMenuReadsTheRowsOwnRecord)
{
    Rows r;
    // The clear and check-all entries are enabled in every case, whatever the row.
    const char* always = "+Clear2 +CheckAll2 +UncheckAll2";
    struct Case {
        const TaskRow* row;
        bool selected;
        std::string expected;
    } cases[] = {
        {nullptr, false, "-ChangeProfile1 -Effect1 -AddClip1 -AddCrop1 -Remove1"},
        {r.video, false, "-ChangeProfile1 -Effect1 -AddClip1 -AddCrop1 -Remove1"},
        {r.video, true, "+ChangeProfile1 +Effect1 +AddClip1 +AddCrop1 +Remove1"},
        {r.audio, true, "+ChangeProfile1 -Effect1 +AddClip1 -AddCrop1 +Remove1"},
        {r.mergeRow, true, "+ChangeProfile1 +Effect1 -AddClip1 -AddCrop1 +Remove1"},
        {r.effect, true, "+ChangeProfile1 -Effect1 +AddClip1 -AddCrop1 +Remove1"},
        {r.effectParam, true, "+ChangeProfile1 -Effect1 +AddClip1 -AddCrop1 +Remove1"},
    };
    for (const auto& c : cases) {
        // INFO1 is enabled only for a selected row that is not a merge row.
        const bool info = c.row && c.selected && !c.row->data.IsMerge;
        EXPECT_EQ(states(Tree1PopupStates(c.row, c.selected)),
                  c.expected + " " + always + (info ? " +INFO1" : " -INFO1"))
            << (c.row ? c.row->data.FileName : "none");
    }
}

TEST(Enabling, AfterPaintWithoutSelectionOrRows)
{
    TaskModel empty;
    // With no rows and no selection, every command listed is disabled and the preview is reset.
    AfterPaintResult e = Tree1AfterPaintStates(empty, {}, false);
    EXPECT_TRUE(e.resetPreview);
    EXPECT_EQ(states(e.commands),
              "-SorbButton_remove -Button_profile -button_clip -button_effect -Button_Crop "
              "-SorbButton_RUN -SorbButton_play -SorbButton_pause -SorbButton_stop "
              "-SorbButton_shot -bsSkinSlider2 -SOUND_VOL -Remove2 -Clear1 -SelectAll1 "
              "-CheckAll1 -UncheckAll1 -Information1 -casdf1 -Effects1 -Clip1 -Crop1 "
              "-StartConversion1 -Clear2 -CheckAll2 -UncheckAll2");

    Rows r;
    AfterPaintResult n = Tree1AfterPaintStates(r.m, {}, false);
    EXPECT_TRUE(n.resetPreview);
    // With rows but no selection, the commands that act on the whole list are enabled.
    for (Cmd c : {Cmd::Clear1, Cmd::Clear2, Cmd::SelectAll1, Cmd::CheckAll1, Cmd::CheckAll2,
                  Cmd::UncheckAll1, Cmd::UncheckAll2, Cmd::SorbButton_RUN,
                  Cmd::StartConversion1})
        EXPECT_EQ(n.commands.Get(c), true) << CmdName(c);
    // Merge is neither enabled nor disabled without a selection.
    EXPECT_EQ(n.commands.Get(Cmd::button_merge), std::nullopt);

    // While the convert dialog is showing, no command is touched and the preview is not reset.
    AfterPaintResult busy = Tree1AfterPaintStates(r.m, {}, /*convertDialogShowing=*/true);
    EXPECT_FALSE(busy.resetPreview);
    EXPECT_TRUE(busy.commands.Empty());
}

TEST(Enabling, AfterPaintFollowsTheFirstSelectedTask)
{
    Rows r;
    struct Case {
        const TaskRow* first;
        bool effectCrop;
        bool clip;
    } cases[] = {
        {r.video, true, true},
        {r.effectParam, true, true},  // its task decides
        {r.audio, false, true},
        {r.mergeRow, false, false},
        {r.member, false, false},
    };
    for (const auto& c : cases) {
        // Only the first selected row decides: the audio row is always second. A parameter line
        // goes by its task, and a member by its merge row, which allows neither clip nor effect
        // nor crop.
        const AfterPaintResult res = Tree1AfterPaintStates(r.m, {c.first, r.audio}, false);
        const CommandStates& s = res.commands;
        EXPECT_FALSE(res.resetPreview);
        for (Cmd cmd : {Cmd::SorbButton_remove, Cmd::Button_profile, Cmd::button_merge,
                        Cmd::Remove2, Cmd::Information1, Cmd::casdf1, Cmd::Merge1})
            EXPECT_EQ(s.Get(cmd), true) << CmdName(cmd);
        for (Cmd cmd : {Cmd::button_effect, Cmd::Effects1, Cmd::Crop1, Cmd::Button_Crop})
            EXPECT_EQ(s.Get(cmd), c.effectCrop) << CmdName(cmd) << " " << c.first->data.FileName;
        for (Cmd cmd : {Cmd::button_clip, Cmd::Clip1})
            EXPECT_EQ(s.Get(cmd), c.clip) << CmdName(cmd) << " " << c.first->data.FileName;
        // The player buttons are not touched by a selection.
        EXPECT_EQ(s.Get(Cmd::SorbButton_play), std::nullopt);
    }
}

// Start needs a checked task that is "Ready"; "Done" tasks and unchecked ones do not count,
// and edit rows are never looked at.
TEST(Enabling, StartNeedsACheckedReadyTask)
{
    TaskModel m;
    TaskRow* done = m.AddChild(nullptr, file("/v/a.avi", true, "Done"), true);
    // The fourth argument makes the task start unchecked, so at first only the Done task is
    // checked.
    TaskRow* unchecked = m.AddChild(nullptr, file("/v/b.avi", true, "Ready"), true, false);
    auto start = [&] {
        return Tree1AfterPaintStates(m, {}, false).commands.Get(Cmd::SorbButton_RUN);
    };
    EXPECT_EQ(start(), false);
    EXPECT_EQ(Tree1AfterPaintStates(m, {}, false).commands.Get(Cmd::StartConversion1), false);

    m.SetCheckState(unchecked, CheckState::Checked);
    EXPECT_EQ(start(), true);
    m.SetCheckState(unchecked, CheckState::Unchecked);
    done->data.State = TRowState::Ready;  // a changed output setting makes a done task ready again
    EXPECT_EQ(start(), true);
    // A task that is converting is not Ready, so Start is disabled again.
    done->data.State = TRowState::Converting;
    EXPECT_EQ(start(), false);
}
