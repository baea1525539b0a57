/*
 * Builds the clip dialog, keeps the selection in SelStart and SelEnd, and shows it three ways: two
 * markers, the bar between them, and the two time boxes. Every change to the selection reaches the
 * boxes through showTime, whose change handlers write it into CurrentTask at once. ShowStarting
 * saves the task's times, FormActivate opens ClipFile in the borrowed player and places the
 * markers, and Closing puts the saved times back unless the dialog was accepted. The playback
 * buttons drive the player. The player's events (FFPlayerFileOpen, FFPlayerPosition,
 * FFPlayerState) update the position label, the seek slider and which buttons are enabled.
 */
#include "editors/ui/Form_clip.h"

#include "controls/ui/ButtonArt.h"
#include "controls/ui/FitText.h"
#include "controls/ui/SeekSlider.h"
#include "controls/ui/SorbButton.h"
#include "editors/ClipMarkers.h"
#include "editors/EditorState.h"
#include "media/FFPlayer.h"
#include "player/Snapshot.h"
#include "player/ui/VideoPanel.h"
#include "tasks/TaskModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace ClipMarkers;

namespace {

// The y, in dialog pixels, of both markers; every move of a marker keeps this y, so only its x
// carries a time.
constexpr int kMarkerTop = 364;
// Shown as tooltip and as accessible description of both time boxes.
const QString kTimeForms = QStringLiteral("Seconds (12.5), minutes and seconds (1:05.5) or hh:mm:ss.fff");

// Formats a selection time through ClipMarkers::TimeText. Button_OKClick compares the boxes
// against this form to tell a typed time from one the program wrote.
QString Text(int64_t us) { return QString::fromStdString(TimeText(us)); }

// adjustSize runs after the text is set, so the label's width fits it; fitTexts later measures
// these widths.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QPoint at)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(at);
    l->adjustSize();
    return l;
}

// The buttons show only a picture strip, so the function text doubles as tooltip and accessible
// name.
TSorbButton* MakeSorb(QWidget* parent, const char* name, const char* art, QPoint at, const QString& function,
                      bool enabled)
{
    auto* b = new TSorbButton(parent);
    b->setObjectName(name);
    b->setPicture(ButtonArt::Strip(art));
    b->move(at);
    b->setToolTip(function);
    b->setAccessibleName(function);
    b->setEnabled(enabled);
    return b;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QPoint at, QSize size)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(QRect(at, size));
    // Enter is the dialog's OK, not whichever button has the focus.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// All the fixed positions in buildControls are measured in this 440 x 567 client area.
TForm_clip::TForm_clip(TFFPlayer& player, QWidget* parent) : TEditorDialog(parent), player_(player)
{
    setObjectName("Form_clip");
    setWindowTitle("Clip");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(440, 567);
    FitText::UseCompactButtons(this);
    buildControls();
}

TForm_clip::~TForm_clip() = default;

