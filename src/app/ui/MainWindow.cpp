// The main window: its controls and layout, creation, showing, closing and destruction.
#include "app/ui/MainWindow.h"

#include "media/MediaStartup.h"
#include "app/ProcessAge.h"
#include "app/ui/RunFeedback.h"
#include "app/ui/StartupLog.h"
#include "app/ui/WindowLayout.h"
#include "controls/ui/ButtonArt.h"
#include "controls/ui/MessageBox.h"
#include "convert/CompletionSound.h"
#include "convert/ConversionRun.h"
#include "convert/FolderWatcher.h"
#include "convert/JobBuilder.h"
#include "convert/PieceFolders.h"
#include "media/AVProbe.h"
#include "media/FFPlayer.h"
#include "media/FFmpegVCL.h"
#include "media/MediaLoader.h"
#include "profiles/ProfileStore.h"
#include "platform/ProgramFolder.h"
#include "player/ui/PlayerPanel.h"
#include "player/ui/VideoPanel.h"
#include "settings/IniFile.h"
#include "settings/SetupIni.h"
#include "profiles/RestoredProfiles.h"
#include "tasks/FileAdding.h"
#include "tasks/TaskListKeeper.h"
#include "tasks/TaskModel.h"
#include "tasks/TaskRules.h"
#include "tasks/ui/TaskTree.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

// Start-up timings are logged to this category at info level, which is off by default because only
// warnings and above are enabled unless the logging rules say otherwise.
Q_LOGGING_CATEGORY(lcStartup, "zandoval.startup", QtWarningMsg)

namespace {

// The default client size, which createControls also makes the window's minimum size.
constexpr int kClientWidth = TWindowLayout::kDefaultSize.width();
constexpr int kClientHeight = TWindowLayout::kDefaultSize.height();

// The start panel's picture: shown over the empty list, inviting to add files.
QPixmap startPanelPicture(QSize size)
{
    // Drawn at the size it is given (514 x 278 for the start panel): a light grey fill, a dashed
    // rounded frame inset 10 px on every side, and the hint centred in a 24 px band that starts 70
    // px above the bottom, so from y 208 to 232 at that height.
    QPixmap pm(size);
    pm.fill(QColor(242, 242, 242));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(170, 185, 200), 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(10, 10, size.width() - 20, size.height() - 20), 12, 12);
    p.setPen(QColor(90, 110, 130));
    QFont f = p.font();
    f.setPointSize(11);
    p.setFont(f);
    p.drawText(QRect(0, size.height() - 70, size.width(), 24), Qt::AlignCenter,
               "Click the button to add video or audio files");
    return pm;
}

// The profile bar's three looks (normal, hover, pressed) stacked, 489 x 21 each.
QPixmap profileBarLooks()
{
    // Band k starts at y = 21k, so normal is rows 0 to 20, hover 21 to 41 and pressed 42 to 62;
    // each is a vertical gradient from its colour made 30% lighter at the top down to the plain
    // colour.
    QPixmap pm(489, 63);
    QPainter p(&pm);
    const QColor tops[3] = {QColor(64, 96, 128), QColor(80, 120, 160), QColor(44, 70, 96)};
    for (int k = 0; k < 3; ++k) {
        QLinearGradient g(0, k * 21, 0, k * 21 + 21);
        g.setColorAt(0, tops[k].lighter(130));
        g.setColorAt(1, tops[k]);
        p.fillRect(0, k * 21, 489, 21, g);
        p.setPen(tops[k].darker(140));
        // The outline is given as 488 x 20 because a rectangle stroked with a 1 px pen covers one
        // pixel more to the right and below, which keeps it inside its 489 x 21 band.
        p.drawRect(0, k * 21, 488, 20);
    }
    return pm;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* l = new QLabel(text, parent);
    // Object names matter: applyCommandStates finds its controls and actions by them.
    l->setObjectName(name);
    l->setGeometry(geometry);
    return l;
}

// A picture button with one of the program's drawn strips, sized to one frame.
TSorbButton* makeSorb(QWidget* parent, const char* name, const char* art, QPoint pos,
                      const QString& hint, bool enabled = true)
{
    auto* b = new TSorbButton(parent);
    b->setObjectName(name);
    b->setPicture(ButtonArt::Strip(art));
    b->move(pos);
    b->setToolTip(hint);
    b->setEnabled(enabled);
    return b;
}

