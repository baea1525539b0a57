// The completion sound and the after-done actions at the end of real runs.
#include "RunFixture.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "app/ui/RunFeedback.h"
#include "convert/CompletionSound.h"
#include "convert/ui/Form_Convert.h"
#include "media/FFmpegVCL.h"
#include "platform/DesktopNotify.h"
#include "platform/SystemPower.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/PowerCountdown.h"
#include "settings/ui/Form_Preferences.h"
#include "support/Fixtures.h"
#include "support/OpenedUrls.h"
#include "support/FakeNotifications.h"
#include "support/PrivateBus.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using rtest::RunProgram;

namespace {

// Sounds go to SDL's silent driver; set before SDL's audio starts in this process.
const bool kSilentAudio = [] {
    qputenv("SDL_AUDIODRIVER", "dummy");
    return true;
}();

std::string copyClip(const RunProgram& p, const std::string& name)
{
    const std::string path = p.dir + name;
    fs::copy_file(rtest::clip("source.mp4"), path);
    return path;
}

void useBuiltSound()
{
    Form_Preferences->Sound_complete->setChecked(true);
    Form_Preferences->Edit3->setText(QString::fromStdString(ztest::programDir() + "/Complete.wav"));
}

// A private message bus with a stand-in for systemd-logind that records the calls it gets.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    std::vector<std::pair<QString, bool>> calls;

public slots:
    void Reboot(bool interactive) { calls.push_back({"Reboot", interactive}); }
    void PowerOff(bool interactive) { calls.push_back({"PowerOff", interactive}); }
};

struct PrivateBus {
    ztest::PrivateBus bus;
    FakeLogind logind;
    bool ready = false;

    PrivateBus()
    {
        ready = bus.serve("fake-logind", "org.freedesktop.login1", "/org/freedesktop/login1", &logind);
        SystemPower::setBusAddressForTesting(bus.address);
    }
    ~PrivateBus() { SystemPower::setBusAddressForTesting({}); }
    void waitForCalls(size_t n)
    {
        for (int i = 0; i < 200 && logind.calls.size() < n; ++i)
            QTest::qWait(10);
        QTest::qWait(50);  // a second call would have come by now
    }
};

// The box counting down to a restart or shut-down, while it is open.
TPowerCountdown* countdownBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<TPowerCountdown*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

}  // namespace

TEST(Completion, ExitAfterTwoTasksPlaysTwoSoundsThenEndsASecondLater)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    Form1->show();
    useBuiltSound();
    p.addRow(copyClip(p, "one.mp4"));
    p.addRow(copyClip(p, "two.mp4"));
    Form1->Exit3->trigger();
    ASSERT_EQ(Form_Preferences->AfterDoneIndex(), 1);
    ASSERT_TRUE(Form1->Exit3->isChecked());

    const int before = TCompletionSound::Started();
    // Nobody presses "Finish": the after-done action closes the dialog itself.
    ASSERT_TRUE(p.run([] { return false; }));
    EXPECT_EQ(TCompletionSound::Started() - before, 2);
    EXPECT_FALSE(Form_Convert->isVisible());
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_TRUE(Form1->Timer_close->isActive());
    EXPECT_EQ(Form1->Timer_close->interval(), 1000);
    for (int i = 0; i < 300 && Form1->isVisible(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_EQ(Form1->FFVCL->Tag, -1);  // closed as on "Exit"
}

TEST(Completion, OpenDestinationFolderFromTheTrayLeavesTheDialogOnFinish)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    Form1->show();
    Form_Preferences->Sound_complete->setChecked(false);
    p.addRow(copyClip(p, "one.mp4"));
    Form1->OpenDestinationFolder1->trigger();
    ztest::OpenedUrls opened;
    const int before = TCompletionSound::Started();
    bool sawFinish = false;
    bool hidden = false;
    ASSERT_TRUE(p.run([&] {
        if (!hidden && Form_Convert->Button2->isEnabled()) {
            // "Background": into the tray, or minimised where the desktop has none.
            Form_Convert->Button2Click();
            hidden = true;
        }
        if (Form_Convert->Button_SP->text() != "Finish")
            return false;
        // The folder is open and the dialog waits with "Finish".
        sawFinish = Form_Convert->InModalShow();
        return true;
    }));
    EXPECT_TRUE(sawFinish);
    EXPECT_EQ(TCompletionSound::Started(), before);  // the sound was off
    ASSERT_EQ(opened.urls.size(), 1u);
    EXPECT_EQ(fs::path(opened.urls[0].toLocalFile().toStdString()), fs::canonical(p.outputDir));
    EXPECT_FALSE(Form1->Timer_close->isActive());
}

