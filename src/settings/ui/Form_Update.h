#pragma once

#include <QDialog>

// Shows the progress of an update download.
// Created once at start-up (after the main window) and shown modally when needed.
class TForm_Update : public QDialog {
    Q_OBJECT

public:
    explicit TForm_Update(QWidget* parent = nullptr);
};
