/*
 * Builds the tree view of the task list: a model subclass that serves row pictures, a header that
 * grows a line while a caption is too wide, and a selection model that routes focus moves through
 * Tree1FocusChanging. The constructor measures each column's least widths and connects model
 * changes to measureProfiles and spanDetailRows. fitColumns then shares the viewport's width among
 * the columns, and fittingColumns_ keeps its own resizes from counting as drags. Mouse, menu,
 * paint and selection events become signals for the main window, and the selection helpers address
 * rows as TaskRow pointers.
 */
#include "tasks/ui/TaskTree.h"

#include "tasks/TaskColumns.h"

#include "tasks/TaskRules.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QContextMenuEvent>
#include <QStyle>
#include <QTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Side in pixels of each picture, and the icon size the view is given.
constexpr int kIcon = 16;

QPixmap canvas()
{
    // Every picture starts fully transparent, so only what is painted covers the row.
    QPixmap pm(kIcon, kIcon);
    pm.fill(Qt::transparent);
    return pm;
}

// A film frame with perforations: files and members.
QIcon filmIcon(const QColor& body)
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(40, 61, 81));
    p.setBrush(body);
    // Half-pixel coordinates put the one-pixel outline on pixel centres, so it stays sharp under
    // antialiasing.
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Four holes along the top and four along the bottom, at x 3, 6, 9 and 12.
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(3 + i * 3, 3.5, 1.5, 1.5));
        p.drawRect(QRectF(3 + i * 3, 11, 1.5, 1.5));
    }
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRect(QRectF(4, 6, 8, 4));
    return QIcon(pm);
}

// Two frames joined: merge rows.
QIcon mergeIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(40, 61, 81));
    p.setBrush(QColor(120, 170, 90));
    p.drawRoundedRect(QRectF(0.5, 1.5, 9, 7), 1, 1);
    p.setBrush(QColor(60, 130, 200));
    // Drawn second, the blue frame lies over the green one's lower right corner.
    p.drawRoundedRect(QRectF(6.5, 7.5, 9, 7), 1, 1);
    return QIcon(pm);
}

QIcon effectIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    const QPointF c(8, 8);
    // Ten points alternating between radius 7 and radius 3, starting straight up at -pi/2 and
    // stepping pi/5, form a five-pointed star.
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2) ? 3.0 : 7.0;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        // The first point starts the path; each later one adds a line to it.
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.setPen(QColor(150, 100, 0));
    p.setBrush(QColor(250, 200, 40));
    p.drawPath(star);
    return QIcon(pm);
}

QIcon clipIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 61, 81), 1.5));
    p.drawLine(QPointF(4, 2), QPointF(11, 11));
    p.drawLine(QPointF(12, 2), QPointF(5, 11));
    p.setBrush(QColor(212, 60, 60));
    p.drawEllipse(QPointF(4, 12.5), 2.2, 2.2);
    p.drawEllipse(QPointF(12, 12.5), 2.2, 2.2);
    return QIcon(pm);
}

QIcon cropIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setPen(QPen(QColor(40, 118, 212), 2));
    // Two interlocking right angles in the shape of crop marks.
    p.drawPolyline(QPolygon({QPoint(4, 1), QPoint(4, 12), QPoint(15, 12)}));
    p.drawPolyline(QPolygon({QPoint(1, 4), QPoint(12, 4), QPoint(12, 15)}));
    return QIcon(pm);
}

QIcon bulletIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 120, 130));
    p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
    return QIcon(pm);
}

// The task model with the list's pictures in column 0.
class PictureTaskModel : public TaskModel {
public:
    // The tree is kept only to read its image lists.
    PictureTaskModel(const TTaskTree* tree, QObject* parent) : TaskModel(parent), tree_(tree) {}

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Every role except the picture is answered by TaskModel unchanged.
        if (role != Qt::DecorationRole)
            return TaskModel::data(index, role);
        // TaskModel tells which list and which index a row uses; a row without a list gets no
        // picture.
        const QVariant list = TaskModel::data(index, ImageListRole);
        if (!list.isValid())
            return {};
        const auto& icons = static_cast<ImageListId>(list.toInt()) == ImageListId::ImageList1
                                ? tree_->ImageList1()
                                : tree_->ImageList2();
        const int i = TaskModel::data(index, ImageIndexRole).toInt();
        // A negative index or one past the list's end gives no picture instead of indexing outside
        // the vector.
        return i >= 0 && i < static_cast<int>(icons.size()) ? QVariant(icons[i]) : QVariant();
    }

