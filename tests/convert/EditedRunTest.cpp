// A clipped and a cropped task, edited through the real clip and crop dialogs, converted by a
// real run: the outputs have the clip's length and the crop's size.
#include "RunFixture.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "editors/ui/Form_clip.h"
#include "editors/ui/Form_crop.h"
#include "support/Fixtures.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Runs `act` once the dialog has become active.
template <class Dialog>
int Drive(Dialog* dialog, const std::function<void(Dialog&)>& act, const std::function<void()>& open)
{
    // Counts every activation, even one where the dialog is no longer visible; the test expects
    // exactly 1, so the dialog must come forward once and `act` must close it on that first turn.
    int shown = 0;
    // The lambda holds references to this frame's locals, so the connection is cut before
    // returning and cannot fire into a dead frame.
    auto c = QObject::connect(dialog, &Dialog::activated, [&] {
        ++shown;
        if (dialog->isVisible())
            act(*dialog);
    });
    // A 30-second guard: if `act` never closes the dialog, rejecting it lets `open` return instead
    // of hanging; with the dialog as context, the timer is dropped if the dialog is destroyed.
    QTimer::singleShot(30000, dialog, [dialog] { dialog->reject(); });
    // The count returned is only final if `open` returns after the dialog has closed.
    open();
    QObject::disconnect(c);
    return shown;
}

TEST(EditedRun, ClippedAndCroppedTasksConvertToTheClipsLengthAndTheCropsSize)
{
    rtest::RunProgram p;
    ASSERT_TRUE(p.created);
    const std::string source = rtest::clip("edit-source.mkv", 2);

    TaskRow* clipped = p.addRow(source);
    Form1->Tree1->SelectOnly(clipped);
    EXPECT_EQ(Drive<TForm_clip>(
                  Form_clip,
                  [](TForm_clip& d) {
                      // End 1.4 s and start 0.4 s give a clip of 1.4 − 0.4 = 1.0 s, the 1,000,000
                      // that the check below expects.
                      d.Edit2->setText("0:0:1.4");
                      d.bsSkinButton2->click();
                      d.Edit1->setText("0:0:0.4");
                      d.bsSkinButton1->click();
                      d.Button_OK->click();
                  },
                  [] { Form1->button_clipClick(); }),
              1);
    ASSERT_TRUE(clipped->data.ClipOn);
    EXPECT_EQ(clipped->data.ClipEnd - clipped->data.ClipStart, 1'000'000);

    TaskRow* cropped = p.addRow(source);
    Form1->Tree1->SelectOnly(cropped);
    EXPECT_EQ(Drive<TForm_crop>(
                  Form_crop,
                  [](TForm_crop& d) {
                      d.PREVIEW_CHECK->setChecked(false);
                      // With the checks below, 136 − 16 = 120 wide and 100 − 20 = 80 high; the
                      // tolerance of 4 leaves room for the dialog's own rounding of the edges.
                      d.edit1->setValue(16);
                      d.edit2->setValue(136);
                      d.edit3->setValue(20);
                      d.edit4->setValue(100);
                      d.Button_OK->click();
                  },
                  [] { Form1->Button_CropClick(); }),
              1);
    ASSERT_TRUE(cropped->data.CropOn);
    const int cropW = cropped->data.CropRight - cropped->data.CropLeft;
    const int cropH = cropped->data.CropBottom - cropped->data.CropTop;
    EXPECT_NEAR(cropW, 120, 4);
    EXPECT_NEAR(cropH, 80, 4);
    // The output frame is the crop's size (even sizes for the encoder).
    cropped->data.Width = cropW & ~1;
    cropped->data.Height = cropH & ~1;

    ASSERT_TRUE(p.run());
    const auto outputs = p.outputs();
    ASSERT_EQ(outputs.size(), 2u);
    int seen = 0;
    for (const std::string& name : outputs) {
        const rtest::Probed out = rtest::probe(p.outputDir + "/" + name);
        ASSERT_TRUE(out.ok) << name;
        // The clipped task keeps the full source width of 160, while the cropped one is about 120
        // wide, so width tells the two outputs apart.
        if (out.width == 160) {
            // The clipped one: one second, within a frame.
            EXPECT_NEAR(out.duration, 1'000'000, 40'000) << name;
            ++seen;
        } else {
            EXPECT_EQ(out.width, cropW & ~1) << name;
            EXPECT_EQ(out.height, cropH & ~1) << name;
            // The cropped task has no clip, so it keeps the whole two-second source.
            EXPECT_NEAR(out.duration, 2'000'000, 80'000) << name;
            seen += 2;
        }
    }
    // The clipped output adds 1 and the cropped one adds 2, so only one of each gives 3; two
    // clipped give 2 and two cropped give 4.
    EXPECT_EQ(seen, 3);
}

}  // namespace
