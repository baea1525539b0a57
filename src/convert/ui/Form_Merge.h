#pragma once

#include <QDialog>

// The merge dialog: forms merge groups from the task list's files.
// Created once at start-up (after the main window) and shown modally when needed.
class TForm_Merge : public QDialog {
    Q_OBJECT

public:
    explicit TForm_Merge(QWidget* parent = nullptr);
};
