#include "editors/ui/Form_effect.h"

TForm_effect::TForm_effect(QWidget* parent) : QDialog(parent)
{
    setObjectName("Form_effect");
    setWindowTitle("Effect");
}
