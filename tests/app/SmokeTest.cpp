// Starts the real program under a virtual X display (Xvfb) and looks at what it shows, and
// checks the single-instance behaviour between real processes.
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "app/ui/SingleInstance.h"
#include "convert/ui/Form_Merge.h"
#include "support/Fixtures.h"
#include "support/VirtualDisplay.h"
#include "support/WindowProgram.h"
#include "tasks/TaskListFile.h"
#include "tasks/TaskModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <map>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kStartMs = 90000;  // generous: sanitizer builds start slowly

// A program folder of its own (a copy of the program with the build's engine and data), and
// settings, runtime and home folders, so a run never writes into the build's program folder.
class IsolatedProgram {
public:
    IsolatedProgram()
    {
        const fs::path root = dir_.path().toStdString();
        prog_ = root / "Zandoval";
        fs::create_directories(prog_);
        fs::copy_file(ZANDOVAL_PROGRAM_FILE, prog_ / "Zandoval");
        const fs::path built = ztest::programDir();
        for (const char* item : {"LibAV", "format.dat", "data", "Complete.wav"})
            if (fs::exists(built / item))
                fs::create_symlink(built / item, prog_ / item);
        runtime_ = root / "run";
        fs::create_directories(runtime_);
        fs::permissions(runtime_, fs::perms::owner_all);
        fs::create_directories(root / "home");
    }

    QString Program() const { return QString::fromStdString((prog_ / "Zandoval").string()); }
    QString ProgramDir() const { return QString::fromStdString(prog_.string()); }
    QString RuntimeDir() const { return QString::fromStdString(runtime_.string()); }

    QProcessEnvironment Environment(const QString& display) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* var : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(var);
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        const QString home = dir_.filePath("home");
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_RUNTIME_DIR", RuntimeDir());
        env.insert("ZANDOVAL_TEST_NO_SPLASH", "1");
        env.insert("QT_LOGGING_RULES", "zandoval.startup.info=true");
        return env;
    }

private:
    QTemporaryDir dir_;
    fs::path prog_;
    fs::path runtime_;
};

using ztest::VirtualDisplay;

// A running copy of the program whose error output is collected.
class ProgramRun {
public:
    // `extra`: variables set on top of the program's environment.
    ProgramRun(const IsolatedProgram& prog, const QString& display, const QStringList& args = {},
               const QProcessEnvironment& extra = {})
    {
        QProcessEnvironment env = prog.Environment(display);
        for (const QString& name : extra.keys())
            env.insert(name, extra.value(name));
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(prog.ProgramDir());
        process_.start(prog.Program(), args);
        timer_.start();
    }
    ~ProgramRun()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // Waits until the error output holds `text`; false on time-out or when the program ended.
    bool WaitFor(const QString& text, int ms = kStartMs)
    {
        return QTest::qWaitFor(
            [&] {
                Collect();
                return err_.contains(text) || process_.state() == QProcess::NotRunning;
            },
            ms) &&
               err_.contains(text);
    }
    bool WaitForEnd(int ms = kStartMs)
    {
        return QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, ms);
    }
    QString Errors()
    {
        Collect();
        return err_;
    }
    QProcess& Process() { return process_; }
    qint64 ElapsedMs() const { return timer_.elapsed(); }

private:
    void Collect() { err_ += QString::fromLocal8Bit(process_.readAllStandardError()); }
    QProcess process_;
    QString err_;
    QElapsedTimer timer_;
};

struct WindowGeometry {
    int x = 0, y = 0, w = 0, h = 0;
    bool viewable = false;
};

