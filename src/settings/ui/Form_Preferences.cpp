/*
 * Gives the preferences dialog, which edits a shared Preferences object live. Each control writes
 * its new value into prefs_ as soon as it changes, except while loading_ is set during
 * showPreferences or SetWatchProfiles. The Preferences changed signal refills the controls, and
 * the saved signal reports write failures. On construction and on each program-initiated show,
 * tsave takes a copy of the values. Cancel, Esc or closing the window feed that copy back through
 * SetValues, which writes it into prefs_ again, while OK only closes. A replaceable choose hook
 * stands in for the file dialogs.
 */
#include "settings/ui/Form_Preferences.h"

#include "controls/ui/ButtonArt.h"
#include "controls/ui/DialogButton.h"
#include "controls/ui/MessageBox.h"
#include "controls/ui/SorbButton.h"
#include "platform/ProgramFolder.h"
#include "platform/ui/DesktopOpen.h"
#include "settings/Preferences.h"
#include "settings/SetupIni.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

namespace {

// A function-local static, so one hook serves every TForm_Preferences and exists before any form
// is built.
TForm_Preferences::ChooseHook& chooseHook()
{
    static TForm_Preferences::ChooseHook h;
    return h;
}

QString fromStd(const std::string& s) { return QString::fromStdString(s); }

// Selects `index` when the list has it; anything else leaves the list as it is, so that a
// list never falls to "no selection" and writes -1.
void selectIndex(QComboBox* box, int index)
{
    // For example, index 6 on a six-item list is ignored, and the list keeps what it showed.
    if (index >= 0 && index < box->count())
        box->setCurrentIndex(index);
}

// A box being typed in keeps its cursor: its text is set again only when it is another.
void setTextIfOther(QLineEdit* box, const QString& text)
{
    // The check also avoids a textChanged, and so a write to prefs_, when the text is already the
    // same.
    if (box->text() != text)
        box->setText(text);
}

TSorbButton* makeBrowseButton(QWidget* parent, const char* name)
{
    auto* b = new TSorbButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setPicture(ButtonArt::Strip(QStringLiteral("browse")));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

// The previous hook is returned so that whoever installs one can put the old one back.
TForm_Preferences::ChooseHook TForm_Preferences::setChooseHook(ChooseHook hook)
{
    ChooseHook old = std::move(chooseHook());
    chooseHook() = std::move(hook);
    return old;
}

TForm_Preferences::TForm_Preferences(Preferences& prefs, QWidget* parent) : QDialog(parent), prefs_(prefs)
{
    setObjectName(QStringLiteral("Form_Preferences"));
    setWindowTitle(QStringLiteral("Preferences"));
    // The controls are built and given their defaults before the writers are connected, so those
    // defaults never reach prefs_. The writers are then connected before showPreferences so that
    // later user edits are written, while loading_ keeps the fill itself from writing back.
    buildControls();
    connectWriters();
    showPreferences();
    // The copy is taken after the controls show prefs_, so a cancel before the first show restores
    // the values in effect at construction.
    tsave = CurrentValues();
    // A preference set elsewhere (the snapshot counter) shows here at once.
    connect(&prefs_, &Preferences::changed, this, &TForm_Preferences::showPreferences);
    connect(&prefs_, &Preferences::saved, this, &TForm_Preferences::noteSaved);
}

TForm_Preferences::~TForm_Preferences() = default;

void TForm_Preferences::buildControls()
{
    auto* root = new QVBoxLayout(this);
    // With a fixed size constraint the dialog always takes the layout's size and cannot be
    // resized.
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->setSpacing(10);

    // After done
    auto* afterRow = new QHBoxLayout;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({"No Action", "Exit", "Open Destination Folder", "Exit and Open Destinaltion Folder",
                         "Restart Computer", "Shut Down"});
    auto* afterLabel = new QLabel(QStringLiteral("After Done:"), this);
    afterLabel->setBuddy(ComboBox1);
    afterRow->addWidget(afterLabel);
    afterRow->addWidget(ComboBox1, 1);
    root->addLayout(afterRow);

    // Thread priority: one row of six choices.
    grpPriority = new QGroupBox(QStringLiteral("Thread Priority"), this);
    grpPriority->setObjectName(QStringLiteral("grpPriority"));
    // The button ids 0 to 5 are the stored ThreadPriority values, so id 0 is "Idle" and id 5 is
    // "Highest".
    grpPriorityItems = new QButtonGroup(this);
    auto* prioRow = new QHBoxLayout(grpPriority);
    const char* priorities[] = {"Idle", "Lowest", "Lower", "Normal", "Higher", "Highest"};
    for (int i = 0; i < 6; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(priorities[i]), grpPriority);
        r->setObjectName(QStringLiteral("grpPriority_%1").arg(i));
        grpPriorityItems->addButton(r, i);
        prioRow->addWidget(r);
    }
    root->addWidget(grpPriority);

    // Conversions at once: up to one per processor core.
    auto* simultaneousRow = new QHBoxLayout;
    Edit_Simultaneous = new QSpinBox(this);
    Edit_Simultaneous->setObjectName(QStringLiteral("Edit_Simultaneous"));
    Edit_Simultaneous->setAccessibleName(QStringLiteral("Simultaneous conversions"));
    // The upper bound comes from SetupIni::SimultaneousMax. The default value shown here is
    // replaced by the stored one in showPreferences.
    Edit_Simultaneous->setRange(1, SetupIni::SimultaneousMax());
    Edit_Simultaneous->setValue(SetupIni::kDefaultSimultaneous);
    Edit_Simultaneous->setMinimumWidth(64);
    auto* simultaneousLabel = new QLabel(QStringLiteral("Simultaneous conversions:"), this);
    simultaneousLabel->setBuddy(Edit_Simultaneous);
    simultaneousRow->addWidget(simultaneousLabel);
    simultaneousRow->addWidget(Edit_Simultaneous);
    simultaneousRow->addStretch(1);
    root->addLayout(simultaneousRow);

    // Snapshots
    auto* shotBox = new QGroupBox(QStringLiteral("Snapshot"), this);
    auto* shot = new QGridLayout(shotBox);
    Edit2 = new QLineEdit(shotBox);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // The folder can only be set through the browse button, so the text is always a chosen path or
    // the stored one.
    Edit2->setReadOnly(true);
    Edit2->setMinimumWidth(280);
    SorbButton1 = makeBrowseButton(shotBox, "SorbButton1");
    bsSkinButton4 = MakeDialogButton(shotBox, "bsSkinButton4", "Open");
    auto* folderLabel = new QLabel(QStringLiteral("Snapshot Folder:"), shotBox);
    folderLabel->setBuddy(Edit2);
    shot->addWidget(folderLabel, 0, 0);
    shot->addWidget(Edit2, 0, 1);
    shot->addWidget(SorbButton1, 0, 2);
    shot->addWidget(bsSkinButton4, 0, 3);

    ComboBox2 = new QComboBox(shotBox);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({"JPEG (High Quality)", "Windows Bitmap BMP", "Tagged Graphics TGA",
                         "Tagged Image File Format TIFF", "Graphics Interchange Format GIF ",
                         "Portable Network Graphic PNG"});
    auto* formatLabel = new QLabel(QStringLiteral("Format:"), shotBox);
    formatLabel->setBuddy(ComboBox2);
    shot->addWidget(formatLabel, 1, 0);
    shot->addWidget(ComboBox2, 1, 1);

    Edit4 = new QSpinBox(shotBox);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setReadOnly(true);
    Edit4->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The counter is only displayed and zeroed here. The full int range stops a stored value from
    // being clamped, which would write a changed value back.
    Edit4->setRange(INT_MIN, INT_MAX);
    Edit4->setValue(0);
    bsSkinButton1 = MakeDialogButton(shotBox, "bsSkinButton1", "Zero");
    auto* countLabel = new QLabel(QStringLiteral("Statistics:"), shotBox);
    countLabel->setBuddy(Edit4);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(Edit4, 1);
    countRow->addWidget(bsSkinButton1);
    shot->addWidget(countLabel, 2, 0);
    shot->addLayout(countRow, 2, 1);
    shot->setColumnStretch(1, 1);
    root->addWidget(shotBox);

    // Completion sound
    auto* soundBox = new QGroupBox(QStringLiteral("Sound"), this);
    auto* sound = new QGridLayout(soundBox);
    Sound_complete = new QCheckBox(QStringLiteral("Play sound then the conversion finished."), soundBox);
    Sound_complete->setObjectName(QStringLiteral("Sound_complete"));
    Sound_complete->setChecked(true);
    Edit3 = new QLineEdit(soundBox);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setReadOnly(true);
    SorbButton2 = makeBrowseButton(soundBox, "SorbButton2");
    sound->addWidget(Sound_complete, 0, 0, 1, 2);
    sound->addWidget(Edit3, 1, 0);
    sound->addWidget(SorbButton2, 1, 1);
    sound->setColumnStretch(0, 1);
    root->addWidget(soundBox);

    // Clip mode
    auto* clipBox = new QGroupBox(QStringLiteral("Clip"), this);
    auto* clip = new QHBoxLayout(clipBox);
    Clip_1 = new QRadioButton(QStringLiteral("Accuracy"), clipBox);
    Clip_1->setObjectName(QStringLiteral("Clip_1"));
    Clip_2 = new QRadioButton(QStringLiteral("Speed"), clipBox);
    Clip_2->setObjectName(QStringLiteral("Clip_2"));
    // The group keeps the two clip choices exclusive, so Clip_1's toggled signal alone tells the
    // mode.
    auto* clipGroup = new QButtonGroup(clipBox);
    clipGroup->addButton(Clip_1);
    clipGroup->addButton(Clip_2);
    Clip_2->setChecked(true);
    clip->addWidget(new QLabel(QStringLiteral("Mode:"), clipBox));
    clip->addWidget(Clip_1);
    clip->addWidget(Clip_2);
    clip->addStretch(1);
    root->addWidget(clipBox);

    // Update check
    auto* updateBox = new QGroupBox(QStringLiteral("Update"), this);
    auto* update = new QHBoxLayout(updateBox);
    update_check = new QCheckBox(QStringLiteral("Check for updates automatically:"), updateBox);
    update_check->setObjectName(QStringLiteral("update_check"));
    update_check->setChecked(true);
    ComboBox3 = new QComboBox(updateBox);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->addItems({"Every Day", "Every Week", "Every Month"});
    // Index 1 is "Every Week", the value shown until showPreferences loads the stored one.
    ComboBox3->setCurrentIndex(1);
    Button_now = MakeDialogButton(updateBox, "Button_now", "Update Now");
    update->addWidget(update_check);
    update->addWidget(ComboBox3);
    update->addStretch(1);
    update->addWidget(Button_now);
    root->addWidget(updateBox);

    // Watched folder
    auto* watchBox = new QGroupBox(QStringLiteral("Watch Folder"), this);
    auto* watch = new QGridLayout(watchBox);
    // Builds one label, edit and browse row. The browse button's object name is the edit's name
    // plus "Browse", giving for example "WatchFolderBrowse".
    const auto folderRow = [&](int row, const QString& caption, const QString& name, QLineEdit*& edit,
                               TSorbButton*& browse, const char* objectName) {
        edit = new QLineEdit(watchBox);
        edit->setObjectName(QString::fromLatin1(objectName));
        edit->setAccessibleName(name);
        edit->setMinimumWidth(280);
        browse = makeBrowseButton(watchBox, (std::string(objectName) + "Browse").c_str());
        browse->setAccessibleName(QStringLiteral("Browse for the ") + name.toLower());
        auto* label = new QLabel(caption, watchBox);
        label->setBuddy(edit);
        watch->addWidget(label, row, 0);
        watch->addWidget(edit, row, 1);
        watch->addWidget(browse, row, 2);
    };
    folderRow(0, QStringLiteral("Watched Folder:"), QStringLiteral("Watched folder"), WatchFolderEdit,
              WatchFolderBrowse, "WatchFolder");
    WatchProfileBox = new QComboBox(watchBox);
    WatchProfileBox->setObjectName(QStringLiteral("WatchProfile"));
    WatchProfileBox->setAccessibleName(QStringLiteral("Watch profile"));
    // Item 0 always stays in the list and stands for an empty profile name.
    WatchProfileBox->addItem(QStringLiteral("Current Profile"));
    auto* watchProfileLabel = new QLabel(QStringLiteral("Profile:"), watchBox);
    watchProfileLabel->setBuddy(WatchProfileBox);
    watch->addWidget(watchProfileLabel, 1, 0);
    watch->addWidget(WatchProfileBox, 1, 1, 1, 2);
    folderRow(2, QStringLiteral("Output Folder:"), QStringLiteral("Watch output folder"), WatchOutputEdit,
              WatchOutputBrowse, "WatchOutput");
    watch->setColumnStretch(1, 1);
    root->addWidget(watchBox);

    // Dialog buttons
    auto* buttons = new QHBoxLayout;
    DefaultButton = MakeDialogButton(this, "DefaultButton", "Default");
    Button_OK = MakeDialogButton(this, "Button_OK", "OK");
    Button_OK->setDefault(true);
    button_cancel = MakeDialogButton(this, "button_cancel", "Cancel");
    buttons->addWidget(DefaultButton);
    buttons->addStretch(1);
    buttons->addWidget(Button_OK);
    buttons->addWidget(button_cancel);
    root->addLayout(buttons);

    connect(Button_now, &QPushButton::clicked, this, &TForm_Preferences::Button_nowClick);
    connect(DefaultButton, &QPushButton::clicked, this, &TForm_Preferences::DefaultButtonClick);
    connect(Button_OK, &QPushButton::clicked, this, &TForm_Preferences::Button_OKClick);
    connect(button_cancel, &QPushButton::clicked, this, &TForm_Preferences::button_cancelClick);
    connect(bsSkinButton1, &QPushButton::clicked, this, &TForm_Preferences::bsSkinButton1Click);
    connect(bsSkinButton4, &QPushButton::clicked, this, &TForm_Preferences::bsSkinButton4Click);
    connect(SorbButton1, &TSorbButton::clicked, this, &TForm_Preferences::SorbButton1Click);
    connect(SorbButton2, &TSorbButton::clicked, this, &TForm_Preferences::SorbButton2Click);
    // The search starts from the edit's current text. A cancelled choice comes back empty and
    // leaves the edit alone, while a chosen folder goes through the edit's writer into prefs_.
    const auto browseFolder = [this](Choose what, QLineEdit* edit, const QString& caption) {
        const QString start = edit->text();
        const QString chosen = chooseHook() ? chooseHook()(what, start)
                                            : QFileDialog::getExistingDirectory(this, caption, start);
        if (!chosen.isEmpty())
            edit->setText(chosen);
    };
    connect(WatchFolderBrowse, &TSorbButton::clicked, this,
            [=, this] { browseFolder(Choose::WatchFolder, WatchFolderEdit, QStringLiteral("Watched Folder")); });
    connect(WatchOutputBrowse, &TSorbButton::clicked, this,
            [=, this] { browseFolder(Choose::WatchOutput, WatchOutputEdit, QStringLiteral("Output Folder")); });
}

void TForm_Preferences::noteSaved(bool ok)
{
    // A failed write is reported once until writing works again.
    if (ok) {
        writeFailureShown_ = false;
        return;
    }
    if (writeFailureShown_)
        return;
    writeFailureShown_ = true;
    // The message names SetupIni::Path so the user knows which file could not be written.
    SkinMessage::Warning(this, QStringLiteral("Can not save the settings to %1.").arg(fromStd(SetupIni::Path())));
}

void TForm_Preferences::connectWriters()
{
    // The controls change the preferences, except while they are being filled from them.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!loading_)
            prefs_.SetAfterDone(i);
        // The signal is sent even while loading, so listeners follow the shown value whatever its
        // source.
        emit afterDoneChanged(i);
    });
    connect(grpPriorityItems, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // idToggled fires both for the button turned off and for the one turned on, and only the
        // one turned on is written.
        if (on && !loading_)
            prefs_.SetThreadPriority(id);
    });
    connect(Edit_Simultaneous, &QSpinBox::valueChanged, this, [this](int v) {
        if (!loading_)
            prefs_.SetSimultaneous(v);
    });
    connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!loading_)
            prefs_.SetSnapshotFolder(t.toStdString());
    });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An index of -1 means the list shows nothing, and it is never stored.
        if (i >= 0 && !loading_)
            prefs_.SetSnapshotFormat(i);
    });
    connect(Edit4, &QSpinBox::valueChanged, this, [this](int v) {
        if (!loading_)
            prefs_.SetSnapshotCounter(v);
    });
    connect(Sound_complete, &QCheckBox::toggled, this, [this](bool on) {
        // applyDependencies runs before the loading check, so the enabled state follows the box
        // during loading too.
        applyDependencies();
        if (!loading_)
            prefs_.SetSoundOn(on);
    });
    connect(WatchFolderEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!loading_)
            prefs_.SetWatchFolder(t.toStdString());
    });
    connect(WatchOutputEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!loading_)
            prefs_.SetWatchOutput(t.toStdString());
    });
    connect(WatchProfileBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && !loading_)
            prefs_.SetWatchProfile(i == 0 ? std::string() : WatchProfileBox->itemText(i).toStdString());
    });
    connect(Edit3, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!loading_)
            prefs_.SetSoundFile(t.toStdString());
    });
    connect(Clip_1, &QRadioButton::toggled, this, [this](bool on) {
        // Turning on Speed turns Clip_1 off through the group, which writes false, so Clip_2 needs
        // no writer of its own.
        if (!loading_)
            prefs_.SetAccuracy(on);
    });
    connect(update_check, &QCheckBox::toggled, this, [this](bool on) {
        applyDependencies();
        if (!loading_)
            prefs_.SetAutoUpdate(on);
    });
    connect(ComboBox3, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && !loading_)
            prefs_.SetUpdateInterval(i);
    });
}

