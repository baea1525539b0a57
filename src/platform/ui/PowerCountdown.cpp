/*
 * Counts down once a second in a label and at zero sends the power request, emits requested and
 * accepts the dialog, which then deletes itself; a rejection sets a flag and stops the timer, so
 * no later tick sends anything.
 */
#include "platform/ui/PowerCountdown.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TPowerCountdown::TPowerCountdown(SystemPower::Action action, int seconds, QWidget* parent)
    : QDialog(parent), action_(action), left_(seconds < 0 ? 0 : seconds)
{
    setObjectName("PowerCountdown");
    setWindowTitle(action == SystemPower::Action::Reboot ? "Restart Computer" : "Shut Down");
    setAttribute(Qt::WA_DeleteOnClose);

    // A negative seconds value was clamped to 0 in the initialiser, so the first text never shows
    // a negative count.
    Message = new QLabel(Text(action_, left_), this);
    Message->setObjectName("PowerCountdownText");
    Message->setAccessibleName("Countdown");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    CancelButton = buttons->button(QDialogButtonBox::Cancel);
    CancelButton->setObjectName("PowerCountdownCancel");
    CancelButton->setAccessibleName("Cancel");
    CancelButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Message);
    layout->addWidget(buttons);

    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &TPowerCountdown::tick);
    // Cancel (or Esc, or closing the box) stops the clock before anything is asked.
    connect(this, &QDialog::rejected, this, [this] {
        cancelled_ = true;
        timer_->stop();
    });
    // With no seconds left, the request still waits for the event loop, after the constructor has
    // returned, so a caller can connect requested before it fires. Otherwise 3 seconds gives ticks
    // showing 2, then 1, then 0 and the request.
    if (left_ == 0)
        QTimer::singleShot(0, this, &TPowerCountdown::tick);
    else
        timer_->start();
}

QString TPowerCountdown::Text(SystemPower::Action action, int seconds)
{
    const QString what = action == SystemPower::Action::Reboot ? "restart" : "shut down";
    return QString("The computer will %1 in %2 %3.")
        .arg(what)
        .arg(seconds)
        .arg(seconds == 1 ? "second" : "seconds");
}

void TPowerCountdown::tick()
{
    // Stops a tick that was already queued, such as the zero-second single shot, from acting after
    // Cancel.
    if (cancelled_)
        return;
    if (left_ > 0)
        --left_;
    Message->setText(Text(action_, left_));
    if (left_ > 0)
        return;
    timer_->stop();
    SystemPower::Request(action_);
    emit requested();
    accept();
}