WindowGeometry findWindow(const QString& display, const QString& title)
{
    QProcess info;
    info.start("xwininfo", {"-display", display, "-name", title});
    WindowGeometry g;
    if (!info.waitForFinished(10000) || info.exitCode() != 0)
        return g;
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    auto value = [&](const char* label) {
        const QRegularExpression re(QString("%1:\\s+(-?\\d+)").arg(label));
        const auto m = re.match(text);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    g.x = value("Absolute upper-left X");
    g.y = value("Absolute upper-left Y");
    g.w = value("Width");
    g.h = value("Height");
    g.viewable = text.contains("IsViewable");
    return g;
}

long residentKiB(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Whether a thread of process `pid` has a name that starts with `prefix`.
bool hasThread(qint64 pid, const QString& prefix)
{
    const QDir tasks(QString("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + "/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(prefix.toUtf8()))
            return true;
    }
    return false;
}

sockaddr_un socketAddress(const QString& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::strncpy(addr.sun_path, p.constData(), sizeof addr.sun_path - 1);
    return addr;
}

// Leaves a socket file at `path` that nobody listens on, as a crashed copy would.
bool makeStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr = socketAddress(path);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok && QFileInfo::exists(path);
}

constexpr uid_t kNobody = 65534;

// A local socket server run by another user (nobody): it records what it receives in `log`
// and answers every request as a running copy of the program would.
class StrangersServer {
public:
    StrangersServer(const QString& socket, const QString& log)
    {
        process_.setChildProcessModifier([] {
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(3);
        });
        process_.start("/usr/bin/python3", {"-c",
                                   "import os, socket, sys\n"
                                   "os.makedirs(os.path.dirname(sys.argv[1]), mode=0o777, exist_ok=True)\n"
                                   "s = socket.socket(socket.AF_UNIX)\n"
                                   "s.bind(sys.argv[1]); s.listen(5)\n"
                                   "print('ready', flush=True)\n"
                                   "while True:\n"
                                   "    c, _ = s.accept()\n"
                                   "    try:\n"
                                   "        data = c.recv(65536)\n"
                                   "    except OSError:\n"
                                   "        data = b''\n"
                                   "    if data:\n"
                                   "        open(sys.argv[2], 'ab').write(data)\n"
                                   "    try:\n"
                                   "        c.sendall(b'ok\\n')\n"
                                   "    except OSError:\n"
                                   "        pass\n"
                                   "    c.close()\n",
                                   socket, log});
        ready_ = process_.waitForStarted(10000) && process_.waitForReadyRead(10000) &&
                 process_.readAllStandardOutput().startsWith("ready");
    }
    ~StrangersServer()
    {
        process_.kill();
        process_.waitForFinished(10000);
    }
    bool Ready() const { return ready_; }
    QString Errors() { return process_.readAllStandardError(); }

private:
    QProcess process_;
    bool ready_ = false;
};

// A folder like /tmp: everyone may make things in it, nobody may remove others' things.
QTemporaryDir& sharedFolder(QTemporaryDir& dir)
{
    ::chmod(dir.path().toLocal8Bit().constData(), 01777);
    return dir;
}

}  // namespace

