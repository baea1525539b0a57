#include "settings/ui/Form_Update.h"

TForm_Update::TForm_Update(QWidget* parent) : QDialog(parent)
{
    setObjectName("Form_Update");
    setWindowTitle("Updating");
}
