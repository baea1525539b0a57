#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for the name of a new user profile ("Save Profile As"). Any name, an empty one too, is
// taken. Created once at start-up (after the main window) and shown modally when needed.
class TForm_SavePro : public QDialog {
    Q_OBJECT

public:
    explicit TForm_SavePro(QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QPushButton* Button_OK;      // "OK"
    QPushButton* button_cancel;  // "Cancel"
};
