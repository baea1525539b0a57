// The main window's completion sound and after-done actions.
#include "app/ui/MainWindow.h"

void TForm1::PlayCompletionSound() {}

void TForm1::RunAfterDoneAction() {}
