// The crop dialog through the main window's "Crop" button: typed edges and their 20-pixel rule,
// the band, "Default", OK and the "Crop" rows, reopening, and what it refuses.
#include "support/WindowProgram.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "editors/CropEdit.h"
#include "editors/EditorState.h"
#include "editors/ui/Form_crop.h"
#include "editors/ui/ImageView.h"
#include "EditorFixtures.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct CropDriver : edtest::DialogDriver<TForm_crop> {
    explicit CropDriver(std::function<void(TForm_crop&)> act) : DialogDriver(Form_crop, std::move(act)) {}
};

using edtest::ChildTexts;

class CropDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ztest::ClipSpec shape;
        shape.width = 640;
        shape.height = 480;
        shape.seconds = 0.4;
        shape.audio = false;
        clip = ztest::sharedClip("vga.mkv", shape);
    }
    void TearDown() override { CurrentTask = nullptr; }
    TaskRow* AddTask(const std::string& path)
    {
        TaskRow* row = Form1->Tasks()->AddChild(nullptr, edtest::FileTask(path), true);
        Form1->Tree1->SelectOnly(row);
        return row;
    }
    static TIntRect Edits(TForm_crop& d)
    {
        return {d.edit1->value(), d.edit3->value(), d.edit2->value(), d.edit4->value()};
    }
    std::string clip;
};

TEST_F(CropDialog, TypedEdgesOkAndReopening)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TaskRow* task = AddTask(clip);
    QRectF bandAtOk;
    {
    CropDriver driver([&](TForm_crop& d) {
        // The whole picture at first; the maxima are the frame's size.
        EXPECT_EQ(Edits(d), (TIntRect{0, 0, 640, 480}));
        EXPECT_EQ(d.edit2->maximum(), 640);
        EXPECT_EQ(d.edit4->maximum(), 480);
        EXPECT_GT(d.Scale().X, 1.0) << "a source larger than the view";
        d.PREVIEW_CHECK->setChecked(false);
        EXPECT_FALSE(d.Timer1->isActive());

        // Left 630 with the right edge at 640 becomes 620; the band follows the typed edge.
        d.edit1->setValue(630);
        EXPECT_NEAR(d.Image32->Band().left(), 620 / d.Scale().X + d.Image32->PictureRect().Left, 1e-9);
        EXPECT_NEAR(d.edit1->value(), 620, 1) << "whole frame pixels of the band";
        // Right 5 with the left edge at 0 becomes 20.
        d.edit1->setValue(0);
        d.edit2->setValue(5);
        EXPECT_NEAR(d.edit2->value(), 20, 1);
        d.edit4->setValue(900);
        EXPECT_NEAR(d.edit4->value(), 480, 1) << "held to the frame";

        d.edit2->setValue(630);
        d.edit1->setValue(10);
        d.edit3->setValue(20);
        d.edit4->setValue(460);
        const TIntRect r = Edits(d);
        EXPECT_NEAR(r.Left, 10, 2);
        EXPECT_NEAR(r.Right, 630, 2);
        EXPECT_EQ(d.edit_x->value(), r.Width());
        EXPECT_EQ(d.edit_y->value(), r.Height());
        bandAtOk = d.Image32->Band();
        d.Button_OK->click();
    });
    Form1->Button_CropClick();
    ASSERT_EQ(driver.shown, 1);
    }
    ASSERT_TRUE(task->data.CropOn);
    const TTree& t = task->data;
    EXPECT_NEAR(t.CropLeft, 10, 2);
    EXPECT_NEAR(t.CropBottom, 460, 2);
    EXPECT_EQ(t.CropBandLeft, RoundRect(bandAtOk).Left);
    EXPECT_GT(t.CropScaleX, 2.0);
    ASSERT_EQ(ChildTexts(task), std::vector<std::string>{"Crop"});
    EXPECT_EQ(ChildTexts(task->Child(0)),
              (std::vector<std::string>{
                  "Left = " + std::to_string(t.CropLeft), "Right   = " + std::to_string(t.CropRight),
                  "Top = " + std::to_string(t.CropTop), "Bottom = " + std::to_string(t.CropBottom),
                  "Cropped area size = " + std::to_string(t.CropRight - t.CropLeft) + " X " +
                      std::to_string(t.CropBottom - t.CropTop)}));

    // Reopened: the band comes back where it was; "Default" with the preview off moves the band
    // only; Cancel writes nothing.
    const TTree before = task->data;
    CropDriver again([&](TForm_crop& d) {
        EXPECT_EQ(RoundRect(d.Image32->Band()), RoundRect(bandAtOk));
        EXPECT_EQ(Edits(d), (TIntRect{before.CropLeft, before.CropTop, before.CropRight, before.CropBottom}));
        d.PREVIEW_CHECK->setChecked(false);
        d.bsSkinButton14->click();
        const TIntRect picture = d.Image32->PictureRect();
        EXPECT_EQ(RoundRect(d.Image32->Band()), picture);
        EXPECT_EQ(Edits(d), (TIntRect{before.CropLeft, before.CropTop, before.CropRight, before.CropBottom}));
        d.BandResizing();
        EXPECT_EQ(Edits(d), (TIntRect{0, 0, 640, 480}));
        d.button_cancel->click();
    });
    Form1->Button_CropClick();
    ASSERT_EQ(again.shown, 1);
    EXPECT_EQ(task->data.Crop(), before.Crop());
}

