#include "app/ui/Application.h"

#include "app/ui/AccessibleNames.h"
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "app/ui/RunFeedback.h"
#include "app/ui/Splash.h"
#include "controls/ui/Accessible.h"
#include "convert/ConversionRun.h"
#include "convert/ui/Form_Convert.h"
#include "convert/ui/Form_Merge.h"
#include "editors/ui/Form_clip.h"
#include "editors/ui/Form_crop.h"
#include "editors/ui/Form_effect.h"
#include "profiles/ProfileStore.h"
#include "profiles/ui/Form_SavePro.h"
#include "profiles/ui/Form_seting.h"
#include "settings/Preferences.h"
#include "settings/ui/Form_About.h"
#include "settings/ui/Form_Preferences.h"
#include "settings/ui/Form_Update.h"
#include "settings/ui/Form_info.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The program's preferences: made before the windows, which read and edit them, and gone after.
std::unique_ptr<Preferences>& programPreferences()
{
    static std::unique_ptr<Preferences> prefs;
    return prefs;
}

// The profile settings dialog works on the main window's selected task and quick output lists.
// The main window is destroyed after the dialog, so the dialog may keep it.
ProfileSettingsHost profileSettingsHost(TForm1& main)
{
    ProfileSettingsHost host;
    host.selectedTask = [&main] { return TopRow(main.Tree1->FirstSelected()); };
    host.profiles = [&main] { return main.Profiles.get(); };
    host.outputLists = &main.OutputLists;
    host.showTask = [&main](TaskRow* task) { main.FillOutputCombos(task); };
    host.listsChosen = [&main] { main.Video_sizeChange(nullptr); };
    host.taskChanged = [&main](TaskRow* task) {
        main.Tasks()->RowChanged(task);
        main.Tree1->viewport()->update();
    };
    host.userProfilesChanged = [&main] {
        main.RebuildUserMenu();
        // A renamed profile's tasks show its new name.
        for (TaskRow* r = main.Tasks()->First(); r; r = main.Tasks()->Next(r))
            if (r->Level() == 0 && main.Profiles->IsUserProfile(r->data.ProfileIndex) &&
                r->data.ProfileName != main.Profiles->Formats[static_cast<size_t>(r->data.ProfileIndex)].Name) {
                r->data.ProfileName = main.Profiles->Formats[static_cast<size_t>(r->data.ProfileIndex)].Name;
                main.Tasks()->RowChanged(r);
            }
    };
    host.saveAsDialog = [] { return Form_SavePro; };
    host.videoSize = main.Video_size;
    host.videoQuality = main.video_quality;
    host.audioQuality = main.audio_quality;
    return host;
}

// The progress dialog locks the main window while a run reads its task list and sends the
// program to its tray. The main window is destroyed after the dialog, so the dialog may keep it.
TConvertDialogHooks convertDialogHooks(TForm1& main)
{
    TConvertDialogHooks hooks;
    hooks.setWindowEnabled = [&main](bool on) {
        main.setEnabled(on);
        // The dialog has gone: however the run ended, the title is the program's again.
        if (on && main.Feedback)
            main.Feedback->Finished(0, 0, false);
    };
    hooks.toTray = [&main] {
        main.MinimizeToTray();
        return main.InTray();
    };
    hooks.inTray = [&main] { return main.InTray(); };
    return hooks;
}

}  // namespace

bool CreateProgramWindows()
{
    // Before any window exists: an accessible object made for a control (a name set in a
    // constructor makes one) is kept, so the picture buttons' own kind must be known first.
    Accessible::InstallFactory();
    programPreferences() = std::make_unique<Preferences>();
    Form1 = new TForm1(*programPreferences());
    if (Form1->Terminated()) {
        delete Form1;
        Form1 = nullptr;
        programPreferences().reset();
        return false;
    }
    Form_Convert = new TForm_Convert(*Form1->Run, convertDialogHooks(*Form1), Form1);
    Form_seting = new TForm_seting(profileSettingsHost(*Form1), Form1);
    Form_effect = new TForm_effect(Form1);
    Form_Merge = new TForm_Merge(Form1);
    Form_SavePro = new TForm_SavePro(Form1);
    Form_clip = new TForm_clip(*Form1->FFPlayer, Form1);
    Form_Preferences = new TForm_Preferences(*programPreferences(), Form1);
    QObject::connect(Form_Preferences, &TForm_Preferences::afterDoneChanged, Form1,
                     &TForm1::AfterDoneChanged);
    Form_info = new TForm_info([main = Form1] { return main->CurrentPreviewFile; }, Form1);
    logo_flash = new Tlogo_flash;
    Form_About = new TForm_About(Form1);
    Form_crop = new TForm_crop(Form1);
    Form_Update = new TForm_Update(Form_Preferences, Form_About, [main = Form1] { main->close(); }, Form1);
    NameProgramControls();
    return true;
}

namespace {
template <class T>
void destroy(T*& window)
{
    delete window;
    window = nullptr;
}
}  // namespace

void DestroyProgramWindows()
{
    destroy(Form_Update);
    destroy(Form_crop);
    destroy(Form_About);
    destroy(logo_flash);
    destroy(Form_info);
    destroy(Form_Preferences);
    destroy(Form_clip);
    destroy(Form_SavePro);
    destroy(Form_Merge);
    destroy(Form_effect);
    destroy(Form_seting);
    destroy(Form_Convert);
    destroy(Form1);
    programPreferences().reset();
}

void RunSplash(bool show)
{
    if (!logo_flash)
        return;
    if (!show) {
        destroy(logo_flash);
        return;
    }
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->geometry();
        logo_flash->move(r.left() + (r.width() - logo_flash->width()) / 2,
                         r.top() + (r.height() - logo_flash->height()) / 2);
    }
    logo_flash->exec();
    destroy(logo_flash);
}
