#include "convert/ui/Form_Convert.h"

TForm_Convert::TForm_Convert(QWidget* parent) : QDialog(parent)
{
    setObjectName("Form_Convert");
    setWindowTitle("Converting");
}