// Edges typed digit by digit are judged whole once the edit is finished (Tab to the next edit,
// Enter, an arrow key, or OK straight away), with the preview playing as it does for a user.
TEST_F(CropDialog, EdgesTypedDigitByDigitAreJudgedWhenTheEditIsFinished)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    struct Case {
        const char* finish;
        std::function<void(QSpinBox*)> finishEdit;
        bool okAfterLast;  // the last edit is left unfinished and OK pressed at once
    };
    const Case cases[] = {
        {"Tab", [](QSpinBox* e) { QTest::keyClick(e, Qt::Key_Tab); }, false},
        {"Enter", [](QSpinBox* e) { QTest::keyClick(e, Qt::Key_Return); }, false},
        {"arrows",
         [](QSpinBox* e) {
             QTest::keyClick(e, Qt::Key_Up);
             QTest::keyClick(e, Qt::Key_Down);
         },
         false},
        {"OK", [](QSpinBox* e) { QTest::keyClick(e, Qt::Key_Return); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finish);
        TaskRow* task = AddTask(clip);
        CropDriver driver([&](TForm_crop& d) {
            ASSERT_TRUE(d.PREVIEW_CHECK->isChecked());
            QSpinBox* edits[] = {d.edit1, d.edit2, d.edit3, d.edit4};
            const char* typed[] = {"160", "480", "120", "360"};
            for (int i = 0; i < 4; ++i) {
                QSpinBox* e = edits[i];
                e->setFocus();
                QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
                for (const char* digit = typed[i]; *digit; ++digit) {
                    QTest::keyClick(e, *digit);
                    d.Timer1Timer();  // the preview ticks between the keys
                }
                EXPECT_EQ(e->text().toStdString(), typed[i]) << e->objectName().toStdString();
                if (i < 3 || !c.okAfterLast)
                    c.finishEdit(e);
            }
            if (c.okAfterLast)
                d.Button_OK->click();  // as a screen reader presses it: the focus stays in the edit
            else
                QTest::mouseClick(d.Button_OK, Qt::LeftButton);
        });
        Form1->Button_CropClick();
        ASSERT_EQ(driver.shown, 1);
        ASSERT_TRUE(task->data.CropOn);
        const TTree& t = task->data;
        // The band holds whole view pixels, 640 / 280 frame pixels each.
        EXPECT_NEAR(t.CropLeft, 160, 2);
        EXPECT_NEAR(t.CropRight, 480, 2);
        EXPECT_NEAR(t.CropTop, 120, 2);
        EXPECT_NEAR(t.CropBottom, 360, 2);
        EXPECT_NEAR(t.CropRight - t.CropLeft, 320, 4);
        EXPECT_NEAR(t.CropBottom - t.CropTop, 240, 4);
    }
}

