#pragma once

#include <QByteArray>
#include <QString>

#include <string>

class QDialog;

namespace ztest {

// PATH holds only `dir` while it lives.
struct OnlyPath {
    QByteArray saved = qgetenv("PATH");
    explicit OnlyPath(const QString& dir) { qputenv("PATH", dir.toLocal8Bit()); }
    ~OnlyPath() { qputenv("PATH", saved); }
    OnlyPath(const OnlyPath&) = delete;
    OnlyPath& operator=(const OnlyPath&) = delete;
};

// An xdg-open of the test's own in `dir`: it writes its arguments to `log` and ends with `code`.
void fakeHandler(const QString& dir, const QString& log, int code);

// The first line the fake handler wrote to `log` (its one argument), or empty.
std::string handlerArgument(const QString& log);

// The box that says no handler could open something, while it is shown.
QDialog* noHandlerBox();

// Waits for that box and checks it offers `shown` to copy (whole, selected, read-only); then
// closes it.
void expectNoHandlerBox(const QString& shown);

}  // namespace ztest