// The program starts under X, shows its main window (the splash's delay skipped) and the
// window is drawn: a screenshot of it holds many colours and the black video panel.
TEST(Smoke, MainWindowIsShownAndDrawn)
{
    VirtualDisplay x;
    ASSERT_FALSE(x.Name().isEmpty()) << "Xvfb could not be started";
    IsolatedProgram prog;
    ProgramRun run(prog, x.Name());
    ASSERT_TRUE(run.WaitFor("main window created")) << run.Errors().toStdString();
    const qint64 createdMs = run.ElapsedMs();
    ASSERT_TRUE(run.WaitFor("main window shown")) << run.Errors().toStdString();

    WindowGeometry g;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            g = findWindow(x.Name(), "Zandoval");
            return g.viewable && g.w > 0;
        },
        20000));
    EXPECT_EQ(g.w, 824);
    EXPECT_EQ(g.h, 528);
    QTest::qWait(500);  // let the first paint reach the server

    const QString png = QString::fromStdString(ztest::artifactsDir()) + "/main_window.png";
    QProcess grab;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.Name());
    env.insert("XDG_RUNTIME_DIR", prog.RuntimeDir());
    grab.setProcessEnvironment(env);
    grab.start(ZANDOVAL_GRAB_TOOL, {png, QString::number(g.x), QString::number(g.y),
                                    QString::number(g.w), QString::number(g.h)});
    ASSERT_TRUE(grab.waitForFinished(30000));
    ASSERT_EQ(grab.exitCode(), 0) << grab.readAllStandardError().toStdString();

    const QImage shot(png);
    ASSERT_FALSE(shot.isNull());
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); ++y)
        for (int xx = 0; xx < shot.width(); ++xx)
            colours.insert(shot.pixel(xx, y));
    EXPECT_GE(colours.size(), 64) << "the window looks blank: " << png.toStdString();
    // The black video panel sits in the upper left, below the menu bar.
    EXPECT_EQ(shot.pixelColor(140, 140), QColor(Qt::black));

    std::printf("[ measure ] main window created %lld ms after start; resident memory %ld KiB\n",
                static_cast<long long>(createdMs), residentKiB(run.Process().processId()));
}

// A second start finds the first copy, asks it to come forward and ends without a window;
// a socket left by a copy that was killed does not stop the next start.
TEST(Smoke, SecondStartEndsAndStaleSocketIsTakenOver)
{
    VirtualDisplay x;
    ASSERT_FALSE(x.Name().isEmpty()) << "Xvfb could not be started";
    IsolatedProgram prog;
    auto first = std::make_unique<ProgramRun>(prog, x.Name());
    ASSERT_TRUE(first->WaitFor("main window shown")) << first->Errors().toStdString();

    ProgramRun second(prog, x.Name());
    ASSERT_TRUE(second.WaitForEnd());
    EXPECT_EQ(second.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.Process().exitCode(), 0) << second.Errors().toStdString();
    EXPECT_FALSE(second.Errors().contains("main window created"));
    EXPECT_EQ(first->Process().state(), QProcess::Running);

    // Kill the first copy: its socket stays behind, and nobody answers there.
    first->Process().kill();
    ASSERT_TRUE(first->WaitForEnd(10000));
    first.reset();
    qputenv("XDG_RUNTIME_DIR", prog.RuntimeDir().toLocal8Bit());
    const QString socket = SingleInstance::SocketPath("Brunk_Crelvin");
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(QFileInfo::exists(socket)) << socket.toStdString();

    ProgramRun third(prog, x.Name());
    EXPECT_TRUE(third.WaitFor("main window shown")) << third.Errors().toStdString();
}

// A logout or `kill` (SIGTERM), Ctrl-C (SIGINT) and a closed terminal (SIGHUP) close the main
// window while it plays a file with sound, as its close button does: the program ends normally
// and its settings are kept. Once SDL's sound had started, SDL took these signals for itself.
TEST(Smoke, EndingSignalsCloseAWindowThatPlaysSound)
{
    ztest::ClipSpec shape;
    shape.seconds = 10;
    const std::string clip = ztest::sharedClip("signalled.mkv", shape);
    ASSERT_FALSE(clip.empty());
    QProcessEnvironment extra;
    extra.insert("QT_QPA_PLATFORM", "offscreen");
    extra.insert("ZANDOVAL_TEST_PLAY", "1");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        IsolatedProgram prog;
        ProgramRun run(prog, {}, {QString::fromStdString(clip)}, extra);
        ASSERT_TRUE(run.WaitFor("main window shown")) << run.Errors().toStdString();
        // SDL's sound thread runs once the file plays.
        ASSERT_TRUE(QTest::qWaitFor([&] { return hasThread(run.Process().processId(), "SDLAudioP"); }, kStartMs))
            << run.Errors().toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(run.Process().processId()), signal), 0);
        // A guard only: the close takes a moment.
        ASSERT_TRUE(run.WaitForEnd(30000)) << "the signal was not answered";
        EXPECT_EQ(run.Process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.Process().exitCode(), 0) << run.Errors().toStdString();
        EXPECT_TRUE(run.Errors().contains(QString("signal %1: the main window closes").arg(signal)))
            << run.Errors().toStdString();
        const std::string setup = ztest::readFile(prog.ProgramDir().toStdString() + "/Setup.ini");
        EXPECT_NE(setup.find("Date_count=1"), std::string::npos) << setup;
    }
}