private:
    const TTaskTree* tree_;
};

// The list's header, two lines high while a caption is wider than its column (it wraps then).
class WrappingHeader : public QHeaderView {
public:
    explicit WrappingHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    bool Wraps() const
    {
        const QFontMetrics m(font());
        for (int c = 0; model() && c < count(); ++c) {
            const QString caption = model()->headerData(c, orientation()).toString();
            // Hidden sections never count; a visible one wraps when it is narrower than its
            // caption plus the text margin.
            if (!isSectionHidden(c) && sectionSize(c) < m.horizontalAdvance(caption) + TTaskTree::kTextMargin)
                return true;
        }
        return false;
    }

    QSize sizeHint() const override
    {
        QSize hint = QHeaderView::sizeHint();
        // One extra line spacing makes room for the second line of a wrapped caption.
        if (Wraps())
            hint.rheight() += QFontMetrics(font()).lineSpacing();
        return hint;
    }
};

}  // namespace

// Keyboard moves of the focus pass through here; a refused row keeps the focus where it was.
class TaskSelectionModel : public QItemSelectionModel {
public:
    // The tree is needed both to turn indices into rows and to reselect the current row after a
    // refusal.
    TaskSelectionModel(TaskModel* model, TTaskTree* tree) : QItemSelectionModel(model), tree_(tree)
    {
    }

    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override
    {
        const TaskModel* m = tree_->Model();
        // A refused move reselects the current row and never reaches the base class, so the
        // current index stays where it was.
        if (!Tree1FocusChanging(m->RowOf(currentIndex()), m->RowOf(index))) {
            tree_->refuseFocus();
            return;
        }
        QItemSelectionModel::setCurrentIndex(index, command);
    }

private:
    TTaskTree* tree_;
};

// Each text is the widest its fixed-width column shows: a duration, and sizes of up to four digits
// with two decimals.
const std::vector<std::pair<QString, int>>& TTaskTree::WidestTexts()
{
    // The widest texts each fixed-width column shows, with the column.
    static const std::vector<std::pair<QString, int>> texts = {
        {"00:00:00", TaskModel::ColDuration},
        {"1023.99 MB", TaskModel::ColSize},
        {"9999.99 MB", TaskModel::ColEstimatedSize},
    };
    return texts;
}

// Returns the larger of width and what the caption and sample text need. With wrapped set, each
// word is measured alone, as a wrapped caption needs only its widest word; e.g. "Estimated Size"
// then needs the width of "Estimated" plus kTextMargin.
int TTaskTree::FittingWidth(int column, int width, const QFont& font, bool wrapped)
{
    // These captions follow the model's column order and are only measured here.
    static const QString headers[TaskModel::ColumnCount] = {"File Name", "Duration", "Size",
                                                            "Profile", "Estimated Size", "States"};
    const QFontMetrics m(font);
    int need = 0;
    // For a column outside the range, only the sample texts count.
    if (column >= 0 && column < TaskModel::ColumnCount)
        for (const QString& part : wrapped ? headers[column].split(' ') : QStringList{headers[column]})
            need = std::max(need, m.horizontalAdvance(part) + kTextMargin);
    for (const auto& [text, c] : WidestTexts())
        if (c == column)
            need = std::max(need, m.horizontalAdvance(text) + kTextMargin);
    return std::max(width, need);
}

