#pragma once

#include "controls/ui/MessageBox.h"
#include "support/WindowProgram.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TaskRow;
class TForm_Merge;

namespace rtest {

// The boxes of a run, as the user reads them.
inline const QString kTaskFailed =
    "Current file can not be conversion! Please modify its profile settings.\r"
    "Tip: If your video does not contain sound, so the video can not be conversion.";
inline const QString kStopQuestion =
    "Are you sure to stop converting?\rUnfinished-conversion file in some formats cannot be "
    "played properly.";

// Turns the file at `path` to junk as the progress dialog shows, that is once the start command
// has added its job and before the job runs: a file damaged between the two. Made after the
// program's windows, and gone before them.
class SpoilWhenShown : public QObject {
public:
    explicit SpoilWhenShown(std::string path);
    ~SpoilWhenShown() override;
    SpoilWhenShown(const SpoilWhenShown&) = delete;
    SpoilWhenShown& operator=(const SpoilWhenShown&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string path_;
};

// Tiny generated clips (160x120, one second, test pattern and tone), made once per test program.
std::string clip(const std::string& name);

// Records every message box; questions are answered with `answer` (or by `onQuestion`).
struct Messages {
    struct Box {
        SkinMessage::Kind kind;
        QString text;
    };
    std::vector<Box> boxes;
    bool answer = true;
    std::function<bool(const QString&)> onQuestion;
    SkinMessage::Hook previous;
    Messages();
    ~Messages();
    int count(const QString& text) const;
};

// The program's windows in a temporary program folder (ztest::WindowProgram) with a small
// old-film texture in data/ (unless left out), the "Merge" folder and an output folder.
class RunProgram {
public:
    explicit RunProgram(bool withTexture = true);

private:
    ztest::WindowProgram program_;

public:
    bool created = false;
    std::string dir;        // program folder, ends with '/'
    std::string outputDir;  // shown in the "Output:" box, no trailing '/'
    Messages messages;

    // A file row for `path` as adding files makes it, with the named profile of format.dat
    // applied and the frame size held small (160x120) so that runs stay quick.
    TaskRow* addRow(const std::string& path, const std::string& profile = "MP4 Video (MPEG-4)");
    // Files in the output folder, by name.
    std::vector<std::string> outputs() const;

    // Presses Start and drives the run: `step` is called from the event loop every few
    // milliseconds while the progress dialog is up (return true once it has done its part);
    // by default "Finish" is pressed as soon as it shows. Returns whether the dialog was shown.
    bool run(std::function<bool()> step = {});
};

// A merge row of `members` (its member rows as the merge dialog makes them) with the named profile
// at 160x120, checked and "Ready".
TaskRow* addMergeRow(const std::string& name, const std::vector<std::string>& members,
                     const std::string& profile = "MP4 Video (MPEG-4)");

// The index of the profile named `name` in the main window's profile table, -1 if none.
int32_t profileNamed(const std::string& name);

// Runs the main window's Merge command; `act` works the dialog while it is up, then OK (or
// Cancel) closes it.
void mergeCommand(const std::function<void(TForm_Merge&)>& act, bool ok = true);

// Opens a file with the media probe: duration (microseconds) and picture size, or false.
struct Probed {
    bool ok = false;
    int64_t duration = 0;
    int width = 0, height = 0;
    bool audio = false;
};
Probed probe(const std::string& path);

// The mean of the colour bytes of a file's first picture (0 black .. 255 white), -1 if none.
double firstPictureLevel(const std::string& path);

}  // namespace rtest
