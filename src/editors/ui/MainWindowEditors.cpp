// The main window's effect, clip and crop buttons.
#include "app/ui/MainWindow.h"

void TForm1::button_effectClick() {}
void TForm1::button_clipClick() {}
void TForm1::Button_CropClick() {}
