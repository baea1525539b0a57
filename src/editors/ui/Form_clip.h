#pragma once

#include <QDialog>

// The clip dialog: trims one task.
// Created once at start-up (after the main window) and shown modally when needed.
class TForm_clip : public QDialog {
    Q_OBJECT

public:
    explicit TForm_clip(QWidget* parent = nullptr);
};
