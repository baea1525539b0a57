#pragma once

#include <QDialog>

// The profile settings dialog of the selected task.
// Created once at start-up (after the main window) and shown modally when needed.
class TForm_seting : public QDialog {
    Q_OBJECT

public:
    explicit TForm_seting(QWidget* parent = nullptr);
};