TTaskTree::TTaskTree(QWidget* parent) : QTreeView(parent), model_(new PictureTaskModel(this, this))
{
    setObjectName("Tree1");
    // Positions in these lists are the image indices the model reports, so their order must stay;
    // index 2 of the second list is an empty icon.
    imageList1_ = {filmIcon(QColor(60, 130, 200)), mergeIcon()};
    imageList2_ = {filmIcon(QColor(150, 160, 170)), effectIcon(), QIcon(), clipIcon(),
                   cropIcon(), bulletIcon()};

    setModel(model_);
    // Set after setModel, which installs a default selection model of its own.
    setSelectionModel(new TaskSelectionModel(model_, this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setIconSize(QSize(kIcon, kIcon));
    setIndentation(18);
    setContextMenuPolicy(Qt::DefaultContextMenu);

    // The settings below are made on the header installed here, so they come after setHeader.
    setHeader(new WrappingHeader(this));
    QHeaderView* h = header();
    h->setSectionsMovable(true);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setStretchLastSection(false);
    h->setDefaultAlignment(Qt::AlignCenter);
    // The desktop's own font, never a smaller one: the columns widen to their texts instead,
    // and long names are shortened in the middle, whole in their tooltips.
    const QFont desktop = QApplication::font();
    setFont(desktop);
    h->setFont(desktop);
    // The columns share the list's width: the three of fixed texts keep what those texts need,
    // name, profile and state share the rest (in these proportions until the user drags one).
    wanted_ = {240, 60, 60, 120, 86, 60};
    least_.clear();
    captionsWhole_.clear();
    for (int c = 0; c < TaskModel::ColumnCount; ++c) {
        // A flexible column starts from 0, so its least is only what its caption needs. A fixed
        // one keeps at least its wanted width; least_ allows a wrapped caption, captionsWhole_ a
        // one-line one.
        const int width = flexible(c) ? 0 : wanted_[static_cast<size_t>(c)];
        least_.push_back(FittingWidth(c, width, desktop, true));
        captionsWhole_.push_back(FittingWidth(c, width, desktop));
    }
    const QFontMetrics m(desktop);
    // The states column must fit the widest of these three state texts.
    for (const TRowState shown : {TRowState::Converting, TRowState::Ready, TRowState::Done})
        least_[TaskModel::ColStates] = std::max(least_[TaskModel::ColStates], m.horizontalAdvance(RowStateText(shown)) + kTextMargin);
    // Room for the tree's indentation, the check box, the picture and a few letters of the name
    // at each end.
    const int decoration = indentation() + kIcon + style()->pixelMetric(QStyle::PM_IndicatorWidth) + 12;
    least_[TaskModel::ColFileName] = std::max(least_[TaskModel::ColFileName], decoration + m.horizontalAdvance("File Name"));
    fitColumns();
    setTextElideMode(Qt::ElideMiddle);

    // Light grey ground; the selection stays highlighted when the list loses the focus and is
    // drawn as a blended rectangle.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(242, 242, 242));
    const QColor highlight(51, 122, 214, 110);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, highlight);
        pal.setColor(group, QPalette::HighlightedText, QColor(20, 30, 40));
    }
    setPalette(pal);
    setStyleSheet("QTreeView#Tree1 { background-color: rgb(242, 242, 242); }"
                  "QTreeView#Tree1::item:selected { background-color: rgba(40, 118, 212, 90);"
                  " color: rgb(20, 30, 40); }"
                  "QHeaderView::section { padding: 3px 1px; }");

    connect(model_, &TaskModel::rowChecked, this, &TTaskTree::rowChecked);
    // A change in the rows, or in data that reaches the profile column, can change the widest
    // profile name, so the names are measured again.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TTaskTree::measureProfiles);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &TTaskTree::measureProfiles);
    connect(model_, &QAbstractItemModel::modelReset, this, &TTaskTree::measureProfiles);
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        if (from.column() <= TaskModel::ColProfile && to.column() >= TaskModel::ColProfile)
            measureProfiles();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TTaskTree::spanDetailRows);
    // A reset brings no row-insertion signal, so every level-1 row with children has them spanned
    // again here.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        for (TaskRow* r = model_->First(); r; r = model_->Next(r))
            if (r->Level() == 1 && r->ChildCount() > 0)
                spanDetailRows(model_->IndexOf(r), 0, r->ChildCount() - 1);
    });
    // Widths are kept once a drag has come to rest, not at every step of it.
    columnsSettled_ = new QTimer(this);
    columnsSettled_->setSingleShot(true);
    // Each resize restarts the timer, so the widths are emitted once, 400 ms after the last step
    // of a drag.
    columnsSettled_->setInterval(400);
    connect(columnsSettled_, &QTimer::timeout, this,
            [this] { emit columnWidthsChanged(ColumnWidths()); });
    connect(h, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Resizes made by fitColumns itself are ignored; only a user's drag changes wanted_.
        if (fittingColumns_)
            return;
        // The dragged column keeps its new width; the others make room for it.
        wanted_[static_cast<size_t>(column)] = width;
        fitColumns(column);
        // wanted_ then takes every actual width, so later fits start from the layout the drag
        // left.
        wanted_ = ColumnWidths();
        columnsSettled_->start();
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TTaskTree::onSelectionChanged);
}

