#pragma once

#include "platform/SystemPower.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

// The last chance before the after-done restart or shut-down: a box counting the seconds down,
// with Cancel. At zero it asks the system (SystemPower::Request) and closes; Cancel closes it
// and nothing is asked. It is not modal: the program goes on while it counts.
class TPowerCountdown : public QDialog {
    Q_OBJECT

public:
    TPowerCountdown(SystemPower::Action action, int seconds, QWidget* parent = nullptr);

    // "The computer will shut down in 30 seconds."
    static QString Text(SystemPower::Action action, int seconds);

    int SecondsLeft() const { return left_; }
    QLabel* Message = nullptr;
    QPushButton* CancelButton = nullptr;

signals:
    // The system was asked (at zero).
    void requested();

private:
    void tick();

    SystemPower::Action action_;
    int left_;
    bool cancelled_ = false;
    QTimer* timer_ = nullptr;
};