// Creates every child at its designed place, lets fitTexts move what the font does not fit, then
// connects the handlers. Connecting last means the initial values set here (volume 128, the zero
// times in the boxes) fire no handler.
void TForm_clip::buildControls()
{
    display = new TVideoPanel(this);
    display->setObjectName("display");
    display->setGeometry(20, 6, 400, 300);
    display->setAccessibleName("Video");

    Label8 = MakeLabel(this, "Label8", "00:00:00.000", {31, 314});
    Label9 = MakeLabel(this, "Label9", "/", {97, 314});
    Label7 = MakeLabel(this, "Label7", "00:00:00.000", {105, 314});

    QStyle* st = style();
    // SOUND_ON and SOUND_OFF share one rectangle. SOUND_OFF stays hidden until a mute, then is
    // shown and raised over SOUND_ON; unmuting hides it again.
    SOUND_ON = new QToolButton(this);
    SOUND_ON->setObjectName("SOUND_ON");
    SOUND_ON->setGeometry(273, 312, 20, 20);
    SOUND_ON->setIcon(st->standardIcon(QStyle::SP_MediaVolume));
    SOUND_ON->setAutoRaise(true);
    SOUND_ON->setAccessibleName("Mute");
    SOUND_OFF = new QToolButton(this);
    SOUND_OFF->setObjectName("SOUND_OFF");
    SOUND_OFF->setGeometry(273, 312, 20, 20);
    SOUND_OFF->setIcon(st->standardIcon(QStyle::SP_MediaVolumeMuted));
    SOUND_OFF->setAutoRaise(true);
    SOUND_OFF->setAccessibleName("Unmute");
    SOUND_OFF->hide();
    SOUND_VOL = new QSlider(Qt::Horizontal, this);
    SOUND_VOL->setObjectName("SOUND_VOL");
    SOUND_VOL->setGeometry(294, 315, 69, 17);
    SOUND_VOL->setRange(0, 128);
    SOUND_VOL->setValue(128);
    // Disabled until FFPlayerFileOpen takes the player's volume and enables it.
    SOUND_VOL->setEnabled(false);
    SOUND_VOL->setAccessibleName("Volume");

    bsSkinSlider2 = new TSeekSlider(Qt::Horizontal, this);
    bsSkinSlider2->setObjectName("bsSkinSlider2");
    bsSkinSlider2->setGeometry(22, 334, 407, 21);
    bsSkinSlider2->setRange(0, kSliderMax);
    // Stays disabled until FFPlayerFileOpen, and again after a stop.
    bsSkinSlider2->setEnabled(false);
    bsSkinSlider2->setAccessibleName("Position");
    // The played part of the slider, drawn as a child of it; bsSkinSlider2Change sets its width
    // from the value. It ignores the mouse so presses still reach the slider beneath.
    PLAY_BAR = new QLabel(bsSkinSlider2);
    PLAY_BAR->setObjectName("PLAY_BAR");
    PLAY_BAR->setGeometry(6, 9, 1, 5);
    PLAY_BAR->setAutoFillBackground(true);
    QPalette bar = PLAY_BAR->palette();
    bar.setColor(QPalette::Window, QColor(40, 118, 212));
    PLAY_BAR->setPalette(bar);
    PLAY_BAR->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The selection bar; it starts full width between kBarLeft and kBarLeft + kBarWidth, and
    // placeBar reshapes it from the markers' x.
    Image_clip = new QLabel(this);
    Image_clip->setObjectName("Image_clip");
    Image_clip->setGeometry(kBarLeft, 358, kBarWidth, 5);
    Image_clip->setAutoFillBackground(true);
    QPalette sel = Image_clip->palette();
    sel.setColor(QPalette::Window, QColor(230, 140, 30));
    Image_clip->setPalette(sel);
    Image_clip->setAccessibleName("Selection");

    // Both markers start at the whole-file positions; wholeFile uses the same kStartLeft and
    // kEndLeft.
    SorbButton_start = MakeSorb(this, "SorbButton_start", "marker_start", {kStartLeft, kMarkerTop}, "Start Marker", true);
    SorbButoon_end = MakeSorb(this, "SorbButoon_end", "marker_end", {kEndLeft, kMarkerTop}, "End Marker", true);
    // The markers follow the mouse only; the keyboard sets the times in the boxes below them.
    for (TSorbButton* marker : {SorbButton_start, SorbButoon_end})
        marker->setFocusPolicy(Qt::NoFocus);

    auto* startLabel = new QLabel("Start:", this);
    startLabel->setObjectName("Label1");
    Edit1 = new QLineEdit("00:00:00.000", this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(88, 390, 75, 21);
    Edit1->setAccessibleName("Start Time");
    // A time is digits, colons, a decimal separator and blanks: nothing else can be typed.
    auto* timeChars = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9:.,\\s]*")), this);
    // The validator only limits characters; whether the text is a time is decided by ParseTime
    // when the box is applied. One validator instance serves both boxes.
    Edit1->setValidator(timeChars);
    startLabel->setBuddy(Edit1);
    bsSkinButton1 = MakeButton(this, "bsSkinButton1", "OK", {165, 388}, {40, 24});
    bsSkinButton1->setAccessibleName("Apply Start Time");
    auto* endLabel = new QLabel("End:", this);
    endLabel->setObjectName("Label2");
    Edit2 = new QLineEdit("00:00:00.000", this);
    Edit2->setObjectName("Edit2");
    Edit2->setGeometry(304, 390, 75, 21);
    Edit2->setAccessibleName("End Time");
    Edit2->setValidator(timeChars);
    for (QLineEdit* e : {Edit1, Edit2}) {
        e->setToolTip(kTimeForms);
        e->setAccessibleDescription(kTimeForms);
        // The filter lets eventFilter catch Enter in the box before the default OK button sees it.
        e->installEventFilter(this);
    }
    endLabel->setBuddy(Edit2);
    bsSkinButton2 = MakeButton(this, "bsSkinButton2", "OK", {381, 388}, {40, 24});
    bsSkinButton2->setAccessibleName("Apply End Time");
    auto* selectionLabel = new QLabel("Selection:", this);
    selectionLabel->setObjectName("Label4");
    Label3 = MakeLabel(this, "Label3", "00:00:00.000", {306, 431});
    bsSkinButton3 = MakeButton(this, "bsSkinButton3", "Reset", {376, 425}, {56, 24});
    fitTexts(startLabel, endLabel, selectionLabel);

    // Playback buttons stay disabled until a file has opened.
    SorbButton_play = MakeSorb(this, "SorbButton_play", "play", {28, 475}, "Play", false);
    SorbButton_pause = MakeSorb(this, "SorbButton_pause", "pause", {68, 475}, "Pause", false);
    SorbButton_stop = MakeSorb(this, "SorbButton_stop", "stop", {108, 475}, "Stop", false);
    SorbButton_play1 = MakeSorb(this, "SorbButton_play1", "play_selection", {148, 475}, "Play Selection", false);
    SorbButton1 = MakeSorb(this, "SorbButton1", "set_start", {188, 475}, "Set Start", false);
    SorbButton2 = MakeSorb(this, "SorbButton2", "set_end", {228, 475}, "Set End", false);

    Button_OK = MakeButton(this, "Button_OK", "OK", {277, 525}, {72, 26});
    Button_OK->setDefault(true);  // Enter, wherever the focus is
    button_cancel = MakeButton(this, "button_cancel", "Cancel", {353, 525}, {72, 26});

    // The handlers ignore the new text and store the selection, so the task only ever receives
    // applied times.
    connect(Edit1, &QLineEdit::textChanged, this, &TForm_clip::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &TForm_clip::Edit2Change);
    for (TSorbButton* marker : {SorbButton_start, SorbButoon_end}) {
        // Positions are mapped to global x because the marker moves under the cursor. Local
        // coordinates would shift with each move, while screen x gives a steady delta.
        connect(marker, &TSorbButton::mouseDown, this, [this, marker](Qt::MouseButton, Qt::KeyboardModifiers, QPoint pos) {
            MarkerMouseDown(marker->mapToGlobal(pos).x());
        });
        connect(marker, &TSorbButton::mouseUp, this, [this] { MarkerMouseUp(); });
    }
    connect(SorbButton_start, &TSorbButton::mouseMove, this, [this](Qt::KeyboardModifiers, QPoint pos) {
        SorbButton_startMouseMove(SorbButton_start->mapToGlobal(pos).x());
    });
    connect(SorbButoon_end, &TSorbButton::mouseMove, this, [this](Qt::KeyboardModifiers, QPoint pos) {
        SorbButoon_endMouseMove(SorbButoon_end->mapToGlobal(pos).x());
    });
    connect(bsSkinButton1, &QPushButton::clicked, this, &TForm_clip::bsSkinButton1Click);
    connect(bsSkinButton2, &QPushButton::clicked, this, &TForm_clip::bsSkinButton2Click);
    connect(bsSkinButton3, &QPushButton::clicked, this, &TForm_clip::bsSkinButton3Click);
    connect(SorbButton1, &TSorbButton::clicked, this, &TForm_clip::SorbButton1Click);
    connect(SorbButton2, &TSorbButton::clicked, this, &TForm_clip::SorbButton2Click);
    connect(SorbButton_play, &TSorbButton::clicked, this, &TForm_clip::SorbButton_playClick);
    connect(SorbButton_pause, &TSorbButton::clicked, this, &TForm_clip::SorbButton_pauseClick);
    connect(SorbButton_stop, &TSorbButton::clicked, this, &TForm_clip::SorbButton_stopClick);
    connect(SorbButton_play1, &TSorbButton::clicked, this, &TForm_clip::SorbButton_play1Click);
    connect(SOUND_ON, &QToolButton::clicked, this, &TForm_clip::SOUND_ONClick);
    connect(SOUND_OFF, &QToolButton::clicked, this, &TForm_clip::SOUND_OFFClick);
    connect(SOUND_VOL, &QSlider::valueChanged, this, &TForm_clip::SOUND_VOLChange);
    connect(bsSkinSlider2, &QSlider::valueChanged, this, &TForm_clip::bsSkinSlider2Change);
    // The release does the final seek and may resume playback; see bsSkinSlider2MouseUp.
    connect(bsSkinSlider2, &QSlider::sliderReleased, this, &TForm_clip::bsSkinSlider2MouseUp);
    connect(Button_OK, &QPushButton::clicked, this, &TForm_clip::Button_OKClick);
    // Cancel only rejects; Closing then restores the task's saved times.
    connect(button_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The controls keep their places where the texts fit there in the desktop's font; where they do
// not, they move apart (or in from the right edge) just enough.
void TForm_clip::fitTexts(QLabel* startLabel, QLabel* endLabel, QLabel* selectionLabel)
{
    constexpr int kEdge = 8;  // free pixels kept at the window's right edge
    const QString widest = QStringLiteral("00:00:00.000");
    for (QLabel* l : {Label8, Label9, Label7, Label3})
        l->adjustSize();
    // Each label starts at its designed x, or 3 pixels past the one before it when that is further
    // right.
    Label9->move(std::max(Label9->x(), Label8->x() + Label8->width() + 3), Label9->y());
    Label7->move(std::max(Label7->x(), Label9->x() + Label9->width() + 3), Label7->y());

    // Start: edit, Apply; End: edit and Apply kept inside the right edge.
    for (QLineEdit* e : {Edit1, Edit2})
        e->resize(FitText::EditWidthFor(e, widest), e->height());
    for (QPushButton* b : {bsSkinButton1, bsSkinButton2, bsSkinButton3})
        FitText::WidenToFit(b);
    // The designed gap between Edit1 and its Apply button is kept, but never less than 2 pixels
    // once the edit has grown.
    const int gap = bsSkinButton1->x() - (Edit1->x() + Edit1->width());
    bsSkinButton1->move(Edit1->x() + Edit1->width() + std::max(gap, 2), bsSkinButton1->y());
    const int endRight = width() - kEdge;
    // Edit2 moves left only as far as needed for edit, 2-pixel gap and button to end at endRight.
    // With designed sizes, 432 - 40 - 2 - 75 = 315, which is beyond 304, so it keeps x 304.
    const int editLeft = std::min(Edit2->x(), endRight - bsSkinButton2->width() - 2 - Edit2->width());
    Edit2->move(editLeft, Edit2->y());
    bsSkinButton2->move(editLeft + Edit2->width() + 2, bsSkinButton2->y());
    FitText::PlaceBefore(startLabel, Edit1, 48);
    FitText::PlaceBefore(endLabel, Edit2, 270);

    // Selection: label, length, Reset kept inside the right edge.
    bsSkinButton3->move(std::min(bsSkinButton3->x(), endRight - bsSkinButton3->width()), bsSkinButton3->y());
    // The length label ends at least 6 pixels before Reset.
    Label3->move(std::min(Label3->x(), bsSkinButton3->x() - 6 - Label3->width()), Label3->y());
    FitText::PlaceBefore(selectionLabel, Label3, 240);
}

// The address of the borrowed player, so the handlers can take a pointer.
TFFPlayer* TForm_clip::player() const { return &player_; }

// Runs before the set-up is queued, so the saved times are those before any write-through by
// FormActivate. Without a task, both are 0.
void TForm_clip::ShowStarting()
{
    // What the task had: the edits write through from now on, and Cancel puts these back.
    savedStart_ = CurrentTask ? CurrentTask->data.ClipStart : 0;
    savedEnd_ = CurrentTask ? CurrentTask->data.ClipEnd : 0;
    activeShowing_ = true;
}

void TForm_clip::FormActivate()
{
    ActivationStarted();
    // Lets the shown dialog paint before the wait cursor and the blocking open.
    QApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Zero until FFPlayerFileOpen reports the duration; the marker placement below uses whatever
    // it holds by then.
    ClipDuration = 0;
    bool opened = false;
    if (TFFPlayer* p = player()) {
        p->StopPlay(true);
        p->ScreenWidth = 0;
        p->ScreenHeight = 0;
        opened = p->PlayMedia(ClipFile, display, true);
    }
    QApplication::restoreOverrideCursor();

    // A task already clipped gets its saved times back on the markers and in the boxes; any other
    // task gets the whole file.
    if (CurrentTask && CurrentTask->data.ClipOn) {
        SelStart = savedStart_;
        SelEnd = savedEnd_;
        setStartText(SelStart);
        setEndText(SelEnd);
        const int startLeft = TimeToMarker(SelStart, ClipDuration, kStartLeft, Marker::Start);
        int endLeft = TimeToMarker(SelEnd, ClipDuration, kStartLeft, Marker::End);
        // When the end marker would land fewer than 6 pixels right of the start marker, it is
        // placed again with kEndOffset as its base.
        if (endLeft < startLeft + 6)
            endLeft = TimeToMarker(SelEnd, ClipDuration, kEndOffset, Marker::End);
        SorbButton_start->move(startLeft, kMarkerTop);
        SorbButoon_end->move(endLeft, kMarkerTop);
        placeBar();
        showLength();
    } else {
        wholeFile();
    }
    // Set Start and Set End wait for a position event, which decides both.
    SorbButton1->setEnabled(false);
    SorbButton2->setEnabled(false);
    // Enter, before anything is touched, is OK; in a time box it applies the box.
    Button_OK->setFocus(Qt::OtherFocusReason);
    // A file that cannot be opened closes the dialog from inside the set-up, which the deferred
    // activation allows. Closing then restores the saved times, and activated is still emitted.
    if (!opened) {
        SyncGuard = false;
        reject();
    }
    emit activated();
}

// activeShowing_ makes the restore and FormClose run once per show, and only after ShowStarting.
// Any result other than Accepted undoes the write-through.
void TForm_clip::Closing(int result)
{
    if (activeShowing_) {
        activeShowing_ = false;
        if (result != QDialog::Accepted && CurrentTask) {
            CurrentTask->data.ClipStart = savedStart_;
            CurrentTask->data.ClipEnd = savedEnd_;
        }
        FormClose();
    }
}

// Stops the player and clears the playback flags, so the next show starts without a pending
// selection play or seek.
void TForm_clip::FormClose()
{
    if (TFFPlayer* p = player())
        p->StopPlay(true);
    PlayingSelection = false;
    SeekDragging = false;
    ResumeAfterSeek = false;
}

// ---- Selection ----

void TForm_clip::placeBar()
{
    // BarFor derives the bar from both markers' x; a negative width, from crossed markers, is
    // clamped to 0.
    const Bar b = BarFor(SorbButton_start->x(), SorbButoon_end->x());
    Image_clip->setGeometry(b.left, Image_clip->y(), std::max(0, b.width), Image_clip->height());
}

void TForm_clip::showLength() { Label3->setText(Text(SelEnd - SelStart)); }

// The edits store the selection whenever the program writes them, also when the text stays the
// same (a typed time already in the shown form, or the same times for another file).
void TForm_clip::showTime(QLineEdit* edit, int64_t t)
{
    const QString text = Text(t);
    if (edit->text() != text)
        edit->setText(text);  // its change handler stores
    else if (edit == Edit1)
        Edit1Change();
    else
        Edit2Change();
}

void TForm_clip::setStartText(int64_t t) { showTime(Edit1, t); }
void TForm_clip::setEndText(int64_t t) { showTime(Edit2, t); }

// The times come from the extreme marker positions through MarkerToTime, using the current
// ClipDuration.
void TForm_clip::wholeFile()
{
    SorbButton_start->move(kStartLeft, kMarkerTop);
    SorbButoon_end->move(kEndLeft, kMarkerTop);
    Image_clip->setGeometry(kBarLeft, Image_clip->y(), kBarWidth, Image_clip->height());
    SelStart = MarkerToTime(kStartLeft, ClipDuration);
    SelEnd = MarkerToTime(kEndLeft, ClipDuration);
    setStartText(SelStart);
    setEndText(SelEnd);
    showLength();
}

// Stores SelStart, not the box's text, so typed but unapplied text never reaches the task.
void TForm_clip::Edit1Change()
{
    if (CurrentTask)
        CurrentTask->data.ClipStart = SelStart;
}

void TForm_clip::Edit2Change()
{
    if (CurrentTask)
        CurrentTask->data.ClipEnd = SelEnd;
}

// Disabled when both markers sit at the ends (the whole file), and enabled when either has moved
// inward; any other placement leaves the button as it was.
void TForm_clip::updatePlaySelection()
{
    const int s = SorbButton_start->x(), e = SorbButoon_end->x();
    if (s == kStartLeft && e == kEndLeft)
        SorbButton_play1->setEnabled(false);
    else if (s > kStartLeft || e <= kEndLeft - 1)
        SorbButton_play1->setEnabled(true);
}

// One Dragging flag serves both markers; whichever marker receives the moves acts on it.
void TForm_clip::MarkerMouseDown(int x)
{
    Dragging = true;
    LastCursorX = x;
}

void TForm_clip::MarkerMouseUp() { Dragging = false; }

void TForm_clip::SorbButton_startMouseMove(int x)
{
    if (!Dragging)
        return;
    // DragStart gets the cursor's delta since the last move and the end marker's x as its limit.
    // LastCursorX then takes the cursor's x whatever DragStart allowed, so motion past the limit
    // is dropped.
    const int left = DragStart(SorbButton_start->x(), x - LastCursorX, SorbButoon_end->x());
    LastCursorX = x;
    SorbButton_start->move(left, kMarkerTop);
    placeBar();
    // The time follows from the marker's new x, then goes out to the box and the task.
    SelStart = MarkerToTime(left, ClipDuration);
    setStartText(SelStart);
    showLength();
    updatePlaySelection();
}

void TForm_clip::SorbButoon_endMouseMove(int x)
{
    if (!Dragging)
        return;
    const int left = DragEnd(SorbButoon_end->x(), x - LastCursorX, SorbButton_start->x());
    LastCursorX = x;
    SorbButoon_end->move(left, kMarkerTop);
    placeBar();
    SelEnd = MarkerToTime(left, ClipDuration);
    setEndText(SelEnd);
    showLength();
    updatePlaySelection();
}

// A refused time (not a time, or not before the end) puts the box back to the selection's start.
void TForm_clip::bsSkinButton1Click()
{
    const auto t = ParseTime(Edit1->text().toStdString());
    // Only a time before the selection's end is taken. For example, with the end at 10 s, typing
    // 12 re-applies SelStart, which rewrites the box.
    applyStart(t && *t < SelEnd ? *t : SelStart);
}

void TForm_clip::bsSkinButton2Click()
{
    const auto t = ParseTime(Edit2->text().toStdString());
    // Only a time after the selection's start is taken; otherwise SelEnd is re-applied.
    applyEnd(t && *t > SelStart ? *t : SelEnd);
}

// The box is written before the marker moves, so the task holds the new time before the view
// follows.
void TForm_clip::applyStart(int64_t t)
{
    SelStart = t;
    setStartText(SelStart);
    SorbButton_start->move(TimeToMarker(SelStart, ClipDuration, kStartLeft, Marker::Start), kMarkerTop);
    placeBar();
    showLength();
    updatePlaySelection();
}

void TForm_clip::applyEnd(int64_t t)
{
    SelEnd = t;
    setEndText(SelEnd);
    SorbButoon_end->move(TimeToMarker(SelEnd, ClipDuration, kStartLeft, Marker::End), kMarkerTop);
    placeBar();
    showLength();
    updatePlaySelection();
}

void TForm_clip::Button_OKClick()
{
    // Times typed and not yet applied count as the boxes show them. When one is refused, the box
    // shows the selection's time again and the dialog stays, so nothing closes on a time the user
    // did not get.
    const bool startTyped = Edit1->text() != Text(SelStart);
    const bool endTyped = Edit2->text() != Text(SelEnd);
    if (startTyped || endTyped) {
        const auto start = startTyped ? ParseTime(Edit1->text().toStdString()) : SelStart;
        const auto end = endTyped ? ParseTime(Edit2->text().toStdString()) : SelEnd;
        if (!start || !end || *start >= *end) {
            // Edit1 is refused when its text does not parse, or when only the start was typed;
            // otherwise Edit2 is refused. For example, start typed 5 and end typed 3 both parse,
            // so the fault goes to Edit2.
            QLineEdit* refused = startTyped && (!start || !endTyped) ? Edit1 : Edit2;
            // Both boxes go back to the selection, dropping both typed texts, not only the refused
            // one.
            setStartText(SelStart);
            setEndText(SelEnd);
            refused->setFocus();
            refused->selectAll();
            return;
        }
        // Neither apply compares against the other bound here; the check above already ensured
        // start < end.
        if (startTyped)
            applyStart(*start);
        if (endTyped)
            applyEnd(*end);
    }
    accept();
}

// Enter in a time box applies that box, as its Apply button does; the dialog stays open.
bool TForm_clip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == Edit1 || watched == Edit2)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit1)
                bsSkinButton1Click();
            else
                bsSkinButton2Click();
            static_cast<QLineEdit*>(watched)->selectAll();
            return true;
        }
    }
    return TEditorDialog::eventFilter(watched, event);
}

