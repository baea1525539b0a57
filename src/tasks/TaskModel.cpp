/*
 * Implements the task list's tree: each TaskRow owns its children through unique_ptr and keeps its
 * own position among its siblings, and TaskModel wraps a hidden root so Qt views see tasks, their
 * member and edit rows, and parameter rows. Each structural change in this file (AddChild,
 * RemoveRow, Clear) wraps its edit in Qt's begin/end calls, and check or record changes emit
 * dataChanged, so views and listeners stay in step. The free functions decide what a row shows per
 * column (text, tooltip, picture), and data() serves them by role. Tree order is walked
 * iteratively through First and Next.
 */
#include "tasks/TaskModel.h"

#include <algorithm>

// Counts ancestors and subtracts one for the hidden root: a task walks one parent and gets 0; a
// parameter row (task, member, parameter) walks three and gets 2.
int TaskRow::Level() const
{
    int level = -1;
    for (const TaskRow* p = parent_; p; p = p->parent_)
        ++level;
    return level;
}

// Level <= 0 also covers the root, which is then classed by its record like a task.
RowKind TaskRow::Kind() const
{
    const int level = Level();
    if (level <= 0)
        return data.IsMerge ? RowKind::Merge : RowKind::File;
    if (level == 1)
        return IsEditKindName(data.FileName) ? RowKind::Edit : RowKind::Member;
    return RowKind::Parameter;
}

// The root has no parent, so a non-root row always has one to test. A parameter row climbs twice
// (to its member, then to its task) and stops when the parent is the root.
TaskRow* TopRow(TaskRow* row)
{
    if (!row || row->IsRoot())
        return nullptr;
    while (!row->Parent()->IsRoot())
        row = row->Parent();
    return row;
}

// Casts const away only to reuse the walk; the result is handed back as const.
const TaskRow* TopRow(const TaskRow* row)
{
    return TopRow(const_cast<TaskRow*>(row));
}

bool IsEditKindName(const std::string& fileName)
{
    return fileName == "Effect" || fileName == "Clip" || fileName == "Crop";
}

std::string Tree1GetText(const TaskRow& row, int column)
{
    const TTree& d = row.data;
    switch (column) {
    case 0: return d.FileName;
    case 1: return d.DurationText;
    case 2: return d.SizeText;
    case 3: return d.ProfileName;
    case 4: return d.EstimatedSize;
    case 5: return RowStateText(d.State);
    default: return {};
    }
}

// Column 0 hints the full path except on parameter rows and unnamed rows; columns 3 to 5 give the
// no-video hint only for a plain audio-only task without a profile whose cell reads "---".
std::string Tree1GetHint(const TaskRow& row, int column)
{
    const TTree& d = row.data;
    const bool task = row.Level() == 0;
    const bool unprofiled = task && !d.HasVideo && !d.IsMerge && d.ProfileIndex < 0;
    switch (column) {
    case 0:
        if (row.Level() == 2 || d.FileName.empty())
            return d.FileName;
        return d.FilePath.empty() ? d.FileName : d.FilePath;
    case 3:
    case 4:
    case 5:
        if (unprofiled && Tree1GetText(row, column) == "---")
            return kNoVideoHint;
        return column == 3 ? d.ProfileName : std::string();
    default:
        return {};
    }
}

// A task answers only Normal and Selected, a lower row only State; every other combination gives
// the empty ImageRef (list None).
ImageRef Tree1GetImageIndex(const TaskRow& row, ImageKind kind, int column)
{
    if (column != 0)
        return {};
    if (row.Level() == 0) {
        if (kind != ImageKind::Normal && kind != ImageKind::Selected)
            return {};
        return {ImageListId::ImageList1, row.data.IsMerge ? 1 : 0};
    }
    if (kind != ImageKind::State)
        return {};
    const std::string& name = row.data.FileName;
    int index = 0;
    if (name == "Effect")
        index = 1;
    else if (name == "Clip")
        index = 3;
    else if (name == "Crop")
        index = 4;
    else if (row.data.FilePath.find('/') == std::string::npos)
        index = 5;
    return {ImageListId::ImageList2, index};
}