template <class Button>
Button* makeButton(QWidget* parent, const char* name, const QString& text, QRect geometry,
                   bool enabled = true)
{
    auto* b = new Button(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setGeometry(geometry);
    b->setEnabled(enabled);
    b->setFocusPolicy(Qt::TabFocus);  // Tab reaches it; a click leaves the focus where it was
    return b;
}

QAction* makeAction(QMenu* menu, const char* name, const QString& caption, bool enabled = true)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setEnabled(enabled);
    return a;
}

QComboBox* makeCombo(QWidget* parent, const char* name, QRect geometry)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setGeometry(geometry);
    // Strong focus: unlike the buttons from makeButton, a combo takes the focus on a click as well
    // as by Tab.
    c->setFocusPolicy(Qt::StrongFocus);
    return c;
}

}  // namespace

// The order of these calls matters: connectHandlers needs every menu and control made first, and
// FormCreate runs last because it can set terminated_ when the media libraries or profiles fail to
// load, which the caller checks through Terminated() before it makes any other window.
TForm1::TForm1(Preferences& prefs, QWidget* parent)
    : QMainWindow(parent), FFVCL(std::make_unique<TFFmpegVCL>()),
      FFPlayer(std::make_unique<TFFPlayer>()), prefs_(prefs)
{
    setObjectName("Form1");
    setWindowTitle("Zandoval");
    createMenus();
    createControls();
    connectHandlers();
    FormCreate();
}

TForm1::~TForm1()
{
    // Frees the job lists made in FormCreate; the members held in unique_ptr are destroyed after
    // this body runs.
    FormDestroy();
}

TaskModel* TForm1::Tasks() const
{
    return Tree1->Model();
}

