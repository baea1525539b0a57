// The main window's completion sound and after-done actions.
#include "app/ui/MainWindow.h"

#include "app/ui/Forms.h"
#include "convert/CompletionSound.h"
#include "convert/ui/Form_Convert.h"
#include "platform/SystemPower.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/PowerCountdown.h"
#include "settings/Preferences.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

void TForm1::PlayCompletionSound()
{
    // Read at each finished task, so turning the sound off during a run counts at once.
    if (!Prefs().SoundOn())
        return;
    if (!CompletionSound)
        CompletionSound = std::make_unique<TCompletionSound>();
    CompletionSound->Play(Prefs().SoundFile());
}

void TForm1::RunAfterDoneAction()
{
    const int index = Prefs().AfterDone();
    auto finishAndExit = [this] {
        // The dialog shows "Finish": pressing it stops its clock and closes it.
        if (Form_Convert)
            Form_Convert->Button_SPClick();
        Timer_close->start();
    };
    switch (index) {
    case 1:
        finishAndExit();
        break;
    case 2:
        Desktop::OpenFolderOrWarn(Form_Convert, video_name1->text());
        break;
    case 3:
        finishAndExit();
        Desktop::OpenFolderOrWarn(this, video_name1->text());
        break;
    case 4:
        StartPowerCountdown(SystemPower::Action::Reboot);
        break;
    case 5:
        StartPowerCountdown(SystemPower::Action::PowerOff);
        break;
    default:
        break;
    }
}

void TForm1::StartPowerCountdown(SystemPower::Action action)
{
    // A window of its own, above the progress dialog (which is modal) and shown even with the
    // main window in the tray; it goes when it is answered or with the main window.
    auto* box = new TPowerCountdown(action, PowerCountdownSeconds);
    box->setWindowModality(Qt::ApplicationModal);
    connect(this, &QObject::destroyed, box, [box] { delete box; });
    box->show();
    box->raise();
    box->activateWindow();
}

void TForm1::AfterDoneChanged(int index)
{
    QAction* const items[] = {NoActions1,       Exit3,           OpenDestinationFolder1,
                              ExitandOpenDestinaltionFolder1, RestartComputer1, ShutDown1};
    if (index >= 0 && index < static_cast<int>(std::size(items)))
        items[index]->setChecked(true);
}
