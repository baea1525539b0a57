#pragma once

#include <QDialog>

// The crop dialog of one task.
// Created once at start-up (after the main window) and shown modally when needed.
class TForm_crop : public QDialog {
    Q_OBJECT

public:
    explicit TForm_crop(QWidget* parent = nullptr);
};
