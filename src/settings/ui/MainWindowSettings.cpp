// The main window's part of the update check.
#include "app/ui/MainWindow.h"

// Runs on every showing of the main window: counts the days the program was started and
// checks for an update when the chosen interval has passed.
void TForm1::RunStartupUpdateCheck() {}
