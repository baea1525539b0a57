#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

// Every test program runs with a real (offscreen) Qt application, so window tests and
// queued events behave as in the program.
int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