void TForm1::createControls()
{
    auto* client = new QWidget(this);
    client->setObjectName("Panel_client");
    setCentralWidget(client);
    const int menuHeight = menuBar()->sizeHint().height();
    // The default size is also the smallest; a larger window gives the list and the player
    // the extra room (MainWindowLayout.cpp).
    setMinimumSize(kClientWidth, kClientHeight);
    resize(kClientWidth, kClientHeight);
    const int h = kClientHeight - menuHeight;  // height of the area below the menu bar

    // ---- Preview player, upper left ----
    PlayerPanel = new TPlayerPanel(*FFPlayer, prefs_, CurrentPreviewFile, client);
    // The names below are aliases for controls the player panel creates, so the window's handlers
    // reach them under the old member names.
    PlayerPanel->setGeometry(8, 6, 280, 284);
    Panel1 = PlayerPanel->Video;
    bsSkinSlider2 = PlayerPanel->Slider;
    PLAY_BAR = PlayerPanel->PlayedBar;
    Label8 = PlayerPanel->PositionLabel;
    Label9 = PlayerPanel->SlashLabel;
    Label7 = PlayerPanel->DurationLabel;
    SorbButton_play = PlayerPanel->PlayButton;
    SorbButton_pause = PlayerPanel->PauseButton;
    SorbButton_stop = PlayerPanel->StopButton;
    SorbButton_shot = PlayerPanel->ShotButton;
    SorbButton_open = PlayerPanel->OpenButton;
    SOUND_VOL = PlayerPanel->Volume;
    SOUND_ON = PlayerPanel->MuteButton;
    SOUND_OFF = PlayerPanel->UnmuteButton;
    // The log box sits inside the video area and stays hidden until something shows it.
    mmoLog = new QPlainTextEdit(Panel1);
    mmoLog->setObjectName("mmoLog");
    mmoLog->setReadOnly(true);
    mmoLog->hide();

    Label_skipped = makeLabel(client, "Label_skipped", QString(), QRect(8, 318, 280, 20));
    Label_skipped->hide();

    // ---- Task list, upper right, with the start panel over it while it is empty ----
    Tree1 = new TTaskTree(client);
    Tree1->setGeometry(296, 6, 520, 300);
    // The start panel is a child of the client area, not of the tree, so it covers the list only
    // while it is raised above it; FormCreate moves it into place and restoreTaskList hides it
    // when rows were restored.
    MAIN_LOGO = new QLabel(client);
    MAIN_LOGO->setObjectName("MAIN_LOGO");
    MAIN_LOGO->resize(514, 278);
    static_cast<QLabel*>(MAIN_LOGO)->setPixmap(startPanelPicture(MAIN_LOGO->size()));
    // The big add button is a child of the start panel, so it hides and shows with the panel.
    SorbButton_add = makeSorb(MAIN_LOGO, "SorbButton_add", "add_big", {157, 44}, "Add Files");

    // ---- Buttons below the list ----
    const int ly = 314;
    SorbButton_ADD1 = makeSorb(client, "SorbButton_ADD1", "add", {296, ly}, "Add Files");
    // Remove, the four edit buttons, Advanced and Start all begin disabled; only the add buttons
    // and Open can be used on an empty list.
    SorbButton_remove = makeSorb(client, "SorbButton_remove", "remove", {404, ly}, "Remove", false);
    button_merge = makeButton<QPushButton>(client, "button_merge", "Merge", QRect(514, ly, 72, 30), false);
    button_clip = makeButton<QPushButton>(client, "button_clip", "Clip", QRect(588, ly, 72, 30), false);
    button_effect = makeButton<QPushButton>(client, "button_effect", "Effect", QRect(662, ly, 72, 30), false);
    Button_Crop = makeButton<QPushButton>(client, "Button_Crop", "Crop", QRect(736, ly, 72, 30), false);
    Button_profile = makeButton<QPushButton>(client, "Button_profile", "Profile", QRect(782, ly, 34, 28), false);
    Button_profile->hide();
    // A zero minimum width and small padding keep each of these buttons at the 72 px width given
    // above instead of a wider style minimum.
    for (QPushButton* b : {button_merge, button_clip, button_effect, Button_Crop})
        b->setStyleSheet("QPushButton { padding: 4px 4px; min-width: 0px; }");

    // ---- Profile bar and quick output settings ----
    const int py = 364;
    Label_profile = makeLabel(client, "Label_profile", "Profile:", QRect(8, py, 70, 21));
    // The hidden label only holds the three-look strip; FormCreate copies its top 488 x 21 band,
    // the normal look, into profile_bar.
    profile_bak = new QLabel(client);
    profile_bak->setObjectName("profile_bak");
    profile_bak->setPixmap(profileBarLooks());
    profile_bak->hide();
    profile_bar = new TSorbImage(client);
    profile_bar->setObjectName("profile_bar");
    profile_bar->setGeometry(96, py, 488, 21);
    profile_bar->setCursor(Qt::PointingHandCursor);
    PROMenu = new QMenu(this);
    PROMenu->setObjectName("PROMenu");
    Button_set = makeButton<QPushButton>(client, "Button_set", "Advanced", QRect(596, py - 2, 90, 25), false);

    const int qy = 404;
    Label_size = makeLabel(client, "Label_size", "Resolution:", QRect(8, qy, 86, 24));
    Video_size = makeCombo(client, "Video_size", QRect(96, qy, 130, 24));
    Label_vbr = makeLabel(client, "Label_vbr", "Video Bit Rate:", QRect(240, qy, 100, 24));
    video_quality = makeCombo(client, "video_quality", QRect(342, qy, 110, 24));
    Label_abr = makeLabel(client, "Label_abr", "Audio Bit Rate:", QRect(466, qy, 100, 24));
    audio_quality = makeCombo(client, "audio_quality", QRect(568, qy, 118, 24));

    // ---- Output folder row and the start button ----
    const int oy = 444;
    Label_output = makeLabel(client, "Label_output", "Output:", QRect(8, oy, 86, 24));
    // The output folder is shown here, not typed: the box is read-only and disabled, and
    // FormCreate fills it from the settings.
    video_name1 = new QLineEdit(client);
    video_name1->setObjectName("video_name1");
    video_name1->setGeometry(96, oy, 460, 24);
    video_name1->setReadOnly(true);
    video_name1->setEnabled(false);
    SorbButton5 = makeSorb(client, "SorbButton5", "browse", {562, oy + 1},
                           "Choose the output folder");
    bsSkinButton1 = makeButton<QPushButton>(client, "bsSkinButton1", "Open", QRect(598, oy, 88, 24));

    SorbButton_RUN = makeSorb(client, "SorbButton_RUN", "start", {688, 402}, "Start Conversion",
                              false);
    (void)h;

    // ---- Context menu of the list ----
    TreePopupMenu = new QMenu(this);
    TreePopupMenu->setObjectName("TreePopupMenu");
    ChangeProfile1 = makeAction(TreePopupMenu, "ChangeProfile1", "Change &Profile");
    Effect1 = makeAction(TreePopupMenu, "Effect1", "Add &Effect");
    AddClip1 = makeAction(TreePopupMenu, "AddClip1", "Add C&lip");
    AddCrop1 = makeAction(TreePopupMenu, "AddCrop1", "Add C&rop");
    TreePopupMenu->addSeparator();
    Remove1 = makeAction(TreePopupMenu, "Remove1", "Re&move");
    Clear2 = makeAction(TreePopupMenu, "Clear2", "&Clear");
    CheckAll2 = makeAction(TreePopupMenu, "CheckAll2", "C&heck All");
    UncheckAll2 = makeAction(TreePopupMenu, "UncheckAll2", "&Uncheck All");
    TreePopupMenu->addSeparator();
    INFO1 = makeAction(TreePopupMenu, "INFO1", "&Information");
    // A finished row offers its converted file.
    TreePopupMenu->addSeparator()->setObjectName("DoneSeparator");
    OpenDone1 = makeAction(TreePopupMenu, "OpenDone1", "&Open");
    ShowInFolder1 = makeAction(TreePopupMenu, "ShowInFolder1", "Show in &folder");
    // Every entry after Information starts hidden: the named separator and the Open and Show in
    // folder entries.
    for (QAction* a : TreePopupMenu->actions().mid(TreePopupMenu->actions().indexOf(INFO1) + 1))
        a->setVisible(false);

    // ---- Tray ----
    TrayIcon1 = new QSystemTrayIcon(this);
    TrayIcon1->setObjectName("TrayIcon1");
    // The window's own icon when it has one, else the style's play icon, so the tray icon is not
    // left empty.
    TrayIcon1->setIcon(windowIcon().isNull() ? style()->standardIcon(QStyle::SP_MediaPlay)
                                             : windowIcon());
    // Made after the tray icon it reports through; convertDialogHooks calls its Finished when the
    // progress dialog gives the window back.
    Feedback = std::make_unique<RunFeedback>(*this, *TrayIcon1);
    TrayPopupMenu2 = new QMenu(this);
    TrayPopupMenu2->setObjectName("TrayPopupMenu2");
    OpenWindow1 = makeAction(TrayPopupMenu2, "OpenWindow1", "&Open Window");
    Pause1 = makeAction(TrayPopupMenu2, "Pause1", "Pause", false);
    Exit2 = makeAction(TrayPopupMenu2, "Exit2", "E&xit");

    // Not started here; connectHandlers sends its one-second timeouts to Timer_closeTimer.
    Timer_close = new QTimer(this);
    Timer_close->setObjectName("Timer_close");
    Timer_close->setInterval(1000);
    // Made last, once every control it places exists; resizeEvent does nothing while it is still
    // null.
    layout_ = std::make_unique<TWindowLayout>(*centralWidget(), *MAIN_LOGO);
}