void TForm_clip::SorbButton1Click()
{
    TFFPlayer* p = player();
    if (!p)
        return;
    const int64_t pos = p->CurrentPosition();
    // The start is only set before the current end. Set End is then disabled until the next
    // position event decides it again.
    if (pos < SelEnd) {
        SelStart = pos;
        setStartText(SelStart);
        SorbButton_start->move(TimeToMarker(SelStart, ClipDuration, kStartLeft, Marker::Start), kMarkerTop);
        placeBar();
        showLength();
        SorbButton2->setEnabled(false);
    }
}

void TForm_clip::SorbButton2Click()
{
    TFFPlayer* p = player();
    if (!p)
        return;
    const int64_t pos = p->CurrentPosition();
    // The end is only set after the current start; Set Start is then disabled until the next
    // position event.
    if (SelStart < pos) {
        SelEnd = pos;
        setEndText(SelEnd);
        SorbButoon_end->move(TimeToMarker(SelEnd, ClipDuration, kEndOffset, Marker::End), kMarkerTop);
        placeBar();
        showLength();
        SorbButton1->setEnabled(false);
    }
}

void TForm_clip::bsSkinButton3Click()
{
    wholeFile();
    SorbButton_play1->setEnabled(false);
}

// ---- Playback ----

void TForm_clip::openForPlay()
{
    // Reopens the player's current file in the dialog's display, clearing the screen size first as
    // FormActivate does; a failure only beeps.
    TFFPlayer* p = player();
    p->ScreenWidth = 0;
    p->ScreenHeight = 0;
    if (!p->PlayMedia(p->PlayingFile(), display, false))
        QApplication::beep();
}