// Without a display the program says so in one line and ends, instead of the toolkit's abort.
TEST(Smoke, WithoutDisplayOneClearLine)
{
    IsolatedProgram prog;
    struct Case {
        QString display;
        QString line;
    } cases[] = {
        {"", "Zandoval needs a graphical display: no DISPLAY or WAYLAND_DISPLAY is set."},
        {":97", "Zandoval needs a graphical display: the display could not be opened."},
    };
    for (const auto& c : cases) {
        if (!c.display.isEmpty() && QFileInfo::exists("/tmp/.X11-unix/X97"))
            continue;  // someone runs a display there
        ProgramRun run(prog, c.display);
        ASSERT_TRUE(run.WaitForEnd(30000));
        EXPECT_EQ(run.Process().exitCode(), 1);
        EXPECT_EQ(run.Errors().trimmed(), c.line);
    }
}

// The guard itself: the first object listens, a stale socket file or a plain file left at the
// path is taken over, and a real process that starts second asks this one to come forward.
TEST(SingleInstance, ClaimsStalePathsAndAnswersASecondCopy)
{
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString key = "Zandoval_Test";
    const QString path = SingleInstance::SocketPath(key);
    EXPECT_TRUE(path.startsWith(runtime.path()));

    for (int leftover = 0; leftover < 2; ++leftover) {
        if (leftover == 0)
            ASSERT_TRUE(makeStaleSocket(path));
        else
            ztest::writeFile(path.toStdString(), "left behind");
        SingleInstance guard(key);
        EXPECT_EQ(guard.Start(), SingleInstance::Role::Primary);
        EXPECT_TRUE(guard.Listening());
    }

    // The real program, started second, reaches this process and ends.
    {
        SingleInstance guard("Brunk_Crelvin");
        ASSERT_EQ(guard.Start(), SingleInstance::Role::Primary);
        int asked = 0;
        QObject::connect(&guard, &SingleInstance::activationRequested, [&] { ++asked; });

        IsolatedProgram prog;
        QProcess second;
        QProcessEnvironment env = prog.Environment({});
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        second.setProcessEnvironment(env);
        second.start(prog.Program(), {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; },
                                    kStartMs));
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(second.readAllStandardError().contains("main window created"));
    }
    qunsetenv("XDG_RUNTIME_DIR");
}

// Connects to the socket at `path` without waiting, again and again, until its queue of waiting
// connections is full (a copy that accepts nobody); returns the connections, to close later.
std::vector<int> fillQueue(const QString& path)
{
    sockaddr_un addr = socketAddress(path);
    std::vector<int> fds;
    for (int i = 0; i < 4096; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            break;
        }
        fds.push_back(fd);
    }
    return fds;
}

