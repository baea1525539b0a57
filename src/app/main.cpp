#include "app/CommandLine.h"
#include "app/EndingSignals.h"
#include "app/ProcessAge.h"
#include "app/ui/Application.h"
#include "app/ui/FileHandOver.h"
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "app/ui/SingleInstance.h"
#include "app/ui/StartupLog.h"
#include "controls/ui/MessageBox.h"
#include "controls/ui/Skin.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

bool g_starting = true;
QtMessageHandler g_defaultHandler = nullptr;

void noDisplay(const char* why)
{
    std::fprintf(stderr, "Zandoval needs a graphical display: %s\n", why);
}

// While the toolkit starts, a display it cannot reach ends the program with one clear line
// instead of the toolkit's own messages and an abort.
void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_starting) {
        if (type == QtFatalMsg) {
            noDisplay("the display could not be opened.");
            std::fflush(stderr);
            ::_exit(1);
        }
        if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0)
            return;
    }
    if (g_defaultHandler)
        g_defaultHandler(type, context, message);
}

bool displayNamed()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;  // an explicit platform (offscreen, vnc ...) needs no display variable
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(var); v && *v)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!displayNamed()) {
        noDisplay("no DISPLAY or WAYLAND_DISPLAY is set.");
        return 1;
    }
    g_defaultHandler = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    g_starting = false;
    QApplication::setApplicationName("Zandoval");
    Skin::Apply(app);
    QApplication::setWindowIcon(
        QIcon(QString::fromStdString(ProgramFolder::programDir() + "zandoval.png")));
    qCInfo(lcStartup, "toolkit ready %ld ms after the process started", ProcessAgeMs());

    // Files and folders to add ("Open with" of a file manager).
    const QStringList files = CommandLine::Paths(QCoreApplication::arguments().mid(1), QDir::currentPath());
    SingleInstance instance("Brunk_Crelvin");
    const SingleInstance::Role role = instance.Start();
    if (role == SingleInstance::Role::Secondary) {
        instance.HandOver(files);
        return 0;
    }
    if (role == SingleInstance::Role::Unanswered) {
        // A second window on the same task list would convert its tasks twice.
        SkinMessage::Warning(nullptr, QString("Zandoval is already running, but it does not answer at %1. Wait until "
                                              "it responds or end it, then start Zandoval again.%2")
                                          .arg(instance.Path(), files.isEmpty() ? "" : " The files given were not added."));
        return 1;
    }

    // A logout, `kill` or Ctrl-C closes the main window as its close button does (a run is
    // stopped, its partial outputs removed, the settings kept). Set before anything can start
    // SDL's sound, whose own handlers would otherwise take these signals and nobody would answer.
    bool ending = false;
    EndingSignals endingSignals;
    QObject::connect(&endingSignals, &EndingSignals::received, &endingSignals, [&ending](int signal) {
        ending = true;
        qCInfo(lcStartup, "signal %d: the main window closes", signal);
        if (Form1)
            Form1->close();  // ends the event loops, also a modal window's
    });

    if (!CreateProgramWindows())
        return 1;
    QObject::connect(&instance, &SingleInstance::activationRequested, Form1,
                     &TForm1::ActivateFromSecondCopy);
    auto* handOver = new TFileHandOver(Form1, Form1);
    QObject::connect(&instance, &SingleInstance::filesRequested, handOver, &TFileHandOver::Add);
    if (!files.isEmpty())
        handOver->Add(files);
    // Tests that start the real program skip the splash's deliberate delay.
    RunSplash(!qEnvironmentVariableIsSet("ZANDOVAL_TEST_NO_SPLASH"));
    if (ending) {
        // Asked to end before the main window was shown.
        Form1->close();
        DestroyProgramWindows();
        return 0;
    }
    Form1->show();
    // Tests that end the real program while it plays start the playing of the file given.
    if (qEnvironmentVariableIsSet("ZANDOVAL_TEST_PLAY")) {
        auto* chosen = new QTimer(Form1);
        QObject::connect(chosen, &QTimer::timeout, Form1, [chosen] {
            if (Form1->CurrentPreviewFile.empty())
                return;  // the files given are added once the window shows
            chosen->stop();
            Form1->SorbButton_play->clicked();
        });
        chosen->start(50);
    }
    // Tests that kill the real program during a run start the run once the list has tasks
    // (added from the command line or restored) and the start button takes them.
    if (qEnvironmentVariableIsSet("ZANDOVAL_TEST_START")) {
        auto* ready = new QTimer(Form1);
        QObject::connect(ready, &QTimer::timeout, Form1, [ready] {
            if (Form1->AddingFiles() || !Form1->SorbButton_RUN->isEnabled())
                return;
            ready->stop();
            Form1->SorbButton_RUN->clicked();
        });
        ready->start(50);
    }
    const int rc = app.exec();
    DestroyProgramWindows();
    return rc;
}