void TForm_clip::playControls()
{
    bsSkinSlider2->setEnabled(true);
    display->show();
    SorbButton_play->setEnabled(false);
    SorbButton_pause->setEnabled(true);
    SorbButton_stop->setEnabled(true);
}

// When neither stream is open (both report -1), the file is opened again; otherwise playback
// resumes. PlayingSelection is cleared so plain play runs past SelEnd.
void TForm_clip::SorbButton_playClick()
{
    TFFPlayer* p = player();
    if (!p)
        return;
    PlayingSelection = false;
    if (p->AudioStreamOpen() == -1 && p->VideoStreamOpen() == -1)
        openForPlay();
    else
        p->ResumePlay();
    playControls();
}

void TForm_clip::SorbButton_pauseClick()
{
    if (TFFPlayer* p = player())
        p->PausePlay();
}

void TForm_clip::SorbButton_stopClick()
{
    if (TFFPlayer* p = player())
        p->StopPlay(true);
    SorbButton1->setEnabled(false);
    SorbButton2->setEnabled(false);
}

void TForm_clip::SorbButton_play1Click()
{
    TFFPlayer* p = player();
    if (!p)
        return;
    // Seeks to the selection's start and plays. PlayingSelection is raised last because
    // SorbButton_playClick clears it; FFPlayerPosition then pauses at SelEnd.
    if (p->AudioStreamOpen() == -1 && p->VideoStreamOpen() == -1)
        openForPlay();
    p->SeekTo(SelStart);
    SorbButton_playClick();
    PlayingSelection = true;
}

