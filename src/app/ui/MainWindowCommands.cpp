// The main window's menu commands, output folder row, tray, web links and close timer.
#include "app/ui/MainWindow.h"

#include "app/ui/Forms.h"
#include "convert/ui/Form_Convert.h"
#include "media/FFmpegVCL.h"
#include "platform/ProgramFolder.h"
#include "controls/ui/MessageBox.h"
#include "platform/ui/DesktopOpen.h"
#include "settings/ProductLinks.h"
#include "settings/SetupIni.h"
#include "settings/ui/Form_About.h"
#include "settings/ui/Form_Preferences.h"
#include "settings/ui/Form_info.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

namespace {

void openUrl(const QUrl& url)
{
    // Where the desktop cannot open it, a box over the main window gives the address to copy.
    Desktop::OpenUrl(url, Form1);
}

// The after-done choice lives in the preferences' list; its change handler moves the menu's
// radio check. Until that list exists the menu keeps the check itself.
void chooseAfterDone(QAction* item, int index)
{
    if (Form_Preferences)
        if (auto* list = Form_Preferences->findChild<QComboBox*>("ComboBox1"))
            list->setCurrentIndex(index);
    item->setChecked(true);
}

void showModal(QDialog* dialog)
{
    if (dialog)
        dialog->exec();
}

}  // namespace

void TForm1::Information1Click()
{
    showModal(Form_info);
}

void TForm1::INFO1Click()
{
    showModal(Form_info);
}

// Profiles are offered before the preferences dialog opens, so it opens with them already in
// place.
void TForm1::N5671Click()
{
    OfferWatchProfiles();
    showModal(Form_Preferences);
}

void TForm1::Exit1Click()
{
    close();
}

// The menu item (also F2) does nothing while the profile button is disabled, so it cannot reach
// settings that the button itself would refuse.
void TForm1::ProfileSettings1Click()
{
    if (Button_set->isEnabled())
        Button_setClick();
}

// The profile menu pops up 200 pixels right of and 330 pixels above the profile bar's top-left
// corner, mapped through the window to screen coordinates.
void TForm1::casdf1Click()
{
    PROMenu->popup(mapToGlobal(profile_bar->mapTo(this, QPoint(200, -330))));
}

void TForm1::ChangeProfile1Click()
{
    casdf1Click();
}

void TForm1::Merge1Click()
{
    if (button_merge->isEnabled())
        button_mergeClick();
}

void TForm1::Clip1Click()
{
    if (button_clip->isEnabled())
        button_clipClick();
}

void TForm1::AddClip1Click()
{
    Clip1Click();
}

// This runs whatever the crop button's state; the handler returns by itself when no top row is
// selected, for merge rows, or when its dialog is absent.
void TForm1::Crop1Click()
{
    Button_CropClick();
}

void TForm1::AddCrop1Click()
{
    Button_CropClick();
}

void TForm1::Effects1Click()
{
    if (button_effect->isEnabled())
        button_effectClick();
}

void TForm1::Effect1Click()
{
    Effects1Click();
}

void TForm1::StartConversion1Click()
{
    if (SorbButton_RUN->isEnabled())
        SorbButton_RUNClick();
}

// The indices 0 to 5 follow the preferences list and the array in AfterDoneChanged: none, exit,
// open folder, exit and open folder, restart, shut down.
void TForm1::NoActions1Click()
{
    chooseAfterDone(NoActions1, 0);
}

void TForm1::Exit3Click()
{
    chooseAfterDone(Exit3, 1);
}

void TForm1::OpenDestinationFolder1Click()
{
    chooseAfterDone(OpenDestinationFolder1, 2);
}

void TForm1::ExitandOpenDestinaltionFolder1Click()
{
    chooseAfterDone(ExitandOpenDestinaltionFolder1, 3);
}

void TForm1::RestartComputer1Click()
{
    chooseAfterDone(RestartComputer1, 4);
}

void TForm1::ShutDown1Click()
{
    chooseAfterDone(ShutDown1, 5);
}

void TForm1::HomePage1Click()
{
    openUrl(QUrl(ProductLinks::kHomePage));
}

void TForm1::ProductPage1Click()
{
    openUrl(QUrl(ProductLinks::kProductPage));
}

// The help page is a local file in the program folder, opened with the same fallback box as the
// web links.
void TForm1::Help2Click()
{
    openUrl(QUrl::fromLocalFile(QString::fromStdString(ProgramFolder::programDir() + "Help.html")));
}

void TForm1::Email1Click()
{
    openUrl(QUrl(QString("mailto:") + ProductLinks::kSupportAddress));
}

// The box is centred on the primary screen's available area; for example, an area of 1920 by 1040
// at 0,0 and a 400 by 300 box gives 760,370. Without a screen it opens where it last was.
void TForm1::About1Click()
{
    if (!Form_About)
        return;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        Form_About->move(r.left() + (r.width() - Form_About->width()) / 2,
                         r.top() + (r.height() - Form_About->height()) / 2);
    }
    Form_About->exec();
}

// The dialog starts at the current output text. Cancelling returns an empty string and changes
// nothing. The field keeps the new folder even when it cannot be stored, so only the warning tells
// the user it will not persist.
void TForm1::SorbButton5Click()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, "Please Select Folder...", video_name1->text(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (folder.isEmpty())
        return;
    video_name1->setText(folder);
    if (!SetupIni::SetOutputDir(folder.toStdString()))
        SkinMessage::Warning(this, QString("The output folder could not be stored: %1 cannot be "
                                           "written.")
                                       .arg(QString::fromStdString(SetupIni::Path())));
}

void TForm1::bsSkinButton1Click()
{
    Desktop::OpenFolderOrWarn(this, video_name1->text());
}

// Without a system tray the window is only minimized and inTray_ is left unchanged.
void TForm1::MinimizeToTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        showMinimized();
        return;
    }
    inTray_ = true;
    TrayIcon1->show();
    hide();
}

void TForm1::RestoreFromTray()
{
    inTray_ = false;
    TrayIcon1->hide();
    showNormal();
    raise();
    activateWindow();
}

void TForm1::TrayIcon1DblClick()
{
    OpenWindow1Click();
}

// Pending events are handled before the progress dialog is shown again, so the dialog comes up
// after the restored window and sits above it.
void TForm1::OpenWindow1Click()
{
    RestoreFromTray();
    if (ConvertShowing()) {
        QCoreApplication::processEvents();
        Form_Convert->show();
    }
    RaiseModalWindows();
}

// The timer is stopped first so it fires only once; RunAfterDoneAction starts it for the two exit
// choices.
void TForm1::Timer_closeTimer()
{
    Timer_close->stop();
    close();
}
