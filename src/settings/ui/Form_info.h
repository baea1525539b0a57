#pragma once

#include <QDialog>

// The media information dialog.
// Created once at start-up (after the main window) and shown modally when needed.
class TForm_info : public QDialog {
    Q_OBJECT

public:
    explicit TForm_info(QWidget* parent = nullptr);
};
