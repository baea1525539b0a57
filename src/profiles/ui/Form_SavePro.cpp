#include "profiles/ui/Form_SavePro.h"

TForm_SavePro::TForm_SavePro(QWidget* parent) : QDialog(parent)
{
    setObjectName("Form_SavePro");
    setWindowTitle("Save Profile As");
}