std::vector<int> TTaskTree::ColumnWidths() const
{
    std::vector<int> widths;
    for (int c = 0; c < TaskModel::ColumnCount; ++c)
        widths.push_back(columnWidth(c));
    return widths;
}

void TTaskTree::RestoreColumnWidths(const std::vector<int>& widths)
{
    // A set with the wrong count, or with any width outside 1 to 4000, is ignored whole and the
    // current widths stay.
    if (widths.size() != static_cast<size_t>(TaskModel::ColumnCount))
        return;
    if (std::any_of(widths.begin(), widths.end(), [](int w) { return w <= 0 || w > 4000; }))
        return;
    wanted_ = widths;
    fitColumns();
}

bool TTaskTree::flexible(int column)
{
    return column == TaskModel::ColFileName || column == TaskModel::ColProfile || column == TaskModel::ColStates;
}

void TTaskTree::fitColumns(int pinned)
{
    std::vector<bool> flex;
    for (int c = 0; c < TaskModel::ColumnCount; ++c)
        flex.push_back(flexible(c));
    // The profiles in the list show whole where the name still gets half as much again as its
    // least; where the list is narrower, enough of them to be told apart, as far as the other
    // columns' least leaves room.
    std::vector<int> least = least_;
    // othersWanted counts the name column at one and a half times its least. E.g. with 800 pixels,
    // othersWanted 500 and profilesNeed_ 200, the 300 left covers 200, so every name shows whole.
    // With 650, the 150 left falls short, and the aim becomes the smaller of profilesNeed_ and
    // profilesGlimpse_, further capped by what the other columns' least leaves.
    int othersLeast = 0, othersWanted = 0;
    for (int c = 0; c < TaskModel::ColumnCount; ++c) {
        if (c == TaskModel::ColProfile)
            continue;
        const size_t i = static_cast<size_t>(c);
        othersLeast += least_[i];
        othersWanted += c == TaskModel::ColFileName ? least_[i] * 3 / 2 : least_[i];
    }
    const int available = viewport()->width();
    const int aim = available - othersWanted >= profilesNeed_ ? profilesNeed_ : std::min(profilesNeed_, profilesGlimpse_);
    least[TaskModel::ColProfile] = std::max(least_[TaskModel::ColProfile], std::min(aim, available - othersLeast));
    // The captions show on one line where the room beyond that is enough for them; else the
    // wider ones wrap onto a second line.
    int captionsExtra = 0;
    // The pixels every column would need beyond its least to show its caption on one line.
    for (size_t c = 0; c < least.size(); ++c)
        captionsExtra += std::max(0, captionsWhole_[c] - least_[c]);
    // One-line captions are granted only where the room left after the wanted widths and the whole
    // profile names covers all of that extra.
    if (available - othersWanted - std::max(profilesNeed_, least_[TaskModel::ColProfile]) >= captionsExtra)
        for (size_t c = 0; c < least.size(); ++c)
            least[c] = std::max(least[c], captionsWhole_[c]);
    const std::vector<int> widths = TaskColumns::Share(available, wanted_, least, flex, pinned);
    // While set, the sectionResized handler ignores the widths set below.
    fittingColumns_ = true;
    for (int c = 0; c < TaskModel::ColumnCount; ++c)
        if (columnWidth(c) != widths[static_cast<size_t>(c)])
            setColumnWidth(c, widths[static_cast<size_t>(c)]);
    fittingColumns_ = false;
    // A caption that came to wrap, or no longer does, changes the header's height.
    if (const bool wraps = static_cast<const WrappingHeader*>(header())->Wraps(); wraps != headerWraps_) {
        headerWraps_ = wraps;
        updateGeometries();
    }
}

