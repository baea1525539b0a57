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
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