void TForm_Preferences::showPreferences()
{
    // The previous flag is restored rather than cleared, so a call made inside another loading
    // section leaves that section guarded.
    const bool wasLoading = loading_;
    loading_ = true;
    SetValues(prefs_.Values());
    // The counter is not part of TPreferenceValues, so it is filled separately.
    Edit4->setValue(prefs_.SnapshotCounter());
    loading_ = wasLoading;
}

void TForm_Preferences::applyDependencies()
{
    Edit3->setEnabled(Sound_complete->isChecked());
    SorbButton2->setEnabled(Sound_complete->isChecked());
    ComboBox3->setEnabled(update_check->isChecked());
}

// These getters read prefs_, not the controls, so they hold the stored state even while a control
// is being changed.
int TForm_Preferences::AfterDoneIndex() const { return prefs_.AfterDone(); }
int TForm_Preferences::ThreadPriorityIndex() const { return prefs_.ThreadPriority(); }
QString TForm_Preferences::SnapshotFolder() const { return fromStd(prefs_.SnapshotFolder()); }
int TForm_Preferences::SnapshotFormatIndex() const { return prefs_.SnapshotFormat(); }
int TForm_Preferences::SnapshotCounter() const { return prefs_.SnapshotCounter(); }
bool TForm_Preferences::SoundOn() const { return prefs_.SoundOn(); }
QString TForm_Preferences::SoundFile() const { return fromStd(prefs_.SoundFile()); }
bool TForm_Preferences::AccuracyMode() const { return prefs_.Accuracy(); }
bool TForm_Preferences::AutoUpdateOn() const { return prefs_.AutoUpdate(); }
int TForm_Preferences::UpdateIntervalIndex() const { return prefs_.UpdateInterval(); }
int TForm_Preferences::SimultaneousCount() const { return prefs_.Simultaneous(); }