TaskModel::TaskModel(QObject* parent) : QAbstractItemModel(parent), root_(new TaskRow) {}

TaskModel::~TaskModel() = default;

// Pre-order step: a row with children goes to its first child; otherwise it climbs to the nearest
// ancestor with a next sibling. From the last parameter of a task's last member it climbs to the
// task and returns the next task, or null at the list's end. The stored index_ keeps each step
// proportional to depth.
TaskRow* TaskModel::Next(const TaskRow* row) const
{
    if (!row)
        return nullptr;
    if (row->ChildCount() > 0)
        return row->FirstChild();
    for (const TaskRow* r = row; r && !r->IsRoot(); r = r->Parent()) {
        const TaskRow* p = r->Parent();
        const int i = r->Index();
        if (i + 1 < p->ChildCount())
            return p->Child(i + 1);
    }
    return nullptr;
}

TaskRow* TaskModel::Last() const
{
    TaskRow* row = root_->LastChild();
    while (row && row->ChildCount() > 0)
        row = row->LastChild();
    return row;
}

std::vector<TaskRow*> TaskModel::AllRows() const
{
    std::vector<TaskRow*> rows;
    for (TaskRow* r = First(); r; r = Next(r))
        rows.push_back(r);
    return rows;
}

TaskRow* TaskModel::FindByID(int32_t id) const
{
    for (TaskRow* r = First(); r; r = Next(r))
        if (r->data.ID == id)
            return r;
    return nullptr;
}

// A null parent means the root, whose Qt index is the invalid one. The new row's index_ is the old
// child count, so it is valid the moment the row is appended. A row without a check box is always
// stored Unchecked.
TaskRow* TaskModel::AddChild(TaskRow* parent, const TTree& data, bool checkBox, bool checked)
{
    if (!parent)
        parent = root_.get();
    const int pos = parent->ChildCount();
    beginInsertRows(parent->IsRoot() ? QModelIndex() : IndexOf(parent), pos, pos);
    auto row = std::make_unique<TaskRow>();
    row->data = data;
    row->parent_ = parent;
    row->index_ = pos;
    row->hasCheckBox_ = checkBox;
    row->check_ = checkBox && checked ? CheckState::Checked : CheckState::Unchecked;
    TaskRow* raw = row.get();
    parent->children_.push_back(std::move(row));
    endInsertRows();
    return raw;
}

// Erasing the unique_ptr destroys the row and its whole subtree, so pointers into it dangle. Later
// siblings must be renumbered or IndexOf and Next would use stale positions: removing row 1 of 4
// moves the old rows 2 and 3 to 1 and 2.
void TaskModel::RemoveRow(TaskRow* row)
{
    if (!row || row->IsRoot())
        return;
    TaskRow* parent = row->Parent();
    const int pos = row->Index();
    beginRemoveRows(parent->IsRoot() ? QModelIndex() : IndexOf(parent), pos, pos);
    parent->children_.erase(parent->children_.begin() + pos);
    for (size_t i = static_cast<size_t>(pos); i < parent->children_.size(); ++i)
        parent->children_[i]->index_ = static_cast<int>(i);
    endRemoveRows();
}

// A reset, not row removal: every TaskRow pointer held elsewhere is invalid afterwards.
void TaskModel::Clear()
{
    beginResetModel();
    root_->children_.clear();
    endResetModel();
}

// Rows without a box and unchanged states return silently, so no dataChanged is emitted for them.
void TaskModel::SetCheckState(TaskRow* row, CheckState state)
{
    if (!row || !row->hasCheckBox_ || row->check_ == state)
        return;
    row->check_ = state;
    const QModelIndex i = IndexOf(row);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void TaskModel::RowChanged(TaskRow* row)
{
    if (row && !row->IsRoot())
        emitRowChanged(row);
}

void TaskModel::AllRowsChanged()
{
    for (TaskRow* r = First(); r; r = Next(r))
        emitRowChanged(r);
}

// Spans columns 0 to ColumnCount - 1 so views redraw every cell of the row.
void TaskModel::emitRowChanged(TaskRow* row)
{
    emit dataChanged(IndexOf(row, 0), IndexOf(row, ColumnCount - 1));
}

// An index from another model would carry a foreign internal pointer, so it is refused.
TaskRow* TaskModel::RowOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TaskRow*>(index.internalPointer());
}

