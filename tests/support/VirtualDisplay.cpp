#include "support/VirtualDisplay.h"

#include <QTest>

namespace ztest {

VirtualDisplay::VirtualDisplay()
{
    server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp"});
    if (!server_.waitForStarted(10000))
        return;
    QByteArray out;
    const bool answered = QTest::qWaitFor(
        [&] {
            out += server_.readAllStandardOutput();
            return out.contains('\n') || server_.state() != QProcess::Running;
        },
        20000);
    bool ok = false;
    const int n = out.trimmed().toInt(&ok);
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

}  // namespace ztest