// The counter lives in prefs_; Edit4 shows the new value once prefs_ reports the change.
void TForm_Preferences::RaiseSnapshotCounter()
{
    prefs_.RaiseSnapshotCounter();
}

TPreferenceValues TForm_Preferences::CurrentValues() const
{
    return prefs_.Values();
}

void TForm_Preferences::SetValues(const TPreferenceValues& v)
{
    selectIndex(ComboBox1, v.AfterDone);
    // A priority outside 0 to 5 has no button, so the radio buttons stay as they are.
    if (QAbstractButton* b = grpPriorityItems->button(v.ThreadPriority))
        b->setChecked(true);
    setTextIfOther(Edit2, fromStd(v.SnapshotFolder));
    selectIndex(ComboBox2, v.SnapshotFormat);
    setTextIfOther(Edit3, fromStd(v.SoundFile));
    Sound_complete->setChecked(v.SoundOn);
    // Both clip buttons are set explicitly, so the state is right whichever was checked before.
    Clip_1->setChecked(v.Accuracy);
    Clip_2->setChecked(!v.Accuracy);
    update_check->setChecked(v.AutoUpdate);
    selectIndex(ComboBox3, v.UpdateInterval);
    Edit_Simultaneous->setValue(v.Simultaneous);
    setTextIfOther(WatchFolderEdit, fromStd(v.WatchFolder));
    setTextIfOther(WatchOutputEdit, fromStd(v.WatchOutput));
    // Selecting the profile may add a list entry, so it comes after the other fields and before
    // the enabled states are refreshed.
    selectWatchProfile(v.WatchProfile);
    applyDependencies();
}

