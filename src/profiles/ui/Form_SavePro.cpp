/*
 * Builds the modal name prompt: a label bound to Edit1 above right-aligned OK and Cancel buttons.
 * OK accepts and Cancel rejects; callers fill and read Edit1 around exec.
 */
#include "profiles/ui/Form_SavePro.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_SavePro::TForm_SavePro(QWidget* parent) : QDialog(parent)
{
    setObjectName("Form_SavePro");
    setWindowTitle("Save Profile As");
    setModal(true);

    auto* label = new QLabel("Please enter the name:", this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setAccessibleName("Profile name");
    Edit1->setMinimumWidth(260);
    label->setBuddy(Edit1);
    Button_OK = new QPushButton("OK", this);
    Button_OK->setObjectName("Button_OK");
    Button_OK->setAccessibleName("OK");
    // As the default button, OK is pressed by Enter while the focus is in the line edit.
    Button_OK->setDefault(true);
    button_cancel = new QPushButton("Cancel", this);
    button_cancel->setObjectName("button_cancel");
    button_cancel->setAccessibleName("Cancel");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button_OK);
    buttons->addWidget(button_cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(label);
    outer->addWidget(Edit1);
    outer->addLayout(buttons);
    // Fixed at its laid-out size, so the dialog cannot be resized.
    setFixedSize(sizeHint());

    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(button_cancel, &QPushButton::clicked, this, &QDialog::reject);
}
