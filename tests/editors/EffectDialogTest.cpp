// The effect dialog as a real widget on a generated clip: the levels and their edits, the band
// and the preview, the timer's playback, and what OK and Cancel leave in the task.

#include "EditorFixtures.h"
#include "support/Fixtures.h"
#include "support/WindowProgram.h"

#include "editors/EditorState.h"
#include "editors/ui/Form_effect.h"
#include "editors/ui/ImageView.h"
#include "effects/EffectState.h"
#include "tasks/TaskModel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr int kBrightness = 0, kMosaic = 1, kContrast = 2, kOldFilm = 8, kRed = 9, kBlue = 11;

void Send(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A left-button drag in three steps.
void Drag(QWidget* w, QPointF from, QPointF to)
{
    Send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Send(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    Send(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

class EffectDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(edtest::LoadMedia()); }

    void SetUp() override
    {
        clip = ztest::sharedClip("landscape.mp4");  // 160 x 120, 25 frames
        ASSERT_FALSE(clip.empty());
        row = model.AddChild(nullptr, edtest::FileTask(clip), true);
        CurrentTask = row;
        dialog = std::make_unique<TForm_effect>();
        // A still preview: frames come only from the ticks a test calls.
        dialog->PREVIEW_CHECK->setChecked(false);
    }

    void TearDown() override
    {
        dialog.reset();
        CurrentTask = nullptr;
    }

    // Activates the dialog as showing it does; true when it stays open.
    bool Activate()
    {
        dialog->setResult(-1);
        dialog->FormActivate();
        return dialog->DialogActive() && dialog->result() == -1;
    }

    QImage FrameImage() const { return TImageView::ImageOf(dialog->FrameBitmap()); }

    std::string clip;
    TaskModel model;
    TaskRow* row = nullptr;
    std::unique_ptr<TForm_effect> dialog;
};

TEST_F(EffectDialog, FormHasItsControlsAndTabsInOrder)
{
    EXPECT_EQ(dialog->size(), QSize(615, 375));
    EXPECT_EQ(dialog->windowTitle(), "Effect");
    EXPECT_EQ(dialog->Image32->geometry(), QRect(7, 8, 280, 209));
    EXPECT_EQ(dialog->Image->geometry(), QRect(327, 8, 280, 209));
    EXPECT_EQ(dialog->bsSkinPageControl1->geometry(), QRect(3, 254, 609, 75));
    EXPECT_EQ(dialog->Timer1->interval(), 50);
    EXPECT_FALSE(dialog->Timer1->isActive());
    EXPECT_TRUE(TForm_effect().PREVIEW_CHECK->isChecked());

    const QStringList tabs{"Brightness", "Contrast", "Saturation", "Mosaic", "Blur", "Sharpen",
                           "Emboss", "Noise", "Old Film", "Red", "Green", "Blue"};
    // Slider number of each tab, and its range.
    const int sliderOfTab[] = {1, 3, 4, 2, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::pair<int, int> range[] = {{-255, 255}, {-255, 255}, {-255, 255}, {0, 30},
                                         {0, 10},     {0, 10},     {0, 10},     {0, 255},
                                         {0, 30},     {-255, 255}, {-255, 255}, {-255, 255}};
    const char* editOfTab[] = {"Edit1", "Edit3", "Edit4", "Edit2", "Edit5", "edit6",
                               "edit7", "edit8", "edit9", "edit10", "edit11", "edit12"};
    ASSERT_EQ(dialog->bsSkinPageControl1->count(), 12);
    for (int t = 0; t < 12; ++t) {
        const int s = sliderOfTab[t] - 1;
        EXPECT_EQ(dialog->bsSkinPageControl1->tabText(t), tabs[t]);
        QWidget* page = dialog->bsSkinPageControl1->widget(t);
        EXPECT_EQ(dialog->Sliders[s]->parent(), page) << t;
        EXPECT_EQ(dialog->Sliders[s]->objectName(), QString("bsSkinSlider%1").arg(s + 1));
        EXPECT_EQ(dialog->Edits[s]->objectName(), editOfTab[t]);
        EXPECT_EQ(dialog->Labels[s]->text(), tabs[t] + QChar(0xFF1A));
        // The colon must be drawn as a glyph (by the label's font or a fallback), not a box.
        EXPECT_TRUE(QFontMetrics(dialog->Labels[s]->font()).inFontUcs4(0xFF1A)) << t;
        EXPECT_EQ(dialog->RestoreButtons[s]->text(), "Restore");
        EXPECT_EQ(dialog->Sliders[s]->minimum(), range[t].first) << t;
        EXPECT_EQ(dialog->Sliders[s]->maximum(), range[t].second) << t;
        auto* v = qobject_cast<const QIntValidator*>(dialog->Edits[s]->validator());
        ASSERT_TRUE(v);
        EXPECT_EQ(v->bottom(), -255);
        EXPECT_EQ(v->top(), 255);
    }
}

TEST_F(EffectDialog, SlidersAndEditsStayInStep)
{
    ASSERT_TRUE(Activate());
    // Typing moves the slider; the slider writes its value back without answering itself.
    dialog->Edits[kContrast]->setText("40");
    EXPECT_EQ(dialog->Sliders[kContrast]->value(), 40);
    EXPECT_EQ(dialog->Edits[kContrast]->text(), "40");
    dialog->Sliders[kMosaic]->setValue(12);
    EXPECT_EQ(dialog->Edits[kMosaic]->text(), "12");
    // The slider holds a typed value to its own range, and the edit then shows the slider's.
    dialog->Edits[kMosaic]->setText("99");
    EXPECT_EQ(dialog->Sliders[kMosaic]->value(), 30);
    EXPECT_EQ(dialog->Edits[kMosaic]->text(), "30");
    dialog->Edits[kBlue]->setText("-");
    EXPECT_EQ(dialog->Sliders[kBlue]->value(), 0);
    dialog->Edits[kBlue]->setText("-17");
    EXPECT_EQ(dialog->Sliders[kBlue]->value(), -17);
    EXPECT_FALSE(SyncGuard);
    // While the program writes into an edit, the edit leaves its slider alone.
    SyncGuard = true;
    dialog->Edits[kRed]->setText("9");
    SyncGuard = false;
    EXPECT_EQ(dialog->Sliders[kRed]->value(), 0);
    EXPECT_EQ(dialog->SliderLevels().Contrast, 40);
    EXPECT_EQ(dialog->SliderLevels().Mosaic, 30);
}

TEST_F(EffectDialog, DefaultAndRestoreSetLevelsToZero)
{
    ASSERT_TRUE(Activate());
    for (int s = 0; s < EffectLevelCount; ++s)
        dialog->Sliders[s]->setValue(s + 1);
    dialog->RestoreButtons[kContrast]->click();
    EXPECT_EQ(dialog->Sliders[kContrast]->value(), 0);
    EXPECT_EQ(dialog->Edits[kContrast]->text(), "0");
    EXPECT_EQ(dialog->Sliders[kMosaic]->value(), 2);
    dialog->bsSkinButton14->click();
    for (int s = 0; s < EffectLevelCount; ++s) {
        EXPECT_EQ(dialog->Sliders[s]->value(), 0) << s;
        EXPECT_EQ(dialog->Edits[s]->text(), "0") << s;
    }
}

TEST_F(EffectDialog, PreviewChangesTheRightViewOnlyInsideTheBand)
{
    ASSERT_TRUE(Activate());
    ASSERT_EQ(dialog->FrameBitmap().Width, 160);
    ASSERT_EQ(dialog->FrameBitmap().Height, 120);
    // Both views show the frame; the band covers the whole view of a task without a region.
    EXPECT_EQ(dialog->Image32->Picture(), FrameImage());
    EXPECT_EQ(dialog->Image->Picture(), FrameImage());
    EXPECT_EQ(dialog->Image32->Band(), QRectF(0, 0, 280, 209));

    // Drag the top-left corner in and the bottom-right corner back.
    Drag(dialog->Image32, {1, 1}, {101, 51});
    Drag(dialog->Image32, {278, 207}, {198, 148});
    ASSERT_EQ(dialog->Image32->Band(), QRectF(QPointF(100, 50), QPointF(200, 150)));
    // 160 x 120 shown as 279 x 209 at the view's origin (see the arithmetic tests).
    EXPECT_EQ(dialog->Region(), (TIntRect{57, 29, 115, 86}));

    dialog->Sliders[kBrightness]->setValue(255);
    const QImage frame = FrameImage();
    const QImage right = dialog->Image->Picture();
    ASSERT_EQ(right.size(), QSize(160, 120));
    int inside = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            const bool in = x >= 57 && x < 115 && y >= 29 && y < 86;
            if (in) {
                ASSERT_EQ(right.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
                ++inside;
            } else {
                ASSERT_EQ(right.pixel(x, y), frame.pixel(x, y)) << x << "," << y;
            }
        }
    EXPECT_EQ(inside, 58 * 57);
    // The left view keeps the unprocessed frame.
    EXPECT_EQ(dialog->Image32->Picture(), frame);

    // "Restore" puts the band over the whole view: the whole frame turns white.
    dialog->bsSkinButton6->click();
    EXPECT_EQ(dialog->Region(), (TIntRect{0, 0, 160, 120}));
    QImage white(160, 120, QImage::Format_RGB888);
    white.fill(Qt::white);
    EXPECT_EQ(dialog->Image->Picture(), white);
}

TEST_F(EffectDialog, OldFilmSliderRecreatesTheLinesOverTheBandWidth)
{
    ASSERT_TRUE(Activate());
    Drag(dialog->Image32, {1, 100}, {180, 100});  // band 179 .. 280: 101 view pixels wide
    ASSERT_DOUBLE_EQ(dialog->Image32->Band().width(), 101.0);
    for (const auto& [level, lines] : {std::pair{12, 3}, {30, 7}, {0, 1}, {4, 1}}) {
        dialog->Sliders[kOldFilm]->setValue(level);
        ASSERT_EQ(dialog->Effects().Lines.size(), static_cast<size_t>(lines)) << level;
        for (const auto& line : dialog->Effects().Lines) {
            // Placed within the band's width; a preview may have moved it by one step since.
            EXPECT_GE(line->X, -1.0);
            EXPECT_LT(line->X, 102.0);
        }
    }
}

TEST_F(EffectDialog, TimerPlaysEverySecondFrameAndStartsAgainAtTheEnd)
{
    ASSERT_TRUE(Activate());
    dialog->Sliders[kContrast]->setValue(-255);  // the right view shows the picture inverted
    std::string pattern;
    TEffectState state;
    for (int tick = 0; tick < 16; ++tick) {
        const QImage before = dialog->Image32->Picture();
        dialog->Timer1Timer();
        pattern += dialog->Image32->Picture() == before ? '-' : '+';
        // Whatever a tick did, the right view is the left one processed.
        ASSERT_EQ(dialog->Image->Picture(),
                  TImageView::ImageOf(PreviewPicture(dialog->FrameBitmap(), {0, 0, 160, 120},
                                                     dialog->SliderLevels(), state)));
    }
    // 25 frames: activation read 1 and 2, ticks show 3, 5, ... 23; the tick that meets the end
    // rewinds and shows nothing new; the next one shows frame 3 again.
    EXPECT_EQ(pattern, "+++++++++++-++++") << pattern;
}

TEST_F(EffectDialog, PreviewBoxRunsTheTimer)
{
    dialog->PREVIEW_CHECK->setChecked(true);
    ASSERT_TRUE(Activate());
    EXPECT_TRUE(dialog->Timer1->isActive());
    dialog->PREVIEW_CHECK->setChecked(false);
    EXPECT_FALSE(dialog->Timer1->isActive());
    dialog->PREVIEW_CHECK->setChecked(true);
    EXPECT_TRUE(dialog->Timer1->isActive());
    dialog->button_cancel->click();
    EXPECT_FALSE(dialog->Timer1->isActive());
}

TEST_F(EffectDialog, OkWritesTheTask)
{
    ASSERT_TRUE(Activate());
    Drag(dialog->Image32, {1, 1}, {101, 51});
    Drag(dialog->Image32, {278, 207}, {198, 148});
    dialog->Sliders[kBrightness]->setValue(-20);
    dialog->Sliders[kMosaic]->setValue(3);
    dialog->Sliders[kBlue]->setValue(90);
    dialog->Button_OK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    const TTree& t = row->data;
    EXPECT_EQ(t.Brightness, -20);
    EXPECT_EQ(t.Mosaic, 3);
    EXPECT_EQ(t.Blue, 90);
    EXPECT_EQ(t.Contrast, 0);
    EXPECT_EQ((TIntRect{t.EffectLeft, t.EffectTop, t.EffectRight, t.EffectBottom}),
              (TIntRect{57, 29, 115, 86}));
    EXPECT_EQ((TIntRect{t.EffectBandLeft, t.EffectBandTop, t.EffectBandRight, t.EffectBandBottom}),
              (TIntRect{100, 50, 200, 150}));
    EXPECT_DOUBLE_EQ(t.EffectScaleX, 160.0 / 279);
    EXPECT_DOUBLE_EQ(t.EffectScaleY, 120.0 / 209);
    EXPECT_FALSE(t.EffectWholeFrame);
    // The "Effect" row and EffectOn are the opener's part.
    EXPECT_FALSE(t.EffectOn);

    // Opening again brings the band and the levels back.
    ASSERT_TRUE(Activate());
    EXPECT_EQ(dialog->Image32->Band(), QRectF(QPointF(100, 50), QPointF(200, 150)));
    EXPECT_EQ(dialog->Sliders[kBrightness]->value(), -20);
    EXPECT_EQ(dialog->Edits[kBrightness]->text(), "-20");
    EXPECT_EQ(dialog->Edits[kMosaic]->text(), "3");
    EXPECT_EQ(dialog->Sliders[kBlue]->value(), 90);
    EXPECT_EQ(dialog->Sliders[kContrast]->value(), 0);

    // The whole view again: the region is the whole frame.
    dialog->bsSkinButton6->click();
    dialog->Button_OK->click();
    EXPECT_TRUE(row->data.EffectWholeFrame);
    EXPECT_EQ((TIntRect{t.EffectLeft, t.EffectTop, t.EffectRight, t.EffectBottom}),
              (TIntRect{0, 0, 160, 120}));
}

TEST_F(EffectDialog, OkWithoutAPreviewSinceTheBandMovedWritesTheBandsRegion)
{
    dialog->PREVIEW_CHECK->setChecked(true);  // with the timer running a drag does not preview
    ASSERT_TRUE(Activate());
    Drag(dialog->Image32, {1, 1}, {101, 51});
    Drag(dialog->Image32, {278, 207}, {198, 148});
    dialog->Button_OK->click();
    EXPECT_EQ((TIntRect{row->data.EffectLeft, row->data.EffectTop, row->data.EffectRight,
                        row->data.EffectBottom}),
              (TIntRect{57, 29, 115, 86}));
    EXPECT_FALSE(row->data.EffectWholeFrame);
}

TEST_F(EffectDialog, CancelLeavesTheTaskAsItWas)
{
    row->data.Brightness = 7;
    row->data.EffectLeft = 1, row->data.EffectTop = 2, row->data.EffectRight = 50, row->data.EffectBottom = 40;
    row->data.EffectBandLeft = 3, row->data.EffectBandTop = 4, row->data.EffectBandRight = 90,
    row->data.EffectBandBottom = 70;
    row->data.EffectWholeFrame = false;
    row->data.EffectOn = true;
    const auto before = edtest::EffectParts(row->data);

    ASSERT_TRUE(Activate());
    dialog->bsSkinButton6->click();  // a whole-frame preview
    dialog->Sliders[kContrast]->setValue(50);
    EXPECT_TRUE(dialog->EditedTask().EffectWholeFrame);
    dialog->button_cancel->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(edtest::EffectParts(row->data), before);
}

TEST_F(EffectDialog, SourceWithoutVideoClosesWithCancel)
{
    ztest::ClipSpec sound;
    sound.video = false;
    const std::string wav = ztest::sharedClip("sound.wav", sound);
    ASSERT_FALSE(wav.empty());
    TaskRow* audio = model.AddChild(nullptr, edtest::FileTask(wav), true);
    const auto before = edtest::EffectParts(audio->data);
    CurrentTask = audio;
    EXPECT_FALSE(Activate());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(edtest::EffectParts(audio->data), before);

    // A file that is no media at all.
    const std::string junk = ztest::sharedClip("landscape.mp4") + ".junk";
    ztest::writeFile(junk, "not a video");
    CurrentTask = model.AddChild(nullptr, edtest::FileTask(junk), true);
    EXPECT_FALSE(Activate());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(EffectDialog, MergeRowShowsItsFirstMember)
{
    ztest::ClipSpec small;
    small.width = 96;
    small.height = 72;
    small.audio = false;
    const std::string first = ztest::sharedClip("small.mp4", small);
    ASSERT_FALSE(first.empty());
    TTree merge;
    merge.IsMerge = true;
    merge.HasVideo = true;
    merge.FilePath = merge.FileName = merge.OutputName = "Merged Item 1";
    TaskRow* group = model.AddChild(nullptr, merge, true);
    model.AddChild(group, edtest::FileTask(first), false);
    model.AddChild(group, edtest::FileTask(clip), false);
    CurrentTask = group;
    ASSERT_TRUE(Activate());
    EXPECT_EQ(dialog->FrameBitmap().Width, 96);
    EXPECT_EQ(dialog->FrameBitmap().Height, 72);
    // 96 x 72 scaled to the full height: 96 * 209 / 72 = 278.67.
    EXPECT_DOUBLE_EQ(dialog->Scale().X, 96.0 / 279);
}

}  // namespace
