#pragma once

#include <QDialog>

// The effect dialog of one task.
// Created once at start-up (after the main window) and shown modally when needed.
class TForm_effect : public QDialog {
    Q_OBJECT

public:
    explicit TForm_effect(QWidget* parent = nullptr);
};
