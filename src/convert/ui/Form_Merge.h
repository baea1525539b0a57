#pragma once

#include "convert/MergeGroups.h"

#include <QDialog>
#include <QIcon>

class QLineEdit;
class QListWidget;
class QPushButton;
class TSorbButton;

// The merge dialog: forms merge groups from the task list's files.
// Created once at start-up (after the main window) and shown modally when needed. Its lists
// show Groups, which the main window's Merge command fills before showing it and reads after
// OK; the dialog itself only edits them.
class TForm_Merge : public QDialog {
    Q_OBJECT

public:
    explicit TForm_Merge(QWidget* parent = nullptr);

    // The lists, the group store and the name counter.
    TMergeGroups Groups;
    // The pictures of files and groups (the main window's image lists).
    void SetIcons(const QIcon& file, const QIcon& group);
    // Where the Merge command's next task ID comes from (the main window's NextTaskID).
    int32_t* NextTaskID = nullptr;

    QListWidget* ListBox1;   // available files (several selectable)
    QListWidget* ListBox2;   // groups
    QListWidget* ListBox3;   // members of the selected group
    QLineEdit* Edit1;        // in-place rename of a group
    TSorbButton* SorbButton_1;  // into the group
    TSorbButton* SorbButton2;   // out of the group
    QPushButton* button_merge;
    QPushButton* button_split;
    QPushButton* Button_up;
    QPushButton* button_down;
    QPushButton* Button_OK;
    QPushButton* button_cancel;

    // Handlers.
    void button_mergeClick();
    void button_splitClick();
    void SorbButton_1Click();
    void SorbButton2Click();
    void Button_upClick();
    void button_downClick();
    void ListBox1ListBoxClick();
    void ListBox2ListBoxClick();
    void ListBox3ListBoxClick();
    void ListBox2ListBoxDblClick();
    void ListBox1Enter();
    void ListBox2Enter();
    void ListBox3Enter();
    void Edit1Exit();
    void FormActivate();
    // Shows the lists as Groups holds them, with its selection and button states.
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyButtons();
    void startRename();
    bool refreshing_ = false;
    QIcon fileIcon_, groupIcon_;
};