TEST(Completion, ShutDownAndRestartAskLogindOnceEach)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.ready) << "no private message bus";
    RunProgram p;
    ASSERT_TRUE(p.created);
    Form_Preferences->Sound_complete->setChecked(false);
    p.addRow(copyClip(p, "one.mp4"));

    // Chosen in the menu: the preferences' list follows; nothing happens until the run ends.
    Form1->ShutDown1->trigger();
    EXPECT_EQ(Form_Preferences->AfterDoneIndex(), 5);
    EXPECT_EQ(Form_Preferences->ComboBox1->currentText(), "Shut Down");
    bus.waitForCalls(1);
    EXPECT_TRUE(bus.logind.calls.empty());
    // The countdown box comes first; a short one here.
    Form1->PowerCountdownSeconds = 1;
    ASSERT_TRUE(p.run());
    ASSERT_TRUE(QTest::qWaitFor([] { return !countdownBox(); }, 10000));
    bus.waitForCalls(1);
    EXPECT_EQ(bus.logind.calls, (std::vector<std::pair<QString, bool>>{{"PowerOff", true}}));

    // Chosen in the preferences: the menu's radio item follows.
    bus.logind.calls.clear();
    Form_Preferences->ComboBox1->setCurrentIndex(4);
    EXPECT_TRUE(Form1->RestartComputer1->isChecked());
    Form1->RunAfterDoneAction();
    ASSERT_NE(countdownBox(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return !countdownBox(); }, 10000));
    bus.waitForCalls(1);
    EXPECT_EQ(bus.logind.calls, (std::vector<std::pair<QString, bool>>{{"Reboot", true}}));
}

// Shut Down and Restart Computer count down in a box first; Cancel there keeps the program
// and the machine running.
TEST(Completion, CancelInTheCountdownAsksNothing)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.ready) << "no private message bus";
    RunProgram p;
    ASSERT_TRUE(p.created);
    Form1->show();
    const struct {
        QAction* item;
        const char* text;
        const char* title;
    } cases[] = {
        {Form1->ShutDown1, "The computer will shut down in 1 second.", "Shut Down"},
        {Form1->RestartComputer1, "The computer will restart in 1 second.", "Restart Computer"},
    };
    Form1->PowerCountdownSeconds = 1;
    for (const auto& c : cases) {
        c.item->trigger();
        Form1->RunAfterDoneAction();
        QPointer<TPowerCountdown> box = countdownBox();
        ASSERT_NE(box, nullptr) << c.title;
        EXPECT_EQ(box->windowTitle(), c.title);
        EXPECT_EQ(box->Message->text(), c.text);
        EXPECT_EQ(box->CancelButton->text().remove('&'), "Cancel");
        QTest::mouseClick(box->CancelButton, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 5000)) << "the box goes";
        // Longer than the countdown: nothing is asked, the program runs on.
        QTest::qWait(1500);
        EXPECT_TRUE(bus.logind.calls.empty()) << c.title;
        EXPECT_TRUE(Form1->isVisible());
        EXPECT_FALSE(Form1->Timer_close->isActive()) << "the program is not closing";
    }
    EXPECT_TRUE(p.messages.boxes.empty());
}

