#pragma once

#include <QProcess>
#include <QString>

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

}  // namespace ztest