// A first copy that is stopped (or too busy to answer) with its queue of waiting connections
// full: a copy started then must neither take its socket nor open a second window on the same
// task list; it says why, and the first copy answers again once it goes on.
TEST(SingleInstance, AStoppedFirstCopyKeepsItsSocket)
{
    IsolatedProgram prog;
    QProcessEnvironment offscreen;
    offscreen.insert("QT_QPA_PLATFORM", "offscreen");
    ProgramRun first(prog, {}, {}, offscreen);
    ASSERT_TRUE(first.WaitFor("main window shown")) << first.Errors().toStdString();
    qputenv("XDG_RUNTIME_DIR", prog.RuntimeDir().toLocal8Bit());
    const QString socket = SingleInstance::SocketPath("Brunk_Crelvin");
    qunsetenv("XDG_RUNTIME_DIR");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &before), 0) << socket.toStdString();

    const pid_t firstPid = static_cast<pid_t>(first.Process().processId());
    ASSERT_EQ(::kill(firstPid, SIGSTOP), 0);
    const std::vector<int> waiting = fillQueue(socket);
    EXPECT_FALSE(waiting.empty());
    {
        ProgramRun second(prog, {}, {}, offscreen);
        EXPECT_TRUE(second.WaitFor("does not answer")) << second.Errors().toStdString();
        EXPECT_FALSE(second.Errors().contains("main window created")) << second.Errors().toStdString();
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the socket of the running copy was replaced";
    }
    for (int fd : waiting)
        ::close(fd);
    ASSERT_EQ(::kill(firstPid, SIGCONT), 0);

    ProgramRun third(prog, {}, {}, offscreen);
    ASSERT_TRUE(third.WaitForEnd());
    EXPECT_EQ(third.Process().exitCode(), 0) << third.Errors().toStdString();
    EXPECT_FALSE(third.Errors().contains("main window created")) << third.Errors().toStdString();
    EXPECT_EQ(first.Process().state(), QProcess::Running);
}

// A socket of another user at our name (moved into our private folder, where nobody else
// could make it) is not talked to: this copy runs on its own and the stranger hears nothing.
TEST(SingleInstance, NeverHandsOverToAnotherUsersSocket)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a process of another user can only be started as root";
    QTemporaryDir shared, runtime;
    sharedFolder(shared);
    const QString log = shared.filePath("received");
    const QString strangers = shared.filePath("socket");
    StrangersServer stranger(strangers, log);
    ASSERT_TRUE(stranger.Ready()) << stranger.Errors().toStdString();

    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString ours = SingleInstance::SocketPath("Zandoval_Test");
    ASSERT_TRUE(ours.startsWith(runtime.path())) << ours.toStdString();
    ASSERT_EQ(::rename(strangers.toLocal8Bit().constData(), ours.toLocal8Bit().constData()), 0);
    {
        SingleInstance guard("Zandoval_Test");
        EXPECT_EQ(guard.Start(), SingleInstance::Role::Primary);
        EXPECT_FALSE(guard.HandOver({"/home/me/secret.mp4"}, 500));
    }
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(QFile::exists(log)) << QFile(log).readAll().toStdString();
}

