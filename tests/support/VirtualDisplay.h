#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace ztest {

// A virtual X server (Xvfb, 1280x900) on a free display number, ended with the object.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // ":n", or empty when the server did not start.
    const QString& Name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

// Runs the tests `filter` of this test program once more in a process of its own, with the xcb
// platform on `display` and the variables `extra`. True when it ran them and they passed; its
// output is in `output`.
bool RunOnDisplay(const VirtualDisplay& display, const QString& filter,
                  const QStringList& extra, QString& output);

}  // namespace ztest
