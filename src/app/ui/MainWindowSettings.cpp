// The main window's part of the update check.
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "settings/SetupIni.h"
#include "settings/UpdateSchedule.h"
#include "settings/ui/Form_Update.h"
#include "settings/ui/UpdateCheck.h"

#include <QDate>

// Runs on every showing of the main window: counts the days the program was started and
// checks for an update when the chosen interval has passed.
void TForm1::RunStartupUpdateCheck()
{
    const std::string today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    const UpdateSchedule::Step step = UpdateSchedule::OnStart(SetupIni::Date(), SetupIni::DateCount(), today,
                                                              SetupIni::Autoupdate(), SetupIni::Update());
    if (step.changed) {
        SetupIni::SetDateCount(step.count);
        SetupIni::SetDate(step.date);
    }
    if (step.check && Form_Update)
        Form_Update->Check->Button_nowClick();
}