QRect TForm1::PlayerRect() const
{
    // Worked out from the whole window size, the same size resizeEvent passes to Apply, so the two
    // agree.
    return TWindowLayout::PlayerRect(size());
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (layout_)
        layout_->Apply(size());
}

// Runs before createControls, which reads the finished menu bar's height.
void TForm1::createMenus()
{
    QMenuBar* bar = menuBar();
    File1 = bar->addMenu("&File");
    File1->setObjectName("File1");
    N1231 = makeAction(File1, "N1231", "&Add Files");
    N34531 = makeAction(File1, "N34531", "Add F&older");
    // Information and all the Edit and Tools entries begin disabled, like their buttons.
    Information1 = makeAction(File1, "Information1", "&Information", false);
    N5671 = makeAction(File1, "N5671", "&Preferences...");
    File1->addSeparator();
    Exit1 = makeAction(File1, "Exit1", "E&xit");

    Edit1 = bar->addMenu("&Edit");
    Edit1->setObjectName("Edit1");
    Remove2 = makeAction(Edit1, "Remove2", "&Remove", false);
    Clear1 = makeAction(Edit1, "Clear1", "&Clear", false);
    SelectAll1 = makeAction(Edit1, "SelectAll1", "Select &All", false);
    ProfileSettings1 = makeAction(Edit1, "ProfileSettings1", "&Profile Settings", false);
    CheckAll1 = makeAction(Edit1, "CheckAll1", "C&heck All", false);
    UncheckAll1 = makeAction(Edit1, "UncheckAll1", "&Uncheck All", false);

    Tools1 = bar->addMenu("&Tools");
    Tools1->setObjectName("Tools1");
    casdf1 = makeAction(Tools1, "casdf1", "Add &Profile", false);
    Merge1 = makeAction(Tools1, "Merge1", "&Merge", false);
    Clip1 = makeAction(Tools1, "Clip1", "C&lip", false);
    Crop1 = makeAction(Tools1, "Crop1", "C&rop", false);
    Effects1 = makeAction(Tools1, "Effects1", "&Effects", false);

    Actions1 = bar->addMenu("&Actions");
    Actions1->setObjectName("Actions1");
    StartConversion1 = makeAction(Actions1, "StartConversion1", "&Start Conversion");
    AfterDone1 = Actions1->addMenu("&After Done");
    AfterDone1->setObjectName("AfterDone1");
    // The exclusive group makes the six After Done choices behave as one radio set.
    auto* afterDone = new QActionGroup(this);
    afterDone->setExclusive(true);
    const std::pair<QAction**, std::pair<const char*, const char*>> items[] = {
        {&NoActions1, {"NoActions1", "&No Action"}},
        {&Exit3, {"Exit3", "E&xit"}},
        {&OpenDestinationFolder1, {"OpenDestinationFolder1", "&Open Destination Folder"}},
        {&ExitandOpenDestinaltionFolder1,
         {"ExitandOpenDestinaltionFolder1", "Exit and Open &Destination Folder"}},
        {&RestartComputer1, {"RestartComputer1", "&Restart Computer"}},
        {&ShutDown1, {"ShutDown1", "&Shut Down"}},
    };
    // Each entry gives the member to fill, its object name and its caption.
    for (const auto& [member, names] : items) {
        *member = makeAction(AfterDone1, names.first, names.second);
        (*member)->setCheckable(true);
        afterDone->addAction(*member);
    }
    // The choice at start; with the exclusive group one choice is checked from here on.
    NoActions1->setChecked(true);

    Help1 = bar->addMenu("&Help");
    Help1->setObjectName("Help1");
    HomePage1 = makeAction(Help1, "HomePage1", "Home Pa&ge");
    ProductPage1 = makeAction(Help1, "ProductPage1", "&Product Page");
    Help2 = makeAction(Help1, "Help2", "&Help");
    Email1 = makeAction(Help1, "Email1", "&Email");
    About1 = makeAction(Help1, "About1", "&About");
}