void TForm_clip::SOUND_ONClick()
{
    // Raising SOUND_OFF puts it above SOUND_ON in the shared rectangle.
    SOUND_OFF->show();
    SOUND_OFF->raise();
    if (TFFPlayer* p = player())
        p->SetMute(true);
}

void TForm_clip::SOUND_OFFClick()
{
    SOUND_OFF->hide();
    if (TFFPlayer* p = player())
        p->SetMute(false);
}

void TForm_clip::SOUND_VOLChange()
{
    if (TFFPlayer* p = player())
        p->SetAudioVolume(SOUND_VOL->value());
}

void TForm_clip::bsSkinSlider2Change()
{
    // PLAY_BAR's width follows every value change. Seeking happens only while the user holds the
    // slider, so the setValue calls in FFPlayerPosition do not seek back.
    const int v = bsSkinSlider2->value();
    PLAY_BAR->resize(PreviewSlider::PlayedBarWidth(v, 0.075), PLAY_BAR->height());
    TFFPlayer* p = player();
    if (p && bsSkinSlider2->isSliderDown()) {
        // Playback pauses once per drag, and ResumeAfterSeek remembers that it must resume on
        // release.
        if (!p->IsPaused()) {
            p->PausePlay();
            ResumeAfterSeek = true;
        }
        SeekDragging = true;
        p->SeekTo(PreviewSlider::PositionFor(v, ClipDuration, kSliderMax));
    }
    bsSkinSlider2->update();
}