// A whole edge typed key by key and ended by Tab stays as typed where it keeps the rules, also
// while the preview plays and the band can only hold whole view pixels (640 / 280 frame pixels
// each); an edge too close to its opposite is pushed 20 pixels away. OK writes what the edits
// show, and the dialog opens on it again.
TEST_F(CropDialog, TypedEdgesStayAsTypedWhereTheRulesAllow)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TaskRow* task = AddTask(clip);
    struct Step {
        int edit;  // 1 left, 2 right, 3 top, 4 bottom
        const char* typed;
        TIntRect shown;
    };
    const Step steps[] = {
        {1, "100", {100, 0, 640, 480}},  {2, "320", {100, 0, 320, 480}},  {1, "300", {300, 0, 320, 480}},
        {2, "301", {300, 0, 320, 480}},  {1, "101", {101, 0, 320, 480}},  {4, "420", {101, 0, 320, 420}},
        {3, "401", {101, 401, 320, 420}}, {3, "415", {101, 400, 320, 420}}, {4, "477", {101, 400, 320, 477}},
        {3, "123", {101, 123, 320, 477}},
    };
    const TIntRect last = steps[std::size(steps) - 1].shown;
    {
    CropDriver driver([&](TForm_crop& d) {
        ASSERT_TRUE(d.PREVIEW_CHECK->isChecked());
        QSpinBox* edits[] = {d.edit1, d.edit2, d.edit3, d.edit4};
        for (const Step& s : steps) {
            QSpinBox* e = edits[s.edit - 1];
            e->setFocus();
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, s.typed);
            QTest::keyClick(e, Qt::Key_Tab);
            d.Timer1Timer();  // the preview ticks on
            EXPECT_EQ(Edits(d), s.shown) << e->objectName().toStdString() << " " << s.typed;
        }
        EXPECT_EQ(d.edit_x->value(), last.Width());
        EXPECT_EQ(d.edit_y->value(), last.Height());
        QTest::mouseClick(d.Button_OK, Qt::LeftButton);
    });
    Form1->Button_CropClick();
    ASSERT_EQ(driver.shown, 1);
    }
    const TTree& t = task->data;
    EXPECT_EQ((TIntRect{t.CropLeft, t.CropTop, t.CropRight, t.CropBottom}), last);
    EXPECT_EQ(ChildTexts(task->Child(0)).back(), "Cropped area size = 219 X 354");

    CropDriver again([&](TForm_crop& d) {
        d.Timer1Timer();
        EXPECT_EQ(Edits(d), last);
        d.button_cancel->click();
    });
    Form1->Button_CropClick();
    ASSERT_EQ(again.shown, 1);
}

TEST_F(CropDialog, AnEmptyRectangleWritesNothing)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TaskRow* task = AddTask(clip);
    CropDriver driver([&](TForm_crop& d) {
        d.PREVIEW_CHECK->setChecked(false);
        d.Image32->SetBand(QRectF(100, 50, 0, 80));
        d.BandResizing();
        EXPECT_EQ(d.edit_x->value(), 0);
        d.Button_OK->click();
    });
    Form1->Button_CropClick();
    ASSERT_EQ(driver.shown, 1);
    EXPECT_FALSE(Form_crop->Written());
    EXPECT_FALSE(task->data.CropOn);
    EXPECT_EQ(task->data.CropScaleX, 0.0);
    EXPECT_EQ(task->data.CropRight, 0);
    EXPECT_EQ(task->ChildCount(), 0);
}

TEST_F(CropDialog, SourceWithoutPictureClosesIt)
{
    ztest::ClipSpec shape;
    shape.video = false;
    const std::string sound = ztest::sharedClip("sound.wav", shape);
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    TaskRow* task = AddTask(sound);
    CropDriver driver([&](TForm_crop& d) { d.Button_OK->click(); });
    Form1->Button_CropClick();
    EXPECT_EQ(driver.shown, 1);
    EXPECT_FALSE(Form_crop->isVisible());
    EXPECT_FALSE(task->data.CropOn);
    EXPECT_EQ(task->ChildCount(), 0);
}

TEST_F(CropDialog, PreviewPlaysTheSourceInTheLeftView)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    AddTask(clip);
    int changes = 0;
    CropDriver driver([&](TForm_crop& d) {
        EXPECT_TRUE(d.Timer1->isActive());
        QImage first = d.Image32->Picture();
        for (int i = 0; i < 40 && changes < 2; ++i) {
            QTest::qWait(60);
            if (d.Image32->Picture() != first) {
                ++changes;
                first = d.Image32->Picture();
            }
        }
        d.button_cancel->click();
        EXPECT_FALSE(d.Timer1->isActive());
    });
    Form1->Button_CropClick();
    EXPECT_GE(changes, 2);
}

TEST_F(CropDialog, ClosingBeforeItsSetUpDropsTheSetUp)
{
    ztest::WindowProgram program;
    ASSERT_TRUE(program.created);
    CurrentTask = AddTask(clip);
    int activations = 0;
    QObject counting;
    QObject::connect(Form_crop, &TForm_crop::activated, &counting, [&] { ++activations; });
    Form_crop->PREVIEW_CHECK->setChecked(true);
    Form_crop->show();
    Form_crop->reject();  // before the queued set-up could run
    QTest::qWait(100);
    EXPECT_EQ(activations, 0);
    EXPECT_FALSE(Form_crop->Timer1->isActive());  // no preview ticking behind a closed dialog
    EXPECT_EQ(Form_crop->FrameBitmap().Width, 0);
}

}  // namespace
