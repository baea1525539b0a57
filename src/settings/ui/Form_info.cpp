#include "settings/ui/Form_info.h"

TForm_info::TForm_info(QWidget* parent) : QDialog(parent)
{
    setObjectName("Form_info");
    setWindowTitle("Information");
}