// Runs after createMenus and createControls, because every connection needs its sender to exist.
void TForm1::connectHandlers()
{
    // Task list.
    connect(Tree1, &TTaskTree::selectionChange, this, &TForm1::Tree1Change);
    connect(Tree1, &TTaskTree::listClicked, this, &TForm1::Tree1Click);
    connect(Tree1, &TTaskTree::rowChecked, this, &TForm1::Tree1Checked);
    connect(Tree1, &TTaskTree::afterPaint, this, &TForm1::Tree1AfterPaint);
    // The column widths as the user left them last time.
    Tree1->RestoreColumnWidths(SetupIni::TaskColumns());
    // Connected only after the restore above, so that restoring cannot save the same widths back;
    // from here on each change is written to the settings.
    connect(Tree1, &TTaskTree::columnWidthsChanged, this,
            [](const std::vector<int>& widths) { SetupIni::SetTaskColumns(widths); });
    connect(Tree1, &TTaskTree::popupRequested, this, [this](TaskRow* row, const QPoint& pos) {
        // Tree1GetPopupMenu may return null for a row, and then no menu opens.
        if (QMenu* menu = Tree1GetPopupMenu(row))
            menu->popup(pos);
    });

    // Generic over the button type: the clicked signal is taken from the button's own class, so
    // picture buttons and push buttons connect through one helper.
    auto onClick = [this](auto* b, void (TForm1::*handler)()) {
        using Button = std::remove_pointer_t<decltype(b)>;
        connect(b, &Button::clicked, this, handler);
    };
    auto onAction = [this](QAction* a, void (TForm1::*handler)()) {
        connect(a, &QAction::triggered, this, handler);
    };

    // Adding and removing.
    onClick(SorbButton_add, &TForm1::SorbButton_addClick);
    onClick(SorbButton_ADD1, &TForm1::SorbButton_addClick);
    onClick(SorbButton_remove, &TForm1::SorbButton_removeClick);
    onAction(N1231, &TForm1::N1231Click);
    onAction(N34531, &TForm1::N34531Click);
    onAction(Remove1, &TForm1::Remove1Click);
    onAction(Remove2, &TForm1::Remove2Click);
    onAction(Clear1, &TForm1::Clear1Click);
    onAction(Clear2, &TForm1::Clear2Click);
    onAction(SelectAll1, &TForm1::SelectAll1Click);
    onAction(CheckAll1, &TForm1::CheckAll1Click);
    onAction(CheckAll2, &TForm1::CheckAll2Click);
    onAction(UncheckAll1, &TForm1::UncheckAll1Click);
    onAction(UncheckAll2, &TForm1::UncheckAll2Click);
    acceptFileDrops();

    // Commands.
    onAction(Information1, &TForm1::Information1Click);
    onAction(N5671, &TForm1::N5671Click);
    onAction(Exit1, &TForm1::Exit1Click);
    onAction(ProfileSettings1, &TForm1::ProfileSettings1Click);
    onAction(casdf1, &TForm1::casdf1Click);
    onAction(Merge1, &TForm1::Merge1Click);
    onAction(Clip1, &TForm1::Clip1Click);
    onAction(Crop1, &TForm1::Crop1Click);
    onAction(Effects1, &TForm1::Effects1Click);
    onAction(StartConversion1, &TForm1::StartConversion1Click);
    onAction(NoActions1, &TForm1::NoActions1Click);
    onAction(Exit3, &TForm1::Exit3Click);
    onAction(OpenDestinationFolder1, &TForm1::OpenDestinationFolder1Click);
    onAction(ExitandOpenDestinaltionFolder1, &TForm1::ExitandOpenDestinaltionFolder1Click);
    onAction(RestartComputer1, &TForm1::RestartComputer1Click);
    onAction(ShutDown1, &TForm1::ShutDown1Click);
    onAction(HomePage1, &TForm1::HomePage1Click);
    onAction(ProductPage1, &TForm1::ProductPage1Click);
    onAction(Help2, &TForm1::Help2Click);
    onAction(Email1, &TForm1::Email1Click);
    onAction(About1, &TForm1::About1Click);
    onAction(ChangeProfile1, &TForm1::ChangeProfile1Click);
    onAction(Effect1, &TForm1::Effect1Click);
    onAction(AddClip1, &TForm1::AddClip1Click);
    onAction(AddCrop1, &TForm1::AddCrop1Click);
    onAction(INFO1, &TForm1::INFO1Click);
    onAction(OpenDone1, &TForm1::OpenDoneClick);
    onAction(ShowInFolder1, &TForm1::ShowInFolderClick);
    onClick(SorbButton5, &TForm1::SorbButton5Click);
    onClick(bsSkinButton1, &TForm1::bsSkinButton1Click);
    onAction(OpenWindow1, &TForm1::OpenWindow1Click);
    onAction(Pause1, &TForm1::Pause1Click);
    onAction(Exit2, &TForm1::Exit2Click);
    connect(Timer_close, &QTimer::timeout, this, &TForm1::Timer_closeTimer);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A double click has its own handler; any other activation, such as a single or
                // context click, activates the window and opens the tray menu at the cursor.
                if (reason == QSystemTrayIcon::DoubleClick) {
                    TrayIcon1DblClick();
                    return;
                }
                activateWindow();
                TrayPopupMenu2->popup(QCursor::pos());
            });

    // Player: its panel handles its own controls; the player's events go through the window.
    attachPlayerEvents();

    // Profiles and output settings.
    onClick(Button_profile, &TForm1::Button_profileClick);
    onClick(Button_set, &TForm1::Button_setClick);
    for (QComboBox* c : {Video_size, video_quality, audio_quality})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { Video_sizeChange(c); });
    connectProfileChooser();

    // Conversion and edits.
    onClick(SorbButton_RUN, &TForm1::SorbButton_RUNClick);
    onClick(button_merge, &TForm1::button_mergeClick);
    onClick(button_effect, &TForm1::button_effectClick);
    onClick(button_clip, &TForm1::button_clipClick);
    onClick(Button_Crop, &TForm1::Button_CropClick);
    createShortcuts();
}

