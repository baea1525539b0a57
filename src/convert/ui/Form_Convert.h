#pragma once

#include <QDialog>

// The progress dialog of a conversion run.
// Created once at start-up (after the main window) and shown modally when needed.
class TForm_Convert : public QDialog {
    Q_OBJECT

public:
    explicit TForm_Convert(QWidget* parent = nullptr);
};
