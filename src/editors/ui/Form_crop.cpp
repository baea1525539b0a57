#include "editors/ui/Form_crop.h"

TForm_crop::TForm_crop(QWidget* parent) : QDialog(parent)
{
    setObjectName("Form_crop");
    setWindowTitle("Crop");
}
