#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that ask a program to end (SIGTERM from a logout or `kill`, SIGINT from
// Ctrl-C, SIGHUP when the terminal goes) into `received` on the thread that made this object,
// so that they end the program the way closing its main window does. The handler only writes
// the signal's number into a pipe whose other end a socket notifier watches. Any signal after
// the first ends the process at once, as it would without us: a close that hangs can still be
// ended. One object at a time; the signals get their default action back when it goes.
class EndingSignals : public QObject {
    Q_OBJECT
public:
    explicit EndingSignals(QObject* parent = nullptr);
    ~EndingSignals() override;
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // False when the pipe or the handlers could not be set up (the signals then act as always).
    bool Installed() const { return installed_; }
    // The signals handled: SIGTERM, SIGINT and SIGHUP.
    static const int Signals[3];

signals:
    void received(int signal);

private:
    void readPipe();

    int fds_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
};
