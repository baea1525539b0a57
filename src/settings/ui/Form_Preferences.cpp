#include "settings/ui/Form_Preferences.h"

TForm_Preferences::TForm_Preferences(QWidget* parent) : QDialog(parent)
{
    setObjectName("Form_Preferences");
    setWindowTitle("Preferences");
}
