#pragma once

#include "tasks/TaskRecord.h"

#include <QAbstractItemModel>
#include <memory>
#include <string>
#include <vector>

// Kinds of rows of the task list, by level and record (see RowKindOf).
enum class RowKind { File, Merge, Member, Edit, Parameter };

enum class CheckState { Unchecked, Mixed, Checked };

// One row of the task list: its record, its place in the tree and its check box.
class TaskRow {
public:
    TTree data;
    // The size and time of the row's source file when the saved list first held it (size -1:
    // not known), so a restored row can tell that its source changed in between.
    int64_t SourceSize = -1;
    int64_t SourceModifiedMs = 0;
    // A remark shown as the row's tooltip (a restored row whose source is gone or changed).
    std::string Note;

    TaskRow* Parent() const { return parent_; }
    // 0 for a task (file or merge row), 1 for its member and edit rows, 2 for parameter rows.
    // The hidden root has level -1.
    int Level() const;
    RowKind Kind() const;
    bool IsRoot() const { return parent_ == nullptr; }

    int ChildCount() const { return static_cast<int>(children_.size()); }
    TaskRow* Child(int i) const { return children_[static_cast<size_t>(i)].get(); }
    TaskRow* FirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    TaskRow* LastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    // Position among its parent's children.
    int Index() const { return parent_ ? index_ : 0; }

    bool HasCheckBox() const { return hasCheckBox_; }
    CheckState Check() const { return check_; }
    // Any state but Unchecked counts as checked.
    bool IsChecked() const { return hasCheckBox_ && check_ != CheckState::Unchecked; }

private:
    friend class TaskModel;
    TaskRow* parent_ = nullptr;
    int index_ = 0;  // kept by the model, so walking a long list stays linear
    std::vector<std::unique_ptr<TaskRow>> children_;
    bool hasCheckBox_ = false;
    CheckState check_ = CheckState::Unchecked;
};

// The top-level row (the task) a row belongs to: walks up until the parent is the hidden root.
// Null for null or the root itself.
TaskRow* TopRow(TaskRow* row);
const TaskRow* TopRow(const TaskRow* row);

// "Effect", "Clip" and "Crop" rows mark an edit of their parent.
bool IsEditKindName(const std::string& fileName);

// --- What a row shows ---

// The text of a column (0 "File Name" ... 5 "States"); other columns have none.
std::string Tree1GetText(const TaskRow& row, int column);

// The tooltip of a cell: the whole file path in "File Name" (the list elides long names), the
// whole profile name in "Profile", and why an audio-only file shows "---" (a video profile does
// not apply to it). Empty when the cell has nothing more to say.
std::string Tree1GetHint(const TaskRow& row, int column);
// The tooltip of a "---" cell of an audio-only file.
inline constexpr const char* kNoVideoHint =
    "This file has no video, so a video profile cannot be applied to it. Choose a profile from "
    "\"Common Audio\" to convert it.";

enum class ImageKind { Normal, Selected, State, Overlay };
enum class ImageListId { None, ImageList1, ImageList2 };
struct ImageRef {
    ImageListId list = ImageListId::None;
    int index = -1;
    bool operator==(const ImageRef&) const = default;
};
// Column 0 only: a task shows picture 0 (file) or 1 (merge) of ImageList1 as its normal and
// selected picture; a lower row shows a state picture of ImageList2: 1 "Effect", 3 "Clip",
// 4 "Crop", 5 a row whose FilePath holds no folder separator (parameter rows), 0 otherwise.
ImageRef Tree1GetImageIndex(const TaskRow& row, ImageKind kind, int column);

// The task list's rows as a tree model of six columns. Rows are owned here; a TaskRow pointer
// stays valid until its row is removed. All changes go through this class so that views follow.
class TaskModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Column { ColFileName, ColDuration, ColSize, ColProfile, ColEstimatedSize, ColStates,
                  ColumnCount };
    // Roles under which column 0 reports which picture it shows (see Tree1GetImageIndex):
    // the ImageListId as an int, and the index in that list.
    static constexpr int ImageListRole = Qt::UserRole + 1;
    static constexpr int ImageIndexRole = Qt::UserRole + 2;

    explicit TaskModel(QObject* parent = nullptr);
    ~TaskModel() override;

    // --- The tree ---
    TaskRow* Root() const { return root_.get(); }
    int TopLevelCount() const { return root_->ChildCount(); }
    TaskRow* TopLevel(int i) const { return root_->Child(i); }
    bool IsEmpty() const { return root_->ChildCount() == 0; }
    // Rows in list (tree) order: a row, then its children, then its next sibling.
    TaskRow* First() const { return root_->FirstChild(); }
    TaskRow* Next(const TaskRow* row) const;
    // The last row in tree order (the deepest last child), or null.
    TaskRow* Last() const;
    // Every row in list order.
    std::vector<TaskRow*> AllRows() const;
    // The first row, in list order, whose ID is `id`.
    TaskRow* FindByID(int32_t id) const;

    // --- Changes ---
    // Appends a row as the last child of `parent` (null: a new top-level row).
    TaskRow* AddChild(TaskRow* parent, const TTree& data, bool checkBox, bool checked = true);
    // Removes the row with its children.
    void RemoveRow(TaskRow* row);
    // Removes every row.
    void Clear();
    // Sets the check state directly (Check All, Uncheck All, program code): no rowChecked signal.
    void SetCheckState(TaskRow* row, CheckState state);
    // Tells views that the record of `row` changed (its texts are redrawn).
    void RowChanged(TaskRow* row);
    // Tells views that any record may have changed.
    void AllRowsChanged();

    // --- Model and row ---
    TaskRow* RowOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const TaskRow* row, int column = 0) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The user toggled the check box of `row` (not emitted for SetCheckState).
    void rowChecked(TaskRow* row);

private:
    void emitRowChanged(TaskRow* row);
    std::unique_ptr<TaskRow> root_;
};
