#pragma once

#include "tasks/TaskModel.h"

#include <QFont>
#include <QIcon>
#include <QString>
#include <QTreeView>

class QTimer;
#include <utility>
#include <vector>

// The task list as a tree view over a TaskModel: six columns, several rows selectable, check
// boxes, tree lines, a right click selects the row under the mouse, a double click expands or
// collapses. The focus never rests on a parameter row (level 2): trying to move it there
// selects the previously focused row again.
class TTaskTree : public QTreeView {
    Q_OBJECT

public:
    explicit TTaskTree(QWidget* parent = nullptr);

    TaskModel* Model() const { return model_; }

    // Room a column needs beside its text (the cell's and the header's margins and border).
    static constexpr int kTextMargin = 7;
    // The widest texts of the fixed-width columns, each with its column.
    static const std::vector<std::pair<QString, int>>& WidestTexts();
    // The width of `column` at which its widest texts show whole in `font`: its own width, or
    // more when the desktop's font is wider than the list was laid out for. `wrapped`: with its
    // caption wrapped between words.
    static int FittingWidth(int column, int width, const QFont& font, bool wrapped = false);

    // The widths of the six columns, by column number.
    std::vector<int> ColumnWidths() const;
    // Takes widths saved earlier (six positive numbers; anything else is passed over) as the
    // shares the columns take of the list's width, never narrower than a column's texts need.
    void RestoreColumnWidths(const std::vector<int>& widths);

    // The pictures of column 0: ImageList1 for tasks (file, merge), ImageList2 for the rows
    // below them (member, effect, -, clip, crop, parameter).
    const std::vector<QIcon>& ImageList1() const { return imageList1_; }
    const std::vector<QIcon>& ImageList2() const { return imageList2_; }

    // ---- Selection and focus ----
    std::vector<TaskRow*> SelectedRows() const;  // in list order
    TaskRow* FirstSelected() const;
    int SelectedCount() const;
    bool IsSelected(const TaskRow* row) const;
    TaskRow* FocusedRow() const;
    // Clears the selection, then selects `row` and gives it the focus.
    void SelectOnly(TaskRow* row);
    void SetSelected(TaskRow* row, bool selected);
    void ClearSelection();
    // Selects every visible row (children of expanded rows included).
    void SelectAllVisible();
    void SetExpanded(TaskRow* row, bool expanded);
    bool IsExpanded(TaskRow* row) const;
    TaskRow* RowAt(const QPoint& viewportPos) const;

signals:
    // The selection changed; `row` is the row that became current, or null (nothing selected).
    void selectionChange(TaskRow* row);
    // A click anywhere on the list.
    void listClicked();
    // The user toggled a check box.
    void rowChecked(TaskRow* row);
    // Right click (or the menu key) on `row` (null: no row there), at the global position.
    void popupRequested(TaskRow* row, const QPoint& globalPos);
    // The list has been repainted.
    void afterPaint();
    // The user has resized a column (once a drag has come to rest).
    void columnWidthsChanged(const std::vector<int>& widths);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class TaskSelectionModel;
    // Focus refused: the previously focused row becomes the selection again.
    void refuseFocus();
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    // Parameter rows span the whole row, so their lines show whole.
    void spanDetailRows(const QModelIndex& parent, int first, int last);

    // Name, profile and state share what the other columns leave of the list's width.
    static bool flexible(int column);
    // Lays the columns out over the list's width; `pinned` (being dragged) keeps its width.
    void fitColumns(int pinned = -1);
    // The width the widest profile name of the list needs, whole and shortened; the columns are
    // laid out anew when they change.
    void measureProfiles();

    QTimer* columnsSettled_ = nullptr;
    bool fittingColumns_ = false;
    std::vector<int> wanted_;  // the columns' shares of the width, by column
    std::vector<int> least_;   // what each column needs at least in the list's font
    std::vector<int> captionsWhole_;  // what each column needs for its caption on one line
    bool headerWraps_ = false;
    int profilesNeed_ = 0;
    int profilesGlimpse_ = 0;  // what the widest profile needs to show a few letters at each end

    TaskModel* model_;
    std::vector<QIcon> imageList1_;
    std::vector<QIcon> imageList2_;
};