// Uses the screen the window is on, else the primary, and its available area; for example a 1920 x
// 1040 area and an 840 x 560 frame put the top-left at (540, 240).
void TForm1::centreOnScreen()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // Before the first show the frame size may not be valid yet, so the plain window size stands
    // in; FormShow centres again once the window is shown.
    const QSize outer = frameGeometry().size().isValid() ? frameGeometry().size() : size();
    move(avail.left() + (avail.width() - outer.width()) / 2,
         avail.top() + (avail.height() - outer.height()) / 2);
}

void TForm1::FormCreate()
{
    centreOnScreen();

    // The add-files dialog: several existing files, resizable, video formats offered first.
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName("OpenDialog1");
    OpenDialog1->setFileMode(QFileDialog::ExistingFiles);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setSizeGripEnabled(true);
    QStringList filters;
    for (const std::string& f : FileAdding::OpenDialogFilters())
        filters << QString::fromStdString(f);
    OpenDialog1->setNameFilters(filters);
    // kInitialFilter is an index into the list OpenDialogFilters returns and must be within it.
    OpenDialog1->selectNameFilter(filters.at(FileAdding::kInitialFilter));
    // The file-name suggestions come once a typed folder has been read, which can be after the
    // dialog has closed: detached, they cannot open over this window and take its keys. The
    // name box attaches them again when it next has the focus.
    connect(OpenDialog1, &QDialog::finished, OpenDialog1, [dialog = OpenDialog1] {
        for (QCompleter* suggestions : dialog->findChildren<QCompleter*>())
            suggestions->setWidget(nullptr);
    });

    // Placed over the list, which starts at (296, 6) in the client area, and raised so it covers
    // the tree.
    MAIN_LOGO->move(299, 23);
    MAIN_LOGO->raise();
    // The task counter starts at zero before restoreTaskList hands it to the task list keeper.
    NextTaskID = 0;

    qCInfo(lcStartup, "controls made %ld ms after the process started", ProcessAgeMs());
    AVProbe1 = std::make_unique<TAVProbe>();
    // The libraries are looked for in a LibAV folder in the program's folder; on failure the
    // window marks itself terminated and returns before any settings, profiles or tasks are
    // loaded, and CreateProgramWindows then deletes it.
    if (const std::string engine = ProgramFolder::programDir() + "LibAV"; !LoadMediaLibraries(engine)) {
        // The box keeps its one sentence; why the loader refused the folder is in its details
        // and the log.
        const QString reason = QString::fromStdString(MediaLoader::LastError());
        qWarning("Zandoval: the media engine in %s cannot be loaded: %s", engine.c_str(), qUtf8Printable(reason));
        SkinMessage::Warning(nullptr, "Can not find required files, please reinstall!", reason);
        terminated_ = true;
        return;
    }

    qCInfo(lcStartup, "media libraries loaded %ld ms after the process started", ProcessAgeMs());
    // The profile bar's background in its normal look.
    profile_bar->setPicture(profile_bak->pixmap().copy(0, 0, 488, 21));

    // Settings files that cannot be read are passed over with their defaults; the user hears
    // of it once.
    if (const auto problems = SetupIni::SettingsFileProblems(ProgramFolder::settingsDir()); !problems.empty()) {
        QString text = "Some settings could not be read; their defaults are used:";
        for (const std::string& p : problems) {
            text += "\n" + QString::fromStdString(p);
            qWarning("Zandoval: %s", p.c_str());
        }
        SkinMessage::Warning(nullptr, text);
    }
    // Filled before the leftover sweep below, which reads the output folder back from this box.
    video_name1->setText(QString::fromStdString(SetupIni::OutputDir()));
    // A conversion killed part-way (a crash, a power cut) leaves nothing that looks finished.
    TFFmpegVCL::RemoveLeftovers(video_name1->text().toStdString());
    // The default merge folder is swept too, and its unfinished pieces are removed.
    TFFmpegVCL::RemoveLeftovers(DefaultMergeFolder());
    PieceFolders::RemoveDeadPieces(DefaultMergeFolder());

    // The job lists are made before the task list is cleared and filled; FormDestroy frees them.
    CreateJobLists();
    Tasks()->Clear();

    // Profiles load before the task list is restored, since RestoreTaskProfiles matches restored
    // tasks against them; a failure ends start-up the same way the library failure does.
    if (!LoadProfilesAtStart()) {
        SkinMessage::Warning(nullptr, "Can not find required files, please reinstall!");
        terminated_ = true;
        return;
    }
    restoreTaskList();
    // Once the dialogs exist: the preferences dialog's closing is followed.
    QTimer::singleShot(0, this, &TForm1::StartWatching);
    qCInfo(lcStartup, "main window created %ld ms after the process started", ProcessAgeMs());
}

