/*
 * Turns a task record into the texts of its edit and parameter rows, keeps one edit row of each
 * kind under a row, and decides which commands the list's handlers enable. Edit rows are
 * recognised only by their FileName, so the names from EditKindName and the literals in
 * Tree1Checked must stay equal. Each enabling function fills a fresh CommandStates in which only
 * the commands it sets hold a value. Later SetAll calls in one function override earlier ones, so
 * their order decides the result.
 */
#include "tasks/TaskRules.h"

#include <cinttypes>
#include <cstdio>

// Whole seconds come from dividing by one million, milliseconds from the remainder; e.g.
// 3723456789 gives s = 3723, so 1 hour, 2 minutes and 3 seconds, and ms = 456789 * 1000 / 1000000
// = 456, giving "01:02:03.456".
std::string FormatTime(int64_t t)
{
    const int64_t s = t / 1000000;
    const int64_t hours = s / 60 / 60;
    const int64_t minutes = (s / 60) % 60;
    const int64_t seconds = s % 60;
    const int64_t ms = (t % 1000000) * 1000 / 1000000;
    char buf[64];
    // A precision on an integer conversion pads with zeros to at least that many digits, so hours
    // above 99 widen the field instead of being cut.
    std::snprintf(buf, sizeof buf, "%.2" PRId64 ":%.2" PRId64 ":%.2" PRId64 ".%.3" PRId64, hours,
                  minutes, seconds, ms);
    return buf;
}

