#include "settings/ui/Form_About.h"

TForm_About::TForm_About(QWidget* parent) : QDialog(parent)
{
    setObjectName("Form_About");
    setWindowTitle("About");
}
