/*
 * Shared helpers for the conversion tests. They fetch shared clips and record message boxes with
 * set answers. They can overwrite a file with 5000 bytes when the progress dialog first shows.
 * They make a program folder with data, Merge and Output subfolders and add task rows and merge
 * rows with a chosen profile at 160x120. They drive a real run or the merge dialog from a timer,
 * and probe the outputs. A RunProgram must exist before the other helpers are used, since they
 * work on its Form1, Form_Convert and Form_Merge.
 */
#include "RunFixture.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "convert/ui/Form_Convert.h"
#include "convert/MergeGroups.h"
#include "convert/ui/Form_Merge.h"
#include "media/AVProbe.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileStore.h"
#include "support/Fixtures.h"
#include "tasks/RecordFromProbe.h"
#include "tasks/TaskModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace rtest {

std::string clip(const std::string& name)
{
    return ztest::sharedClip(name);
}

std::string clip(const std::string& name, double seconds)
{
    ztest::ClipSpec shape;
    shape.seconds = seconds;
    return ztest::sharedClip(name, shape);
}

Messages::Messages()
{
    // The hook records every box, questions included. A question goes to onQuestion when one is
    // set; any other box, or a question with no onQuestion, gets answer.
    previous = SkinMessage::setHook([this](SkinMessage::Kind kind, const QString& text) {
        boxes.push_back({kind, text});
        if (kind == SkinMessage::Kind::Question && onQuestion)
            return onQuestion(text);
        return answer;
    });
}

Messages::~Messages()
{
    // The hook that was there before is put back, so Messages objects must end in the reverse
    // order of their creation.
    SkinMessage::setHook(previous);
}

int Messages::count(const QString& text) const
{
    int n = 0;
    for (const Box& b : boxes)
        n += b.text == text ? 1 : 0;
    return n;
}

SpoilWhenShown::SpoilWhenShown(std::string path) : path_(std::move(path))
{
    Form_Convert->installEventFilter(this);
}

SpoilWhenShown::~SpoilWhenShown()
{
    if (Form_Convert)
        Form_Convert->removeEventFilter(this);
}

bool SpoilWhenShown::eventFilter(QObject* /*watched*/, QEvent* event)
{
    // The file is written on the first Show only; clearing path_ makes later shows do nothing.
    if (event->type() == QEvent::Show && !path_.empty()) {
        ztest::writeFile(path_, std::string(5000, 'x'));
        path_.clear();
    }
    // Returning false lets the Show event go on to the dialog.
    return false;
}

RunProgram::RunProgram(bool withTexture, const std::function<void(const std::string& dir)>& prepare)
    : program_([withTexture, &prepare](const std::string& folder) {
          fs::create_directory(folder + "data");
          fs::create_directory(folder + "Merge");
          fs::create_directory(folder + "Output");
          // The texture clip is copied in under the data folder as oldfilm.dat.
          if (withTexture)
              fs::copy_file(clip("texture.mp4"), folder + "data/oldfilm.dat");
          if (prepare)
              prepare(folder);
      })
{
    dir = program_.Dir();
    outputDir = dir + "Output";
    created = program_.created;
    if (created)
        Form1->video_name1->setText(QString::fromStdString(outputDir));
}

TaskRow* RunProgram::addRow(const std::string& path, const std::string& profile)
{
    TAVProbe p;
    // The row's record is built from a probe of the file and takes the next task ID.
    TTree t = RecordFromProbe(p, path, Form1->NextTaskID++).record;
    const auto& formats = Form1->Profiles->Formats;
    for (int32_t i = 0; i < static_cast<int32_t>(formats.size()); ++i) {
        if (formats[static_cast<size_t>(i)].Name == profile) {
            EXPECT_TRUE(OutputSettings::ApplyProfileToTask(t, i, formats[static_cast<size_t>(i)]));
            // The profile's frame size is replaced by 160x120 to keep outputs small. This happens
            // only when the profile is found; if it is not, the check below fails but the row is
            // still added.
            t.Width = 160;
            t.Height = 120;
            break;
        }
    }
    EXPECT_EQ(t.ProfileName, profile);
    return Form1->Tasks()->AddChild(nullptr, t, true);
}

std::vector<std::string> RunProgram::outputs() const
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(outputDir))
        names.push_back(e.path().filename().string());
    // Names are sorted so that comparisons do not depend on the order of the directory listing.
    std::sort(names.begin(), names.end());
    return names;
}

// SorbButton_RUNClick shows the dialog modally and returns only when it closes. The 5 ms timer
// therefore fires inside the dialog's event loop, and each tick acts only while the dialog is
// modal.
bool RunProgram::run(std::function<bool()> step)
{
    bool shown = false;
    bool done = false;
    QElapsedTimer guard;
    guard.start();
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!Form_Convert->InModalShow())
            return;
        shown = true;
        if (!done && step)
            done = step();
        // Once step reports done, or when no step is given, a run that reached "Finish" is closed
        // by clicking the button.
        if ((done || !step) && Form_Convert->Button_SP->text() == "Finish")
            Form_Convert->Button_SP->click();
        // A run that never ends fails the test instead of hanging it.
        if (guard.elapsed() > 120000) {
            ADD_FAILURE() << "the run did not end";
            Form_Convert->Button_SP->setText("Finish");
            Form_Convert->Button_SP->click();
        }
    });
    driver.start();
    Form1->SorbButton_RUNClick();
    driver.stop();
    // shown tells whether the dialog was ever seen modal.
    return shown;
}

