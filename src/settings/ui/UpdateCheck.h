#pragma once

#include "settings/UpdateFetch.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

class TForm_Update;

// The update check: asks the web site for the update text off the user-interface thread, so the
// windows keep working while it waits, and answers on the user-interface thread.
class TUpdateCheck : public QObject {
    Q_OBJECT

public:
    explicit TUpdateCheck(TForm_Update* dialog);
    ~TUpdateCheck() override;

    // Whether a check is on its way.
    bool Busy() const { return busy_; }

public slots:
    // "Update Now" (also run by the start-up schedule).
    void Button_nowClick();

signals:
    // The answer has been dealt with (messages shown, the download dialog opened or not).
    void checked();

private:
    void onText(UpdateFetch::Result result, std::string text);
    void done();
    void restoreCursor();

    TForm_Update* dialog_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    bool busy_ = false;
    bool cursor_ = false;
};