// With no $XDG_RUNTIME_DIR the socket's folder would be the shared temporary folder, where
// another user can be first: at our socket's name, or with a folder of the name ours would
// get. The program tells such a stranger nothing and opens its window.
TEST(Smoke, AnotherUsersSocketInTheTemporaryFolderGetsNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a process of another user can only be started as root";
    const QString uid = QString::number(::geteuid());
    for (const QString& planted : {"Brunk_Crelvin-" + uid, "zandoval-" + uid + "/Brunk_Crelvin-" + uid}) {
        SCOPED_TRACE(planted.toStdString());
        QTemporaryDir shared;
        sharedFolder(shared);
        const QString log = shared.filePath("received");
        StrangersServer stranger(shared.filePath(planted), log);
        ASSERT_TRUE(stranger.Ready()) << stranger.Errors().toStdString();

        IsolatedProgram prog;
        QProcess program;
        QProcessEnvironment env = prog.Environment({});
        env.remove("XDG_RUNTIME_DIR");
        env.insert("TMPDIR", shared.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        const QString file = prog.ProgramDir() + "/format.dat";
        program.start(prog.Program(), {file});
        QByteArray errors;
        const bool shown = QTest::qWaitFor(
            [&] {
                errors += program.readAllStandardError();
                return errors.contains("main window created") || program.state() == QProcess::NotRunning;
            },
            kStartMs);
        EXPECT_TRUE(shown && errors.contains("main window created")) << errors.toStdString();
        program.kill();
        program.waitForFinished(10000);
        EXPECT_FALSE(QFile::exists(log)) << QFile(log).readAll().toStdString();
    }
}

namespace {

// The states of the top-level rows in a kept task list, by source file name; empty when the
// file is missing or not a list.
std::map<std::string, std::string> keptStates(const std::string& file)
{
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::map<std::string, std::string> states;
    for (const QJsonValue& row : QJsonDocument::fromJson(f.readAll()).object().value("rows").toArray()) {
        const QJsonObject record = row.toObject().value("record").toObject();
        states[record.value("FileName").toString().toStdString()] = record.value("State").toString().toStdString();
    }
    return states;
}

std::vector<std::string> filesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A batch killed outright (SIGKILL) during its second task: the next start brings the list
// back, Start converts what was not done, and every source ends with exactly one whole output;
// the output done before the kill is neither converted again nor touched.
TEST(Smoke, ABatchKilledDuringItsSecondTaskResumesWithoutLosingOrRepeatingWork)
{
    QTemporaryDir sources;
    const fs::path src = sources.path().toStdString();
    ztest::ClipSpec shortShape, longShape;
    longShape.seconds = 60;  // the second task runs long enough to be killed during it
    fs::copy_file(ztest::sharedClip("killed-short.mkv", shortShape), src / "a.mkv");
    fs::copy_file(ztest::sharedClip("killed-long.mkv", longShape), src / "b.mkv");
    fs::copy_file(ztest::sharedClip("killed-short.mkv", shortShape), src / "c.mkv");
    const double seconds[] = {1, 60, 1};

    IsolatedProgram prog;
    const fs::path dir = prog.ProgramDir().toStdString();
    const std::string list = (dir / "Tasks.json").string();
    const fs::path output = dir / "Output";
    QProcessEnvironment extra;
    extra.insert("QT_QPA_PLATFORM", "offscreen");
    extra.insert("ZANDOVAL_TEST_START", "1");
    fs::file_time_type firstWritten;
    std::string firstOutput;
    {
        ProgramRun run(prog, {}, {QString::fromStdString((src / "a.mkv").string()),
                                  QString::fromStdString((src / "b.mkv").string()),
                                  QString::fromStdString((src / "c.mkv").string())},
                       extra);
        const std::map<std::string, std::string> during{{"a.mkv", "Done"}, {"b.mkv", "Converting"}, {"c.mkv", "Ready"}};
        ASSERT_TRUE(QTest::qWaitFor([&] { return keptStates(list) == during || run.Process().state() == QProcess::NotRunning; },
                                    kStartMs) &&
                    keptStates(list) == during)
            << ztest::readFile(list) << run.Errors().toStdString();
        // Beside the finished output: the second one being written under a hidden name, and
        // the empty names reserved for the outputs to come.
        for (const std::string& name : filesIn(output))
            if (name.starts_with("a_"))
                firstOutput = name;
        ASSERT_FALSE(firstOutput.empty()) << ::testing::PrintToString(filesIn(output));
        firstWritten = fs::last_write_time(output / firstOutput);
        ASSERT_EQ(::kill(static_cast<pid_t>(run.Process().processId()), SIGKILL), 0);
        ASSERT_TRUE(run.WaitForEnd(30000));
        EXPECT_EQ(run.Process().exitStatus(), QProcess::CrashExit);
    }

    {
        ProgramRun run(prog, {}, {}, extra);
        ASSERT_TRUE(run.WaitFor("task list restored: 3 rows")) << run.Errors().toStdString();
        const std::map<std::string, std::string> done{{"a.mkv", "Done"}, {"b.mkv", "Done"}, {"c.mkv", "Done"}};
        ASSERT_TRUE(QTest::qWaitFor([&] { return keptStates(list) == done || run.Process().state() == QProcess::NotRunning; },
                                    kStartMs) &&
                    keptStates(list) == done)
            << run.Errors().toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(run.Process().processId()), SIGTERM), 0);
        ASSERT_TRUE(run.WaitForEnd(30000));
        EXPECT_EQ(run.Process().exitCode(), 0) << run.Errors().toStdString();
    }

    // One whole output a source, nothing else left in the folder.
    const auto outs = filesIn(output);
    ASSERT_EQ(outs.size(), 3u) << ::testing::PrintToString(outs);
    for (size_t i = 0; i < outs.size(); ++i) {
        SCOPED_TRACE(outs[i]);
        EXPECT_EQ(outs[i].substr(0, 2), std::string(1, static_cast<char>('a' + i)) + "_");
        const std::string duration = ztest::probeValue((output / outs[i]).string(), "", "format=duration");
        EXPECT_NEAR(std::atof(duration.c_str()), seconds[i], 0.2) << duration;
    }
    EXPECT_EQ(outs.front(), firstOutput);
    EXPECT_EQ(fs::last_write_time(output / firstOutput), firstWritten) << "the finished output was written again";
}

