// The main window's start command, merge command and job bookkeeping.
#include "app/ui/MainWindow.h"

#include "app/ui/Forms.h"
#include "convert/JobBook.h"
#include "convert/ui/Form_Convert.h"

void TForm1::SorbButton_RUNClick() {}
void TForm1::button_mergeClick() {}
void TForm1::CreateJobLists()
{
    JobBook = std::make_unique<TJobBook>();
}

void TForm1::FreeJobLists()
{
    JobBook.reset();
}

bool TForm1::ConvertShowing() const
{
    return Form_Convert && Form_Convert->isVisible();
}
