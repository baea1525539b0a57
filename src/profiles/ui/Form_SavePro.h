#pragma once

#include <QDialog>

// Asks for the name of a new user profile.
// Created once at start-up (after the main window) and shown modally when needed.
class TForm_SavePro : public QDialog {
    Q_OBJECT

public:
    explicit TForm_SavePro(QWidget* parent = nullptr);
};
