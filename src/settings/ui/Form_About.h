#pragma once

#include <QDialog>

// The about box.
// Created once at start-up (after the main window) and shown modally when needed.
class TForm_About : public QDialog {
    Q_OBJECT

public:
    explicit TForm_About(QWidget* parent = nullptr);
};