void TTaskTree::measureProfiles()
{
    // Whole pixels, rounded up: a name a fraction wider than its column would be shortened.
    const QFontMetricsF f(font());
    // Widths are taken with fractional metrics and rounded up, so a name is never measured
    // narrower than it is drawn.
    const auto width = [&f](const QString& text) { return static_cast<int>(std::ceil(f.horizontalAdvance(text))); };
    int need = 0, glimpse = 0;
    for (int i = 0; i < model_->TopLevelCount(); ++i) {
        const QString name = QString::fromStdString(model_->TopLevel(i)->data.ProfileName);
        need = std::max(need, width(name) + kTextMargin);
        // Shortened in the middle, a profile is still told apart by a few letters at each end.
        constexpr int kFront = 5, kBack = 4;
        // A name of at most ten characters is measured whole, as shortening it would not make it
        // shorter; e.g. "HighQualityMP4" is measured as "HighQ…yMP4".
        glimpse = std::max(glimpse, name.size() <= kFront + kBack + 1
                                        ? width(name) + kTextMargin
                                        : width(name.left(kFront) + QChar(0x2026) + name.right(kBack)) + kTextMargin);
    }
    // The columns are fitted again only when either width changed, not on every row change.
    if (need != profilesNeed_ || glimpse != profilesGlimpse_) {
        profilesNeed_ = need;
        profilesGlimpse_ = glimpse;
        fitColumns();
    }
}

bool TTaskTree::viewportEvent(QEvent* event)
{
    // A resized window, or a vertical scroll bar that came or went.
    if (event->type() == QEvent::Resize)
        fitColumns();
    return QTreeView::viewportEvent(event);
}

void TTaskTree::spanDetailRows(const QModelIndex& parent, int first, int last)
{
    const TaskRow* p = model_->RowOf(parent);
    // Only the children of a level-1 row span the first column, so their text runs across all
    // columns.
    if (!p || p->Level() != 1)
        return;
    for (int i = first; i <= last; ++i)
        setFirstColumnSpanned(i, parent, true);
}

std::vector<TaskRow*> TTaskTree::SelectedRows() const
{
    std::vector<TaskRow*> rows;
    if (!selectionModel()->hasSelection())
        return rows;
    // Every row is walked in list order and tested, so the result keeps list order whatever the
    // order of selecting; the first check skips the walk when nothing is selected.
    for (TaskRow* r = model_->First(); r; r = model_->Next(r))
        if (IsSelected(r))
            rows.push_back(r);
    return rows;
}

TaskRow* TTaskTree::FirstSelected() const
{
    if (!selectionModel()->hasSelection())
        return nullptr;
    for (TaskRow* r = model_->First(); r; r = model_->Next(r))
        if (IsSelected(r))
            return r;
    return nullptr;
}

int TTaskTree::SelectedCount() const
{
    // Rows are counted by their column-0 cell, which with whole-row selection gives one per
    // selected row.
    return static_cast<int>(selectionModel()->selectedRows(0).size());
}

bool TTaskTree::IsSelected(const TaskRow* row) const
{
    return row && selectionModel()->isSelected(model_->IndexOf(row));
}

TaskRow* TTaskTree::FocusedRow() const
{
    return model_->RowOf(currentIndex());
}