void TForm_Preferences::selectWatchProfile(const std::string& name)
{
    if (name.empty()) {
        WatchProfileBox->setCurrentIndex(0);
        return;
    }
    // A profile not (or not yet) in the list is offered as it was chosen.
    int i = WatchProfileBox->findText(fromStd(name), Qt::MatchExactly);
    // A match at index 0 only means the name equals the "Current Profile" caption, so that name
    // gets an entry of its own, as does a name not found at all. For example, a missing "HD" is
    // appended and selected at count - 1.
    if (i <= 0) {
        WatchProfileBox->addItem(fromStd(name));
        i = WatchProfileBox->count() - 1;
    }
    WatchProfileBox->setCurrentIndex(i);
}

void TForm_Preferences::SetWatchProfiles(const QStringList& names)
{
    const bool wasLoading = loading_;
    loading_ = true;
    // Only the entries after item 0 are removed. loading_ keeps the selection moves during the
    // rebuild out of prefs_, and the stored profile is then selected again.
    while (WatchProfileBox->count() > 1)
        WatchProfileBox->removeItem(1);
    WatchProfileBox->addItems(names);
    selectWatchProfile(prefs_.WatchProfile());
    loading_ = wasLoading;
}

void TForm_Preferences::setAfterDoneIndex(int index)
{
    // Goes through selectIndex, so an index out of range is ignored. A valid one reaches prefs_
    // through ComboBox1's writer unless loading is in progress.
    selectIndex(ComboBox1, index);
}

