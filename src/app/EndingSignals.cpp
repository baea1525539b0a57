#include "app/EndingSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

const int EndingSignals::Signals[3] = {SIGTERM, SIGINT, SIGHUP};

namespace {

// Written by the handler, read on the main thread; -1 while no object is installed.
volatile sig_atomic_t g_writeFd = -1;
// A signal has been written and not yet answered.
volatile sig_atomic_t g_pending = 0;

extern "C" void onEndingSignal(int signal)
{
    const int savedErrno = errno;
    if (g_pending || g_writeFd < 0) {
        // Asked again after the first request (or nobody listens): the signal's own action,
        // which ends the process.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    } else {
        g_pending = 1;
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t n = ::write(g_writeFd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

EndingSignals::EndingSignals(QObject* parent) : QObject(parent)
{
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        fds_[0] = fds_[1] = -1;
        return;
    }
    g_pending = 0;
    g_writeFd = fds_[1];
    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndingSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = &onEndingSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on: the answer comes from the event loop, not from them.
    action.sa_flags = SA_RESTART;
    installed_ = true;
    for (int s : Signals)
        installed_ = ::sigaction(s, &action, nullptr) == 0 && installed_;
}

EndingSignals::~EndingSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : Signals)
        ::sigaction(s, &action, nullptr);
    g_writeFd = -1;
    delete notifier_;
    for (int fd : fds_)
        if (fd >= 0)
            ::close(fd);
}

void EndingSignals::readPipe()
{
    unsigned char byte = 0;
    int last = 0;
    while (::read(fds_[0], &byte, 1) == 1)
        last = byte;
    if (last == 0)
        return;
    emit received(last);
}
