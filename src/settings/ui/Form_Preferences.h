#pragma once

#include <QDialog>

// The preferences dialog.
// Created once at start-up (after the main window) and shown modally when needed.
class TForm_Preferences : public QDialog {
    Q_OBJECT

public:
    explicit TForm_Preferences(QWidget* parent = nullptr);
};
