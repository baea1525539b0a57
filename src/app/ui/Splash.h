#pragma once

#include "app/SplashFader.h"

#include <QDialog>

class QLabel;
class QTimer;

// The splash window: a borderless picture that fades in, holds and fades out, shown modally
// before the main window appears. A click on it hurries it along.
class Tlogo_flash : public QDialog {
    Q_OBJECT

public:
    explicit Tlogo_flash(QWidget* parent = nullptr);

    const SplashFader& Fader() const { return fader_; }

    QLabel* Image1 = nullptr;
    QTimer* Timer1 = nullptr;  // 30 ms: one fade step
    QTimer* Timer2 = nullptr;  // 2000 ms: the hold

    void Timer1Timer();
    void Timer2Timer();
    void Image1MouseDown();
    void Image1MouseUp();

    // The splash picture, drawn by the program.
    static QPixmap Picture();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows what the fade decided and runs the timers as it says.
    void follow();
    SplashFader fader_;
};