namespace {

// A member row's record for `path` (what the merge dialog makes), also for a file that cannot
// be read.
TTree memberRecord(const std::string& path)
{
    TTree t;
    t.FilePath = t.OutputName = path;
    t.FileName = fs::path(path).filename().string();
    t.ID = Form1->NextTaskID++;
    // The fields are set as the merge dialog sets them. For a file that cannot be read, the probe
    // fills zeros, so the member has no duration, no video and no audio.
    t.ProfileName = t.EstimatedSize = "---";
    t.State = TRowState::NoProfile;
    t.ProfileIndex = t.Volume = -1;
    const rtest::Probed p = rtest::probe(path);
    t.Duration = p.duration;
    t.HasVideo = p.width > 0;
    t.HasAudio = p.audio;
    t.SourceWidth = p.width;
    t.SourceHeight = p.height;
    return t;
}

}  // namespace

// A merge row of `members` with the named profile at 160x120, checked and "Ready".
TaskRow* addMergeRow(const std::string& name, const std::vector<std::string>& members,
                     const std::string& profile)
{
    TTree row = NewMergeRecord(name, Form1->NextTaskID++);
    std::vector<TTree> records;
    for (const std::string& m : members)
        records.push_back(memberRecord(m));
    // The pointers point into records, which is not changed again while SumMergeMembers reads
    // them.
    std::vector<const TTree*> ptrs;
    for (const TTree& r : records)
        ptrs.push_back(&r);
    SumMergeMembers(row, ptrs);
    const auto& formats = Form1->Profiles->Formats;
    for (int32_t i = 0; i < static_cast<int32_t>(formats.size()); ++i)
        if (formats[static_cast<size_t>(i)].Name == profile)
            OutputSettings::ApplyProfileToTask(row, i, formats[static_cast<size_t>(i)]);
    EXPECT_EQ(row.ProfileName, profile);
    row.Width = 160;
    row.Height = 120;
    // The merge row is added first, then each member record is added beneath it.
    TaskRow* merged = Form1->Tasks()->AddChild(nullptr, row, true);
    for (const TTree& r : records)
        Form1->Tasks()->AddChild(merged, r, false);
    return merged;
}

int32_t profileNamed(const std::string& name)
{
    const auto& formats = Form1->Profiles->Formats;
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i].Name == name)
            return static_cast<int32_t>(i);
    return -1;
}

void mergeCommand(const std::function<void(TForm_Merge&)>& act, bool ok)
{
    bool acted = false;
    // The zero-delay callback is queued before the merge dialog opens, so it runs inside that
    // dialog's loop. It handles pending events first, then acts, then presses OK or Cancel.
    QTimer::singleShot(0, [&] {
        QCoreApplication::processEvents();
        act(*Form_Merge);
        acted = true;
        (ok ? Form_Merge->Button_OK : Form_Merge->button_cancel)->click();
    });
    Form1->button_mergeClick();
    // This fails if the callback has not run by the time the merge dialog has closed.
    EXPECT_TRUE(acted);
}

Probed probe(const std::string& path)
{
    Probed r;
    TAVProbe p;
    // An unopenable file gives ok false with every field zero; width and height also stay 0 when
    // there is no video stream.
    if (!p.OpenMedia(path))
        return r;
    TFileStreamInfo file;
    TVideoStreamInfo video;
    p.GetFileInfo(file);
    r.ok = true;
    r.duration = file.Duration;
    if (p.GetVideoInfo(video)) {
        r.width = video.Width;
        r.height = video.Height;
    }
    r.audio = p.AudioStreamCount() > 0;
    return r;
}

}  // namespace rtest

namespace rtest {

double firstPictureLevel(const std::string& path)
{
    TAVProbe p;
    TFastDIB picture;
    // Returns -1 when the file cannot be opened, no frame decodes, the copy fails or the picture
    // has no rows.
    if (!p.OpenMedia(path) || !p.DecodeNextFrame() || !p.CopyFrameTo(picture) || picture.Height <= 0)
        return -1;
    double sum = 0;
    for (int r = 0; r < picture.Height; ++r) {
        // Each row is read through Row(r), so only Width * BytesPerPixel bytes per row are summed.
        // The result is the mean byte, 0 for an all-black picture and 255 for an all-white one.
        const uint8_t* row = picture.Row(r);
        for (int i = 0; i < picture.Width * picture.BytesPerPixel; ++i)
            sum += row[i];
    }
    return sum / (static_cast<double>(picture.Width) * picture.Height * picture.BytesPerPixel);
}

}  // namespace rtest
