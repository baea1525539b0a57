// The main window's merge command and the join step of merge groups.
#include "app/ui/MainWindow.h"

void TForm1::button_mergeClick() {}

void TForm1::StartMergeStep() {}
