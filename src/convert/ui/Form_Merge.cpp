#include "convert/ui/Form_Merge.h"

TForm_Merge::TForm_Merge(QWidget* parent) : QDialog(parent)
{
    setObjectName("Form_Merge");
    setWindowTitle("Merge");
}