// The end of a run is announced on the desktop when the user is busy elsewhere; the title
// shows the program's name again.
TEST(Completion, TheEndOfARunIsAnnouncedWhenTheUserIsElsewhere)
{
    ztest::PrivateBus bus;
    ztest::FakeNotifications service;
    ASSERT_TRUE(bus.serve("fake-notifications", "org.freedesktop.Notifications",
                          "/org/freedesktop/Notifications", &service))
        << "no private message bus";
    DesktopNotify::setBusAddressForTesting(bus.address);
    RunProgram p;
    ASSERT_TRUE(p.created);
    Form1->show();
    Form_Preferences->Sound_complete->setChecked(false);
    p.addRow(copyClip(p, "one.mp4"));
    p.addRow(copyClip(p, "two.mp4"));

    // The user is in another program.
    Form1->Feedback->ProgramActive = [] { return false; };
    ASSERT_TRUE(p.run());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.notes.empty(); }, 5000));
    ASSERT_EQ(service.notes.size(), 1u);
    EXPECT_EQ(service.notes[0].summary, "Conversion finished");
    EXPECT_EQ(service.notes[0].body, "2 tasks converted.");
    EXPECT_EQ(Form1->windowTitle(), "Zandoval");

    // The user watches the program: nothing is announced.
    Form1->Feedback->ProgramActive = [] { return true; };
    p.addRow(copyClip(p, "three.mp4"));
    ASSERT_TRUE(p.run());
    QTest::qWait(200);
    EXPECT_EQ(service.notes.size(), 1u);
    DesktopNotify::setBusAddressForTesting({});
}

TEST(Completion, TheSoundFollowsThePreferenceAndABadFileIsSilent)
{
    RunProgram p;
    ASSERT_TRUE(p.created);
    ztest::writeFile(p.dir + "broken.wav", "RIFF....WAVEfmt junk");
    const std::string built = ztest::programDir() + "/Complete.wav";
    const struct {
        bool on;
        std::string file;
        int plays;
    } cases[] = {
        {true, built, 1},
        {false, built, 0},
        {true, p.dir + "missing.wav", 0},
        {true, p.dir + "broken.wav", 0},
        {true, p.dir, 0},
    };
    for (const auto& c : cases) {
        Form_Preferences->Sound_complete->setChecked(c.on);
        Form_Preferences->Edit3->setText(QString::fromStdString(c.file));
        const int before = TCompletionSound::Started();
        Form1->PlayCompletionSound();
        EXPECT_EQ(TCompletionSound::Started() - before, c.plays) << c.file << " " << c.on;
    }
    EXPECT_TRUE(p.messages.boxes.empty());
}

// Starting the sound leaves SIGTERM and SIGINT to the program: SDL's own handlers would turn
// them into events that nobody reads, and a logout or Ctrl-C would be ignored.
TEST(Completion, TheSoundLeavesTheEndingSignalsToTheProgram)
{
    const int endings[2] = {SIGTERM, SIGINT};
    struct sigaction before[2] {};
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(sigaction(endings[i], nullptr, &before[i]), 0);
    TCompletionSound sound;
    ASSERT_TRUE(sound.Play(ztest::programDir() + "/Complete.wav"));
    for (int i = 0; i < 2; ++i) {
        struct sigaction now {};
        ASSERT_EQ(sigaction(endings[i], nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, before[i].sa_handler) << "signal " << endings[i];
    }
}

// A sound file that claims an absurd rate (1 Hz) plays at a real one: at the rate it claims,
// SDL's device thread would sleep for an hour per buffer, and closing the device (at the next
// sound or at the end of the program) would wait for it.
TEST(Completion, ASoundThatClaimsOneHertzDoesNotHoldUpTheProgram)
{
    QTemporaryDir dir;
    const std::string wav = dir.filePath("rate1.wav").toStdString();
    ASSERT_TRUE(ztest::makeWavClaimingRate(wav, 1));
    auto played = std::async(std::launch::async, [&] {
        TCompletionSound sound;
        const bool ok = sound.Play(wav);
        QThread::msleep(300);  // the device thread is running its first buffer
        return ok;              // the sound closes its device here
    });
    if (played.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "closing the sound device did not return";
        std::_Exit(1);  // the blocked thread cannot be ended any other way
    }
    EXPECT_TRUE(played.get());
}

#include "CompletionTest.moc"