void TForm1::restoreTaskList()
{
    // The keeper saves to Tasks.json in the settings folder; a restore warning is logged and
    // shown, but start-up goes on.
    TaskKeeper = std::make_unique<TaskListKeeper>(*Tasks(), NextTaskID,
                                                  ProgramFolder::settingsDir() + "Tasks.json");
    if (const std::string warning = TaskKeeper->Restore(); !warning.empty()) {
        qWarning("Zandoval: %s", warning.c_str());
        SkinMessage::Warning(nullptr, QString::fromStdString(warning));
    }
    RestoreTaskProfiles(*Tasks(), *Profiles);
    // The start panel goes only when rows came back; an empty list keeps it showing.
    if (!Tasks()->IsEmpty())
        MAIN_LOGO->hide();
    // A box for each failed save while the program runs; FormClose swaps it for a log line.
    connect(TaskKeeper.get(), &TaskListKeeper::saveFailed, this, [this](const QString& reason) {
        SkinMessage::Warning(this, "The task list could not be saved; it may be lost when the program ends.\n" + reason);
    });
    qCInfo(lcStartup, "task list restored: %d rows", static_cast<int>(Tasks()->AllRows().size()));
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events, which come from the window system, are skipped; only a show the
    // program asks for marks shownOnce_ and schedules FormShow.
    if (event->spontaneous())
        return;
    shownOnce_ = true;
    // Let waiting messages run before the update check.
    QTimer::singleShot(0, this, &TForm1::FormShow);
}