// A second copy hands its files to the first and ends before it could touch the task list:
// the first copy, which holds the list, adds them and keeps them.
TEST(Smoke, ASecondCopyLeavesTheTaskListToTheFirst)
{
    IsolatedProgram prog;
    QProcessEnvironment extra;
    extra.insert("QT_QPA_PLATFORM", "offscreen");
    ProgramRun first(prog, {}, {}, extra);
    ASSERT_TRUE(first.WaitFor("task list restored: 0 rows")) << first.Errors().toStdString();
    ASSERT_TRUE(first.WaitFor("main window shown")) << first.Errors().toStdString();

    const std::string clip = ztest::sharedClip("handed.mkv");
    ProgramRun second(prog, {}, {QString::fromStdString(clip)}, extra);
    ASSERT_TRUE(second.WaitForEnd());
    EXPECT_EQ(second.Process().exitCode(), 0) << second.Errors().toStdString();
    EXPECT_FALSE(second.Errors().contains("task list")) << second.Errors().toStdString();

    const std::string list = prog.ProgramDir().toStdString() + "/Tasks.json";
    const std::map<std::string, std::string> handed{{"handed.mkv", "Ready"}};
    EXPECT_TRUE(QTest::qWaitFor([&] { return keptStates(list) == handed; }, kStartMs))
        << ztest::readFile(list) << first.Errors().toStdString();
}

namespace {

// The list the program keeps in its folder.
QJsonObject keptList(const IsolatedProgram& prog)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(ztest::readFile(prog.ProgramDir().toStdString() + "/Tasks.json")))
        .object();
}

// Files in `dir` whose names start with `prefix`, hidden ones too.
QStringList filesStarting(const QString& dir, const QString& prefix)
{
    return QDir(dir).entryList({prefix + "*"}, QDir::Files | QDir::Hidden);
}

}  // namespace

