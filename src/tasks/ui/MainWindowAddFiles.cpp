// The main window's commands that fill and empty the task list.
#include "app/ui/MainWindow.h"

#include "tasks/ui/TaskTree.h"

// Adding files and folders, removing and clearing come with the add-files work; the forwarding
// menu items already lead to them.
bool TForm1::AddTaskFromFile(const std::string& /*path*/)
{
    return false;
}

void TForm1::SorbButton_addClick() {}
void TForm1::N34531Click() {}
void TForm1::SorbButton_removeClick() {}
void TForm1::Clear1Click() {}

void TForm1::N1231Click()
{
    SorbButton_addClick();
}

void TForm1::Remove1Click()
{
    SorbButton_removeClick();
}

void TForm1::Remove2Click()
{
    if (SorbButton_remove->isEnabled())
        SorbButton_removeClick();
}

void TForm1::Clear2Click()
{
    Clear1Click();
}

void TForm1::SelectAll1Click()
{
    Tree1->SelectAllVisible();
}

void TForm1::CheckAll1Click()
{
    // Tasks only, set directly: edit rows keep their state and the check handler does not run.
    TaskModel* m = Tasks();
    for (int i = 0; i < m->TopLevelCount(); ++i)
        m->SetCheckState(m->TopLevel(i), CheckState::Checked);
    Tree1->viewport()->update();
}

void TForm1::CheckAll2Click()
{
    CheckAll1Click();
}

void TForm1::UncheckAll1Click()
{
    TaskModel* m = Tasks();
    for (int i = 0; i < m->TopLevelCount(); ++i)
        m->SetCheckState(m->TopLevel(i), CheckState::Unchecked);
    Tree1->viewport()->update();
}

void TForm1::UncheckAll2Click()
{
    UncheckAll1Click();
}
