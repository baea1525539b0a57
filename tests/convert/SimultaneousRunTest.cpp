// Runs that convert several files at once, as a user starts them from the main window: the
// progress dialog follows every running job, the time left follows the work done, the preview
// shows one job at a time, and stops and failures behave as they do one at a time.

#include "RunFixture.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "convert/ConversionRun.h"
#include "convert/RunProgress.h"
#include "convert/ui/Form_Convert.h"
#include "media/FFmpegVCL.h"
#include "support/Fixtures.h"
#include "tasks/TaskModel.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;
using rtest::RunProgram;

namespace {

// "hh:mm:ss" as seconds; -1 for anything else ("??:??:??").
int64_t secondsOf(const QString& text)
{
    const QStringList parts = text.split(':');
    bool ok[3] = {false, false, false};
    if (parts.size() != 3)
        return -1;
    const int64_t h = parts[0].toLongLong(&ok[0]), m = parts[1].toLongLong(&ok[1]), s = parts[2].toLongLong(&ok[2]);
    return ok[0] && ok[1] && ok[2] ? h * 3600 + m * 60 + s : -1;
}

TFastDIB whitePicture(int width, int height)
{
    TFastDIB dib;
    dib.SetSize(width, height);
    std::fill(dib.Bits.begin(), dib.Bits.end(), uint8_t(255));
    return dib;
}

}  // namespace

// Twelve equal files: the time left is what the work done so far says of the rest. A machine
// that converts at an even pace (the clock is set from the work done, so no real time counts)
// sees it fall steadily, never rise while a task goes on.
TEST(SimultaneousRun, TimeLeftFollowsTheWorkDoneNotTheWholeTotalPercent)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    for (int i = 0; i < 12; ++i)
        p.addRow(rtest::clip("source.mp4"));
    TForm_Convert* d = Form_Convert;
    constexpr double kWholeRun = 120e6;  // microseconds the even machine takes for the batch
    struct Seen {
        double work;
        QString left;
    };
    std::vector<Seen> seen;
    // After the window's own listener has put the total on the gauge.
    const auto c = QObject::connect(Form1->Run.get(), &ConversionRun::totalPercent, d, [&] {
        if (d->Main_Gauge->value() >= d->Main_Gauge->maximum())
            return;  // the last time left stays at the end
        const double work = Form1->Run->WorkDone();
        d->ElapsedTime = std::llround(work * kWholeRun) - 1000000;  // the tick adds its second
        d->Timer1Timer();
        seen.push_back({work, d->Label7->text()});
    });
    ASSERT_TRUE(p.run());
    QObject::disconnect(c);
    ASSERT_GE(seen.size(), 12u);
    int64_t before = INT64_MAX;
    for (const Seen& s : seen) {
        SCOPED_TRACE("work done " + std::to_string(s.work) + ", shown " + s.left.toStdString());
        if (s.work <= 0) {
            EXPECT_EQ(s.left, "??:??:??");
            continue;
        }
        const int64_t left = secondsOf(s.left);
        // The text holds whole seconds, cut short.
        EXPECT_NEAR(static_cast<double>(left), (1 - s.work) * kWholeRun / 1e6, 1.001);
        EXPECT_LE(left, before);
        before = left;
    }
}

// Pictures of a job that started later are not drawn over what is left of an earlier job's.
TEST(SimultaneousRun, ThePreviewNeverMixesPicturesOfTwoJobs)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    const QImage& shown = Form_Convert->Image_preview->Picture();
    Form1->FFVCL->Tag = 1;
    TPreviewInfo info;
    info.TaskIndex = 0;
    info.Bitmap = whitePicture(1280, 720);  // fills the width: rows 27 to 182
    Form1->FFVCL->OnPreviewBitmap(Form1->FFVCL.get(), info);
    EXPECT_EQ(shown.pixel(10, 100), qRgb(255, 255, 255));
    // Another job's picture, fitted to the height (columns 60 to 217): the band beside it is
    // black, not the earlier job's picture.
    info.TaskIndex = 1;
    info.Bitmap = whitePicture(480, 640);
    Form1->FFVCL->OnPreviewBitmap(Form1->FFVCL.get(), info);
    EXPECT_EQ(shown.pixel(10, 100), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(139, 100), qRgb(255, 255, 255));
    // The same job's next picture keeps the area as it is.
    Form1->FFVCL->OnPreviewBitmap(Form1->FFVCL.get(), info);
    EXPECT_EQ(shown.pixel(10, 100), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(139, 100), qRgb(255, 255, 255));
    Form1->FFVCL->Tag = 0;
}