// The returned text is what an edit row carries as its FileName; FindEditRow and Tree1Checked find
// edit rows by these exact texts.
const char* EditKindName(EditKind kind)
{
    switch (kind) {
    case EditKind::Effect: return "Effect";
    case EditKind::Clip: return "Clip";
    case EditKind::Crop: return "Crop";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

std::vector<std::string> EffectParameterLines(const TTree& t)
{
    // Display order, which differs from the order of the record's fields.
    const std::pair<const char*, int32_t> levels[] = {
        {"Brightness = ", t.Brightness}, {"Contrast = ", t.Contrast},
        {"Saturation = ", t.Saturation}, {"Mosaic = ", t.Mosaic},
        {"Blur = ", t.Blur},             {"Sharpen = ", t.Sharpen},
        {"Emboss = ", t.Emboss},         {"Noise = ", t.Noise},
        {"Old Film = ", t.OldFilm},      {"Red = ", t.Red},
        {"Green = ", t.Green},           {"Blue = ", t.Blue},
    };
    // Only levels other than zero make a line, so a task whose levels are all 0 gets an effect row
    // with no parameter rows.
    std::vector<std::string> lines;
    for (const auto& [label, level] : levels)
        if (level != 0)
            lines.push_back(label + std::to_string(level));
    return lines;
}

std::vector<std::string> ClipParameterLines(const TTree& t)
{
    // TotalTime is the plain difference of the two times; e.g. a start of 1500000 and an end of
    // 4000000 give "00:00:02.500".
    return {"StartTime = " + FormatTime(t.ClipStart), "EndTime   = " + FormatTime(t.ClipEnd),
            "TotalTime = " + FormatTime(t.ClipEnd - t.ClipStart)};
}

std::vector<std::string> CropParameterLines(const TTree& t)
{
    // The subtraction is done in int64_t; e.g. Left 10 and Right 330 give a width of 320.
    const int64_t w = int64_t{t.CropRight} - t.CropLeft;
    const int64_t h = int64_t{t.CropBottom} - t.CropTop;
    return {"Left = " + std::to_string(t.CropLeft), "Right   = " + std::to_string(t.CropRight),
            "Top = " + std::to_string(t.CropTop), "Bottom = " + std::to_string(t.CropBottom),
            "Cropped area size = " + std::to_string(w) + " X " + std::to_string(h)};
}

// An out-of-range kind yields no lines, so no parameter rows are made for it.
std::vector<std::string> ParameterLines(EditKind kind, const TTree& task)
{
    switch (kind) {
    case EditKind::Effect: return EffectParameterLines(task);
    case EditKind::Clip: return ClipParameterLines(task);
    case EditKind::Crop: return CropParameterLines(task);
    }
    return {};
}

TaskRow* FindEditRow(const TaskRow* parent, EditKind kind)
{
    if (!parent)
        return nullptr;
    // Only direct children are scanned, and the first whose FileName equals the kind's name is
    // returned.
    for (int i = 0; i < parent->ChildCount(); ++i)
        if (parent->Child(i)->data.FileName == EditKindName(kind))
            return parent->Child(i);
    return nullptr;
}

TaskRow* ReplaceEditRow(TaskModel& model, TaskRow* parent, EditKind kind)
{
    // The invisible root takes no edit rows, so nothing is removed or added there.
    if (!parent || parent->IsRoot())
        return nullptr;
    model.RemoveRow(FindEditRow(parent, kind));
    TTree edit;
    edit.FileName = EditKindName(kind);
    TaskRow* row = model.AddChild(parent, edit, /*checkBox=*/true, /*checked=*/true);
    // The lines come from the parent's record as it stands now, so its fields must already hold
    // the new values when this is called.
    for (const std::string& line : ParameterLines(kind, parent->data)) {
        TTree param;
        param.FileName = line;
        model.AddChild(row, param, /*checkBox=*/false);
    }
    return row;
}

// Only the toggled row's FileName decides: a row named Effect, Clip or Crop, at any level, sets
// the matching On flag of its top-level task. A checked or partly checked box counts as on; any
// other name changes nothing.
void Tree1Checked(TaskRow& row)
{
    TaskRow* top = TopRow(&row);
    if (!top)
        return;
    const bool on = row.Check() != CheckState::Unchecked;
    const std::string& name = row.data.FileName;
    if (name == "Effect")
        top->data.EffectOn = on;
    else if (name == "Clip")
        top->data.ClipOn = on;
    else if (name == "Crop")
        top->data.CropOn = on;
    // The check box of a task only chooses it for conversion; a member's has no effect.
}

bool Tree1FocusChanging(const TaskRow*, const TaskRow* to)
{
    // The row being left plays no part; only the target's level decides.
    return !to || to->Level() < 2;
}

std::string PreviewFileFor(const TaskRow* row)
{
    if (!row)
        return {};
    // A merge row with no members yields an empty path.
    if (row->Level() == 0 && row->data.IsMerge)
        return row->FirstChild() ? row->FirstChild()->data.FilePath : std::string();
    // When TopRow gives null, the path is empty.
    const TaskRow* top = TopRow(row);
    if (top && top->data.IsMerge)
        return row->data.FilePath;
    return top ? top->data.FilePath : std::string();
}

std::string DurationFromInfo(const std::string& infoText, size_t length)
{
    const size_t pos = infoText.find("Duration:");
    // The offset of 10 covers the nine characters of "Duration:" and one more after them. The
    // guard keeps substr's start within the text, since a start beyond its size would throw
    // std::out_of_range.
    if (pos == std::string::npos || pos + 10 > infoText.size())
        return {};
    // substr takes at most length characters; e.g. "Duration: 00:01:30.00, start" with length 11
    // gives "00:01:30.00".
    std::string text = infoText.substr(pos + 10, length);
    const size_t eol = text.find_first_of("\r\n");
    if (eol != std::string::npos)
        text.resize(eol);
    return text;
}

const char* CmdName(Cmd cmd)
{
    static const char* const names[] = {
        "SorbButton_remove", "Button_profile", "button_clip", "button_merge", "button_effect",
        "Button_Crop", "SorbButton_RUN", "Button_set", "SorbButton_play", "SorbButton_pause",
        "SorbButton_stop", "SorbButton_shot", "bsSkinSlider2", "SOUND_VOL",
        "Remove2", "Clear1", "SelectAll1", "CheckAll1", "UncheckAll1", "Information1", "casdf1",
        "Effects1", "Merge1", "Clip1", "Crop1", "StartConversion1", "ProfileSettings1",
        "ChangeProfile1", "Effect1", "AddClip1", "AddCrop1", "Remove1", "Clear2", "CheckAll2",
        "UncheckAll2", "INFO1",
    };
    // The assert checks only the count. The names must also follow the enumerators' order, since
    // an enumerator's value indexes the array.
    static_assert(std::size(names) == static_cast<size_t>(Cmd::Count));
    return names[static_cast<size_t>(cmd)];
}

bool CommandStates::Empty() const
{
    // A command set to false counts as well as one set to true.
    for (const auto& s : states_)
        if (s)
            return false;
    return true;
}

CommandStates Tree1ClickStates(size_t selectedCount)
{
    CommandStates s;
    // With nothing selected, remove, profile and clip are disabled; otherwise remove, profile and
    // merge are enabled, and every other command keeps its state.
    if (selectedCount == 0)
        s.SetAll({Cmd::SorbButton_remove, Cmd::Remove2, Cmd::Button_profile, Cmd::button_clip},
                 false);
    else
        s.SetAll({Cmd::SorbButton_remove, Cmd::Remove2, Cmd::Button_profile, Cmd::button_merge},
                 true);
    return s;
}

CommandStates Tree1PopupStates(const TaskRow* row, bool rowSelected)
{
    CommandStates s;
    // The clearing and checking items are always enabled; the row items only when a row is under
    // the mouse and that row is selected.
    s.SetAll({Cmd::Clear2, Cmd::CheckAll2, Cmd::UncheckAll2}, true);
    s.SetAll({Cmd::ChangeProfile1, Cmd::Effect1, Cmd::AddClip1, Cmd::AddCrop1, Cmd::Remove1,
              Cmd::INFO1},
             row && rowSelected);
    // These disablings run after the enabling above, so a merge row or a row without video loses
    // those items even when it is selected.
    if (row) {
        // The row's own record decides, not its task's: edit and parameter rows have neither
        // flag, so they offer no effect or crop.
        if (row->data.IsMerge)
            s.SetAll({Cmd::AddClip1, Cmd::AddCrop1, Cmd::INFO1}, false);
        if (!row->data.HasVideo)
            s.SetAll({Cmd::Effect1, Cmd::AddCrop1}, false);
    }
    return s;
}

AfterPaintResult Tree1AfterPaintStates(const TaskModel& model,
                                       const std::vector<const TaskRow*>& selected,
                                       bool convertDialogShowing)
{
    AfterPaintResult r;
    // While the dialog shows, the result is left empty: no command changes and the preview is not
    // reset.
    if (convertDialogShowing)
        return r;
    CommandStates& s = r.commands;

    // These list-wide items depend only on whether the model holds any row.
    s.SetAll({Cmd::Clear1, Cmd::Clear2, Cmd::SelectAll1, Cmd::CheckAll1, Cmd::CheckAll2,
              Cmd::UncheckAll1, Cmd::UncheckAll2},
             !model.IsEmpty());

    if (selected.empty()) {
        r.resetPreview = true;
        s.SetAll({Cmd::SorbButton_play, Cmd::SorbButton_pause, Cmd::SorbButton_stop,
                  Cmd::SorbButton_shot, Cmd::bsSkinSlider2, Cmd::SOUND_VOL,
                  Cmd::SorbButton_remove, Cmd::Button_profile, Cmd::button_effect,
                  Cmd::button_clip, Cmd::Button_Crop, Cmd::Information1, Cmd::Remove2,
                  Cmd::casdf1, Cmd::Effects1, Cmd::Clip1, Cmd::Crop1},
                 false);
    } else {
        s.SetAll({Cmd::SorbButton_remove, Cmd::Button_profile, Cmd::button_effect,
                  Cmd::button_merge, Cmd::button_clip, Cmd::Button_Crop, Cmd::Remove2,
                  Cmd::Information1, Cmd::casdf1, Cmd::Effects1, Cmd::Merge1, Cmd::Clip1,
                  Cmd::Crop1},
                 true);
        // Only the task of the first selected row decides the video and merge items, even when
        // rows of several tasks are selected.
        const TaskRow* t = TopRow(selected.front());
        if (t) {
            // HasVideo is applied first and the merge test second, so a merge task never offers
            // clip, effect or crop, whatever its HasVideo.
            s.SetAll({Cmd::button_effect, Cmd::Effects1, Cmd::Crop1, Cmd::Button_Crop},
                     t->data.HasVideo);
            if (t->data.IsMerge) {
                s.SetAll({Cmd::button_clip, Cmd::button_effect, Cmd::Button_Crop, Cmd::Clip1,
                          Cmd::Effects1, Cmd::Crop1},
                         false);
            } else {
                s.SetAll({Cmd::button_clip, Cmd::Clip1}, true);
            }
        }
    }

    // Run is enabled when at least one checked top-level task is Ready; the loop stops at the
    // first such task.
    bool ready = false;
    for (int i = 0; i < model.TopLevelCount() && !ready; ++i) {
        const TaskRow* row = model.TopLevel(i);
        ready = row->IsChecked() && row->data.State == TRowState::Ready;
    }
    s.SetAll({Cmd::SorbButton_RUN, Cmd::StartConversion1}, ready);
    return r;
}
