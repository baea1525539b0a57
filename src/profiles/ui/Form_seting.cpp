#include "profiles/ui/Form_seting.h"

TForm_seting::TForm_seting(QWidget* parent) : QDialog(parent)
{
    setObjectName("Form_seting");
    setWindowTitle("Profile settings");
}