void TForm_clip::bsSkinSlider2MouseUp()
{
    TFFPlayer* p = player();
    // Only a release ending a drag that seeked does anything.
    if (!SeekDragging || !p)
        return;
    const QString before = Label8->text();
    p->SeekTo(PreviewSlider::PositionFor(bsSkinSlider2->value(), ClipDuration, kSliderMax));
    // Waits up to 100 passes of 10 ms, about one second, for the position label to change:
    // FFPlayerPosition reporting the sought frame. Only then does playback resume.
    for (int i = 0; i < 100 && Label8->text() == before; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    if (ResumeAfterSeek) {
        p->ResumePlay();
        SorbButton_play->setEnabled(false);
        SorbButton_play1->setEnabled(false);
        SorbButton_pause->setEnabled(true);
        SorbButton_stop->setEnabled(true);
        ResumeAfterSeek = false;
    }
    SeekDragging = false;
}

// ---- The player's events ----

void TForm_clip::FFPlayerFileOpen(int64_t duration)
{
    Label7->setText(Text(duration));
    // The duration all the marker times and slider values are computed from; FFPlayerPosition
    // ignores events until it is positive.
    ClipDuration = duration;
    if (TFFPlayer* p = player())
        SOUND_VOL->setValue(p->AudioVolume());
    SOUND_VOL->setEnabled(true);
    PLAY_BAR->resize(0, PLAY_BAR->height());
    // Play Selection stays off until a marker moves or playback pauses.
    bsSkinSlider2->setValue(0);
    bsSkinSlider2->setEnabled(true);
    SorbButton_play->setEnabled(true);
    SorbButton_play1->setEnabled(false);
    SorbButton_pause->setEnabled(false);
    SorbButton_stop->setEnabled(false);
    SorbButton2->setEnabled(false);
}

void TForm_clip::FFPlayerPosition(int64_t pts)
{
    if (ClipDuration <= 0)
        return;
    Label8->setText(Text(pts));
    // The slider follows playback only while the user neither holds it nor is in a seek drag.
    if (!bsSkinSlider2->isSliderDown() && !SeekDragging)
        bsSkinSlider2->setValue(PreviewSlider::ValueFor(pts, ClipDuration, kSliderMax));
    // Selection playback pauses at the first position at or past SelEnd.
    if (PlayingSelection && pts >= SelEnd) {
        if (TFFPlayer* p = player())
            p->PausePlay();
    }
    if (pts > 0) {
        SorbButton1->setEnabled(true);
        SorbButton2->setEnabled(true);
    }
    // These two lines settle both buttons on every event. For example, with a selection of 2 to 8
    // s and pts 9 s, Set End is enabled and Set Start disabled.
    SorbButton2->setEnabled(SelStart < pts);
    SorbButton1->setEnabled(pts < SelEnd);
}

void TForm_clip::FFPlayerState(TPlayState state)
{
    switch (state) {
    // A paused or stepped player allows play, play selection and stop.
    case TPlayState::psPause:
    case TPlayState::psStep:
        SorbButton_play->setEnabled(true);
        SorbButton_play1->setEnabled(true);
        SorbButton_pause->setEnabled(false);
        SorbButton_stop->setEnabled(true);
        break;
    // After a stop the position display, slider and played bar return to the start, and the slider
    // is disabled.
    case TPlayState::psStop:
        display->update();
        display->repaint();
        SorbButton_play->setEnabled(true);
        SorbButton_pause->setEnabled(false);
        SorbButton_stop->setEnabled(false);
        Label8->setText("00:00:00.000");
        bsSkinSlider2->setEnabled(false);
        bsSkinSlider2->setValue(0);
        PLAY_BAR->resize(1, PLAY_BAR->height());
        break;
    case TPlayState::psEnd:
        // At the end the player seeks back to 0 and pauses, so the file stays open for another
        // play.
        if (TFFPlayer* p = player()) {
            p->SeekTo(0);
            p->PausePlay();
        }
        break;
    case TPlayState::psPlay:
    case TPlayState::psResume:
        break;
    }
}