void TForm_Preferences::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and must not replace the copy that Cancel goes back to.
    if (!event->spontaneous())
        FormActivate();
}

void TForm_Preferences::FormActivate()
{
    tsave = CurrentValues();
}

void TForm_Preferences::Button_nowClick()
{
    emit updateNowRequested();
}

void TForm_Preferences::DefaultButtonClick()
{
    // With loading_ off, the defaults are written into prefs_ at once; Cancel still returns to
    // tsave.
    SetValues(DefaultPreferenceValues());
}

void TForm_Preferences::Button_OKClick()
{
    // Every change has already been written into prefs_, so OK only has to close the dialog.
    accept();
}

void TForm_Preferences::button_cancelClick()
{
    reject();
}

void TForm_Preferences::reject()
{
    // Esc and the window's close button cancel like "Cancel" does.
    SetValues(tsave);
    QDialog::reject();
}

void TForm_Preferences::bsSkinButton1Click()
{
    // Setting the spin box reaches prefs_ through Edit4's writer.
    Edit4->setValue(0);
}

void TForm_Preferences::bsSkinButton4Click()
{
    Desktop::OpenFolder(Edit2->text());
}

void TForm_Preferences::SorbButton1Click()
{
    // Unlike the other browse buttons, this search always starts in SetupIni::DefaultSnapshotDir,
    // not at the folder shown in Edit2.
    const QString start = fromStd(SetupIni::DefaultSnapshotDir());
    const QString chosen = chooseHook() ? chooseHook()(Choose::SnapshotFolder, start)
                                        : QFileDialog::getExistingDirectory(this, QStringLiteral("Snapshot Folder"), start);
    if (!chosen.isEmpty())
        Edit2->setText(chosen);
}

void TForm_Preferences::SorbButton2Click()
{
    const QString start = Edit3->text();
    // Only files matching *.wav are offered, starting from the file currently shown. An empty
    // result, as from a cancel, keeps the current file.
    const QString chosen = chooseHook() ? chooseHook()(Choose::SoundFile, start)
                                        : QFileDialog::getOpenFileName(this, QStringLiteral("Sound File"), start,
                                                                       QStringLiteral("Wave File (*.wav)"));
    if (!chosen.isEmpty())
        Edit3->setText(chosen);
}
