/*
 * Starts Xvfb for the object's life and learns its display number from the server's standard
 * output; RunOnDisplay reruns chosen tests of this same program as a child process aimed at that
 * display.
 */
#include "support/VirtualDisplay.h"

#include <QCoreApplication>
#include <QTest>

namespace ztest {

VirtualDisplay::VirtualDisplay()
{
    // With -displayfd 1, Xvfb picks a free display and writes its number to standard output.
    server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp"});
    if (!server_.waitForStarted(10000))
        return;
    QByteArray out;
    // qWaitFor handles events while it polls, and stops at a full line, at the server's exit, or
    // after 20 seconds.
    const bool answered = QTest::qWaitFor(
        [&] {
            out += server_.readAllStandardOutput();
            return out.contains('\n') || server_.state() != QProcess::Running;
        },
        20000);
    bool ok = false;
    const int n = out.trimmed().toInt(&ok);
    // After a timeout, even digits read so far are refused, so name_ stays empty.
    ok = ok && answered;
    if (ok)
        name_ = ":" + QString::number(n);
}

VirtualDisplay::~VirtualDisplay()
{
    server_.terminate();
    if (!server_.waitForFinished(5000))
        server_.kill();
    server_.waitForFinished(5000);
}

bool RunOnDisplay(const VirtualDisplay& display, const QString& filter,
                  const QStringList& extra, QString& output)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display.Name());
    for (const QString& pair : extra)
        env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
    // A guard against a hang only; the tests take seconds.
    const bool ended = run.waitForFinished(300000);
    output = QString::fromLocal8Bit(run.readAll());
    // Passing needs a normal exit with code 0, gtest's PASSED banner and no FAILED line.
    return ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 &&
           output.contains("[  PASSED  ]") && !output.contains("[  FAILED  ]");
}

}  // namespace ztest