void TForm1::FormShow()
{
    RunStartupUpdateCheck();
    // Centred again now that the frame size is known.
    centreOnScreen();
    qCInfo(lcStartup, "main window shown %ld ms after the process started", ProcessAgeMs());
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
    QMainWindow::closeEvent(event);
    // Closing the main window ends the program, even with another window still open.
    QCoreApplication::quit();
}

void TForm1::FormClose()
{
    // closed_ lets only the first call do anything, however often the window is closed.
    if (closed_)
        return;
    closed_ = true;
    // Folder watching stops first, and the preview is muted, before the running conversion is
    // stopped.
    Watcher.reset();
    MutePreview();
    if (FFVCL->Tag != -1) {
        FFVCL->Tag = -1;
        // Any exception from stopping the run, detaching the player's events or freeing the probe
        // ends in a beep, so closing still reaches the task list save below.
        try {
            StopConversionForClose();
            DetachPlayerEvents();
            AVProbe1.reset();
        } catch (...) {
            QApplication::beep();
        }
    }
    // A change still waiting for its save (the stopped run's states) is saved now; one already
    // on its way is waited for when the keeper goes. No box now: the program is ending, perhaps
    // at a signal.
    if (TaskKeeper && TaskKeeper->Pending()) {
        // The box connection is dropped and replaced by a log line, then the save runs at once.
        TaskKeeper->disconnect(this);
        connect(TaskKeeper.get(), &TaskListKeeper::saveFailed, this, [](const QString& reason) {
            qWarning("Zandoval: the task list could not be saved: %s", qUtf8Printable(reason));
        });
        TaskKeeper->SaveNow();
    }
}

void TForm1::FormDestroy()
{
    // Frees the job lists made by CreateJobLists in FormCreate.
    FreeJobLists();
}

void TForm1::ActivateFromSecondCopy()
{
    // Only a window that has been shown comes forward: during the splash there is none yet.
    if (!shownOnce_ || terminated_)
        return;
    if (InTray()) {
        // Hidden in the tray: come back as the tray's "Open Window" does.
        OpenWindow1Click();
        return;
    }
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    // A modal window that was open stays above the main window and keeps the input.
    RaiseModalWindows();
}

// On the first call each command's control is found once by its object name, a widget first and
// then a menu action, and cached in Cmd order; later calls reuse that cache. A command with no
// state set, or with no control of that name, is left as it is.
void TForm1::applyCommandStates(const CommandStates& states)
{
    if (commandTargets_.empty()) {
        for (int i = 0; i < static_cast<int>(Cmd::Count); ++i) {
            const QString name = QString::fromLatin1(CmdName(static_cast<Cmd>(i)));
            QObject* target = findChild<QWidget*>(name);
            if (!target)
                target = findChild<QAction*>(name);
            // A null is cached too, so that index i stays aligned with command i.
            commandTargets_.push_back(target);
        }
    }
    for (int i = 0; i < static_cast<int>(Cmd::Count); ++i) {
        const auto state = states.Get(static_cast<Cmd>(i));
        QObject* target = commandTargets_[static_cast<size_t>(i)];
        if (!state || !target)
            continue;
        if (auto* w = qobject_cast<QWidget*>(target))
            w->setEnabled(*state);
        else if (auto* a = qobject_cast<QAction*>(target))
            a->setEnabled(*state);
    }
}
