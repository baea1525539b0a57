#pragma once

#include "tasks/TaskModel.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the task list's edit rows say and which commands its rows enable, as plain functions that
// the main window calls and a test reaches without a window. (What each cell of a row shows is
// the model's own: tasks/TaskModel.h.)

// --- Times ---

// Microseconds as "%.2d:%.2d:%.2d.%.3d" (hours, minutes, seconds, milliseconds), truncated;
// the hours are not limited.
std::string FormatTime(int64_t microseconds);

// --- Edit rows ---

enum class EditKind { Effect, Clip, Crop };
const char* EditKindName(EditKind kind);

// The parameter lines shown under an edit row of a task.
std::vector<std::string> EffectParameterLines(const TTree& task);
std::vector<std::string> ClipParameterLines(const TTree& task);
std::vector<std::string> CropParameterLines(const TTree& task);
std::vector<std::string> ParameterLines(EditKind kind, const TTree& task);

// The edit row of `kind` under `parent`, or null.
TaskRow* FindEditRow(const TaskRow* parent, EditKind kind);
// A parent has at most one edit row of each kind: removes the existing one (with its parameter
// rows) and appends a new, checked edit row as the parent's last child, with one parameter row
// per line of the parent's record. Returns the new edit row (the caller selects and expands it).
TaskRow* ReplaceEditRow(TaskModel& model, TaskRow* parent, EditKind kind);

// --- Handlers ---

// The user toggled the check box of `row`: an edit row switches its edit flag on the task.
void Tree1Checked(TaskRow& row);

// Whether the focus may move to `to` (null: none): rows of level 2 or deeper are refused.
bool Tree1FocusChanging(const TaskRow* from, const TaskRow* to);

// The file a selection change previews: a merge row previews its first member; a row under a
// merge row previews its own file (empty for an edit row); any other row previews its task.
std::string PreviewFileFor(const TaskRow* row);

// The `length` characters that start 10 characters after the first "Duration:" of a probe's
// information text, cut at a line break; empty when there is none.
std::string DurationFromInfo(const std::string& infoText, size_t length);

// --- Enabling of commands ---

// Every command whose enabled state the task list decides, by the designer name of its control.
enum class Cmd {
    // Buttons and player controls of the main window.
    SorbButton_remove, Button_profile, button_clip, button_merge, button_effect, Button_Crop,
    SorbButton_RUN, Button_set, SorbButton_play, SorbButton_pause, SorbButton_stop,
    SorbButton_shot, bsSkinSlider2, SOUND_VOL,
    // Main menu items.
    Remove2, Clear1, SelectAll1, CheckAll1, UncheckAll1, Information1, casdf1, Effects1, Merge1,
    Clip1, Crop1, StartConversion1, ProfileSettings1,
    // Context menu items.
    ChangeProfile1, Effect1, AddClip1, AddCrop1, Remove1, Clear2, CheckAll2, UncheckAll2, INFO1,
    Count
};
const char* CmdName(Cmd cmd);

// The commands a handler enables (true) or disables (false); the others keep their state.
class CommandStates {
public:
    void Set(Cmd cmd, bool enabled) { states_[static_cast<size_t>(cmd)] = enabled; }
    void SetAll(std::initializer_list<Cmd> cmds, bool enabled)
    {
        for (Cmd c : cmds)
            Set(c, enabled);
    }
    std::optional<bool> Get(Cmd cmd) const { return states_[static_cast<size_t>(cmd)]; }
    bool Empty() const;

private:
    std::array<std::optional<bool>, static_cast<size_t>(Cmd::Count)> states_{};
};

// Click on the list, from the number of selected rows.
CommandStates Tree1ClickStates(size_t selectedCount);

// The context menu for the row under the mouse (null: none) and whether that row is selected.
CommandStates Tree1PopupStates(const TaskRow* row, bool rowSelected);

struct AfterPaintResult {
    CommandStates commands;
    // Nothing is selected: stop the preview player without waiting, forget the preview file,
    // put the position slider to 0 and the played-part bar to width 1.
    bool resetPreview = false;
};
// The enabling after each repaint of the list. `selected` are the selected rows in list order.
// Nothing changes while the progress dialog is showing.
AfterPaintResult Tree1AfterPaintStates(const TaskModel& model,
                                       const std::vector<const TaskRow*>& selected,
                                       bool convertDialogShowing);