void TTaskTree::SelectOnly(TaskRow* row)
{
    if (!row) {
        ClearSelection();
        return;
    }
    const QModelIndex i = model_->IndexOf(row);
    // Going through setCurrentIndex passes the row through the focus check, so a refused row
    // leaves the current row selected instead.
    selectionModel()->setCurrentIndex(
        i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TTaskTree::SetSelected(TaskRow* row, bool selected)
{
    if (!row)
        return;
    // Unlike SelectOnly, this neither moves the focus nor consults the focus check.
    selectionModel()->select(model_->IndexOf(row),
                             (selected ? QItemSelectionModel::Select
                                       : QItemSelectionModel::Deselect) |
                                 QItemSelectionModel::Rows);
}

void TTaskTree::ClearSelection()
{
    selectionModel()->clearSelection();
}

void TTaskTree::SelectAllVisible()
{
    QItemSelection all;
    for (TaskRow* r = model_->First(); r; r = model_->Next(r)) {
        bool visible = true;
        // A row counts as visible only when every ancestor below the root is expanded.
        for (TaskRow* p = r->Parent(); p && !p->IsRoot(); p = p->Parent())
            visible = visible && isExpanded(model_->IndexOf(p));
        if (visible)
            all.select(model_->IndexOf(r, 0), model_->IndexOf(r, TaskModel::ColumnCount - 1));
    }
    // The new selection replaces the old one and covers every column of each visible row.
    selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
}

void TTaskTree::SetExpanded(TaskRow* row, bool expanded)
{
    if (row)
        setExpanded(model_->IndexOf(row), expanded);
}

bool TTaskTree::IsExpanded(TaskRow* row) const
{
    return row && isExpanded(model_->IndexOf(row));
}

TaskRow* TTaskTree::RowAt(const QPoint& viewportPos) const
{
    return model_->RowOf(indexAt(viewportPos));
}

void TTaskTree::refuseFocus()
{
    const QModelIndex old = currentIndex();
    // Only the current row is selected again, whole; with no current index the selection is left
    // unchanged.
    if (old.isValid())
        selectionModel()->select(old, QItemSelectionModel::ClearAndSelect |
                                          QItemSelectionModel::Rows);
}

void TTaskTree::onSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    // The focused row is reported while it is selected, else the first selected row in list order,
    // and null when nothing is selected.
    TaskRow* row = nullptr;
    if (selectionModel()->hasSelection()) {
        row = FocusedRow();
        if (!IsSelected(row))
            row = FirstSelected();
    }
    emit selectionChange(row);
}

void TTaskTree::mousePressEvent(QMouseEvent* event)
{
    // A click on a parameter row does not move the focus; the focused row is selected again.
    const TaskRow* target = RowAt(event->position().toPoint());
    // A refused target never reaches the base class, so neither selection nor focus changes; a
    // press on empty space goes through.
    if (target && !Tree1FocusChanging(FocusedRow(), target)) {
        refuseFocus();
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void TTaskTree::mouseReleaseEvent(QMouseEvent* event)
{
    // The signal follows the base handling, so the selection already reflects the click.
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit listClicked();
}

void TTaskTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click anywhere on a row with children folds it up or out.
    const QModelIndex hit = indexAt(event->position().toPoint());
    // The hit is moved to column 0, where the children hang, so a double click in any column
    // counts.
    const QModelIndex row = hit.siblingAtColumn(0);
    if (event->button() == Qt::LeftButton && row.isValid() && model_->rowCount(row) > 0) {
        // The base handler is skipped here, so the row is folded only once.
        setExpanded(row, !isExpanded(row));
        emit doubleClicked(hit);
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void TTaskTree::contextMenuEvent(QContextMenuEvent* event)
{
    // From the keyboard the focused row is used; from the mouse the row under the pointer, null
    // over empty space.
    TaskRow* row = event->reason() == QContextMenuEvent::Mouse ? RowAt(event->pos())
                                                               : FocusedRow();
    emit popupRequested(row, event->globalPos());
    event->accept();
}

void TTaskTree::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    // Emitted after every paint, so the enabling follows each repaint of the list.
    emit afterPaint();
}

void TTaskTree::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // Dotted tree lines from the root, and a boxed plus or minus on rows with children.
    std::vector<QModelIndex> chain;
    // chain holds the index and its ancestors, nearest first; a top-level row gives one level.
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        chain.push_back(i);
    const int levels = static_cast<int>(chain.size());
    const int step = indentation();
    const int midY = rect.center().y();

    painter->save();
    painter->setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
    for (int l = 0; l < levels; ++l) {
        const QModelIndex node = chain[static_cast<size_t>(levels - 1 - l)];
        // Each level's line sits in the middle of its indentation step; e.g. with indentation 18,
        // the top level's line is at rect.left() + 9.
        const int x = rect.left() + l * step + step / 2;
        // An ancestor with later siblings continues its line through this row; at the row's own
        // level, the line stops at mid-height when the row is the last child.
        const bool more = node.row() + 1 < model_->rowCount(node.parent());
        if (l == levels - 1) {
            painter->drawLine(x, rect.top(), x, more ? rect.bottom() : midY);
            painter->drawLine(x, midY, x + step / 2, midY);
        } else if (more) {
            painter->drawLine(x, rect.top(), x, rect.bottom());
        }
    }
    if (model_->rowCount(index) > 0) {
        const int x = rect.left() + (levels - 1) * step + step / 2;
        // An 8 by 8 box centred on the row's own branch line; the minus is always drawn, and a
        // collapsed row adds the vertical bar to make a plus.
        const QRect box(x - 4, midY - 4, 8, 8);
        painter->setPen(QColor(120, 130, 140));
        painter->setBrush(Qt::white);
        painter->drawRect(box);
        painter->setPen(QColor(40, 61, 81));
        painter->drawLine(box.left() + 2, midY, box.right() - 2, midY);
        if (!isExpanded(index))
            painter->drawLine(x, box.top() + 2, x, box.bottom() - 2);
    }
    // Restoring the painter keeps the dotted pen and white brush from reaching the rest of the
    // row's painting.
    painter->restore();
}
