#include "editors/ui/Form_clip.h"

TForm_clip::TForm_clip(QWidget* parent) : QDialog(parent)
{
    setObjectName("Form_clip");
    setWindowTitle("Clip");
}
