// The main window's start command, merge command and job bookkeeping.
#include "app/ui/MainWindow.h"

#include "app/ui/Forms.h"
#include "convert/ui/Form_Convert.h"

void TForm1::SorbButton_RUNClick() {}
void TForm1::button_mergeClick() {}
void TForm1::CreateJobLists() {}
void TForm1::FreeJobLists() {}
void TForm1::StopConversionForClose() {}

bool TForm1::ConvertShowing() const
{
    return Form_Convert && Form_Convert->isVisible();
}