// A saved row clipped past its file's end fails and its box opens; a logout or `kill` (SIGTERM)
// then ends the program at once, the box still open, and the failed job leaves no file.
TEST(Smoke, ASignalEndsTheProgramWhileAFailureBoxIsOpen)
{
    IsolatedProgram prog;
    QProcessEnvironment extra;
    extra.insert("QT_QPA_PLATFORM", "offscreen");
    const QString source = prog.ProgramDir() + "/clipsrc.mp4";
    fs::copy_file(ztest::sharedClip("source.mp4"), source.toStdString());
    {
        // The program adds the file and keeps its row.
        ProgramRun adding(prog, {}, {source}, extra);
        ASSERT_TRUE(adding.WaitFor("main window shown")) << adding.Errors().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return keptList(prog)["rows"].toArray().size() == 1; }, kStartMs));
        ASSERT_EQ(::kill(static_cast<pid_t>(adding.Process().processId()), SIGTERM), 0);
        ASSERT_TRUE(adding.WaitForEnd(30000));
    }
    QJsonObject list = keptList(prog);
    QJsonArray rows = list["rows"].toArray();
    QJsonObject row = rows[0].toObject();
    QJsonObject record = row["record"].toObject();
    record["ClipOn"] = true;
    record["ClipStart"] = "2000000";  // microseconds, kept as text
    record["ClipEnd"] = "3000000";
    row["record"] = record;
    rows[0] = row;
    list["rows"] = rows;
    ztest::writeFile(prog.ProgramDir().toStdString() + "/Tasks.json", QJsonDocument(list).toJson().toStdString());

    extra.insert("ZANDOVAL_TEST_START", "1");
    ProgramRun run(prog, {}, {}, extra);
    // The failure is written to the error output as its box opens.
    ASSERT_TRUE(run.WaitFor("Nothing could be decoded")) << run.Errors().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(run.Process().processId()), SIGTERM), 0);
    ASSERT_TRUE(run.WaitForEnd(30000)) << "the signal was not answered";
    EXPECT_EQ(run.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.Process().exitCode(), 0) << run.Errors().toStdString();
    EXPECT_EQ(filesStarting(prog.ProgramDir() + "/Output", "").join(' ').toStdString(), "");
}

// The program is killed (SIGKILL) while the "Finish" of a merge run is up: the pieces it left in
// its "Merge" folder are removed by the next start.
TEST(Smoke, PiecesOfAKilledMergeRunAreRemovedAtTheNextStart)
{
    IsolatedProgram prog;
    const std::string dir = prog.ProgramDir().toStdString() + "/";
    std::vector<std::string> members;
    for (const char* name : {"part1.mp4", "part2.mp4"}) {
        members.push_back(dir + name);
        fs::copy_file(ztest::sharedClip("source.mp4"), members.back());
    }
    // The group as a user makes it in the merge dialog, and the list the program keeps of it.
    QByteArray kept;
    {
        ztest::WindowProgram window;
        ASSERT_TRUE(window.created);
        Form1->AddFiles(members);
        QTimer::singleShot(0, [] {
            Form_Merge->ListBox1->selectAll();
            Form_Merge->button_merge->click();
            Form_Merge->Button_OK->click();
        });
        Form1->button_mergeClick();
        ASSERT_EQ(Form1->Tasks()->TopLevelCount(), 1);
        ASSERT_TRUE(Form1->Tasks()->TopLevel(0)->data.IsMerge);
        kept = TaskListToJson(*Form1->Tasks(), Form1->NextTaskID);
    }
    ztest::writeFile(dir + "Tasks.json", kept.toStdString());
    fs::create_directories(dir + "Merge");

    QProcessEnvironment extra;
    extra.insert("QT_QPA_PLATFORM", "offscreen");
    extra.insert("ZANDOVAL_TEST_START", "1");
    const QString merge = prog.ProgramDir() + "/Merge";
    {
        ProgramRun run(prog, {}, {}, extra);
        // The joined output stands once the join is over; the pieces stay until "Finish".
        const QDir output(prog.ProgramDir() + "/Output");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QFileInfoList joined = output.entryInfoList(QDir::Files);
                return (!joined.isEmpty() && joined[0].size() > 0) || run.Process().state() == QProcess::NotRunning;
            },
            kStartMs))
            << run.Errors().toStdString();
        ASSERT_EQ(filesStarting(merge, "Merge_Temp").size(), 2) << run.Errors().toStdString();
        run.Process().kill();
        ASSERT_TRUE(run.WaitForEnd(30000));
    }
    extra.remove("ZANDOVAL_TEST_START");
    ProgramRun next(prog, {}, {}, extra);
    ASSERT_TRUE(next.WaitFor("main window shown")) << next.Errors().toStdString();
    EXPECT_EQ(QDir(merge).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(), "");
    ::kill(static_cast<pid_t>(next.Process().processId()), SIGTERM);
    EXPECT_TRUE(next.WaitForEnd(30000));
}
