#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

// Every test program runs with a real (offscreen) Qt application, so window tests and
// queued events behave as in the program.
int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The player's sound goes to SDL's silent driver, never to a real device.
    if (!std::getenv("SDL_AUDIODRIVER"))
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    // No session bus here. Left unset, the bus library would start one for a program on an X
    // display by forking from a process that already runs threads; under the sanitizers the child
    // can hang before it runs anything, and the player's sound start waits on it forever. An
    // address that refuses at once gives the same "no bus" the program meets without a desktop.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zandoval-test-bus", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