// The root maps to the invalid index, which Qt treats as the parent of top-level rows.
QModelIndex TaskModel::IndexOf(const TaskRow* row, int column) const
{
    if (!row || row->IsRoot())
        return {};
    return createIndex(row->Index(), column, const_cast<TaskRow*>(row));
}

QModelIndex TaskModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0)
        return {};
    const TaskRow* p = parent.isValid() ? RowOf(parent) : root_.get();
    if (!p || row >= p->ChildCount())
        return {};
    return createIndex(row, column, p->Child(row));
}

QModelIndex TaskModel::parent(const QModelIndex& child) const
{
    const TaskRow* row = RowOf(child);
    if (!row || !row->Parent() || row->Parent()->IsRoot())
        return {};
    return IndexOf(row->Parent());
}

// Only column 0 carries children, as Qt tree views expect; other columns report none.
int TaskModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TaskRow* p = parent.isValid() ? RowOf(parent) : root_.get();
    return p ? p->ChildCount() : 0;
}

int TaskModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant TaskModel::data(const QModelIndex& index, int role) const
{
    const TaskRow* row = RowOf(index);
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(Tree1GetText(*row, index.column()));
    case Qt::CheckStateRole:
        if (index.column() != 0 || !row->HasCheckBox())
            return {};
        switch (row->Check()) {
        case CheckState::Unchecked: return Qt::Unchecked;
        case CheckState::Mixed: return Qt::PartiallyChecked;
        case CheckState::Checked: return Qt::Checked;
        }
        return {};
    case Qt::ToolTipRole: {
        // A remark about the row comes first; otherwise what the cell cannot show.
        if (!row->Note.empty())
            return QString::fromStdString(row->Note);
        const std::string hint = Tree1GetHint(*row, index.column());
        return hint.empty() ? QVariant() : QVariant(QString::fromStdString(hint));
    }
    case Qt::TextAlignmentRole:
        return index.column() == ColFileName
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignCenter);
    // Tasks ask for their Normal picture and lower rows for their State picture, the only kinds
    // each level answers.
    case ImageListRole:
    case ImageIndexRole: {
        const bool level0 = row->Level() == 0;
        const ImageRef ref = Tree1GetImageIndex(*row, level0 ? ImageKind::Normal : ImageKind::State,
                                                index.column());
        if (ref.list == ImageListId::None)
            return {};
        return role == ImageListRole ? static_cast<int>(ref.list) : ref.index;
    }
    default:
        return {};
    }
}

// Unlike SetCheckState, this is the user's path: it emits rowChecked as well, even when the state
// did not change. Any value other than unchecked or partially checked is stored as Checked.
bool TaskModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TaskRow* row = RowOf(index);
    if (!row || role != Qt::CheckStateRole || !row->HasCheckBox())
        return false;
    const auto qs = static_cast<Qt::CheckState>(value.toInt());
    row->check_ = qs == Qt::Unchecked          ? CheckState::Unchecked
                  : qs == Qt::PartiallyChecked ? CheckState::Mixed
                                               : CheckState::Checked;
    const QModelIndex i = IndexOf(row);
    emit dataChanged(i, i, {Qt::CheckStateRole});
    emit rowChecked(row);
    return true;
}

QVariant TaskModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    static const char* const captions[ColumnCount] = {"File Name", "Duration", "Size",
                                                      "Profile", "Estimated Size", "States"};
    if (section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(captions[section]);
    if (role == Qt::TextAlignmentRole)  // a caption wider than its column wraps between words
        return section == ColFileName ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                      : QVariant(int(Qt::AlignCenter) | int(Qt::TextWordWrap));
    return {};
}

// Only column 0 of a row with a box is user-checkable, matching where data() reports a check
// state.
Qt::ItemFlags TaskModel::flags(const QModelIndex& index) const
{
    const TaskRow* row = RowOf(index);
    if (!row)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0 && row->HasCheckBox())
        f |= Qt::ItemIsUserCheckable;
    return f;
}
