/*
 * Checks a shown window for layout faults and returns one English sentence per fault. LayoutFaults
 * walks the visible descendants that are neither windows nor inside a scroll area. It reports any
 * that reach past the window, asks RoomOf whether each one's text fits, and then compares sibling
 * pairs that take place for overlap. RoomOf picks LabelRoom, ButtonRoom or EditRoom by control
 * type; each returns a TextRoom holding the text's needed size, the room the style gives it, and
 * where it is drawn. PlaceOf uses a label's drawn text rather than its whole rectangle.
 */
#include "support/LayoutCheck.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>

namespace ztest {

namespace {

std::string Name(const QWidget* w)
{
    // Falls back to the accessible name; the result reads e.g. QLabel "title".
    QString n = w->objectName();
    if (n.isEmpty())
        n = w->accessibleName();
    return QString("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), n).toStdString();
}

std::string Text(const QRect& r)
{
    // Gives e.g. "10,20 100x30".
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Inside a scrolling area (a list's rows, a scrolled page): such controls may lie outside on
// purpose.
bool Scrolled(const QWidget* w, const QWidget* window)
{
    // The walk stops at the window, so the window itself never counts as a scroll area here.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

// Part of a composite control (the edit of a spin box or a combo box): judged with it.
bool InnerPart(const QWidget* w)
{
    const QWidget* p = w->parentWidget();
    // Only the direct parent is checked.
    return p && (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p));
}

// The widest line of a shown text; a '&' marking a shortcut takes no room.
int TextWidth(const QFontMetrics& m, QString text, bool mnemonic)
{
    if (mnemonic) {
        // The 0x1 placeholder keeps a doubled && as one literal & while single ones are removed:
        // "Save && &Quit" is measured as "Save & Quit".
        text.replace("&&", QString(QChar(0x1)));
        text.remove('&');
        text.replace(QChar(0x1), '&');
    }
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, m.horizontalAdvance(line));
    return widest;
}

// Counts newlines plus one: "a\nb" gives 2, and an empty string gives 1.
int Lines(const QString& text) { return static_cast<int>(text.count('\n')) + 1; }

// LayoutFaults compares needed with room; when hasText is false, the control's text is not judged.
struct TextRoom {
    bool hasText = false;
    QSize needed;
    QRect room;   // in the control's own coordinates
    QRect drawn;  // where the text lands (the whole control for buttons and edits)
};

TextRoom LabelRoom(const QLabel* l)
{
    TextRoom r;
    const QString text = l->text();
    // A label that is empty or shows a picture is not judged.
    if (text.isEmpty() || !l->pixmap().isNull())
        return r;
    r.hasText = true;
    const QFontMetrics m(l->font());
    // The margin comes off all four sides; the indent comes off only the side the text is aligned
    // to.
    QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    if (l->indent() > 0)
        room.adjust((l->alignment() & Qt::AlignLeft) ? l->indent() : 0, 0,
                    (l->alignment() & Qt::AlignRight) ? -l->indent() : 0, 0);
    r.room = room;
    if (l->wordWrap()) {
        // Wrapped text may use the whole width; its needed height is what QLabel wants for its
        // current width, less the part lying outside the room.
        r.needed = QSize(room.width(), l->heightForWidth(l->width()) - (l->height() - room.height()));
    } else if (l->textFormat() == Qt::RichText ||
               (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        const QSize hint = l->sizeHint();
        // Rich text is measured by sizeHint, less what lies outside the room on each axis.
        r.needed = QSize(hint.width() - (l->width() - room.width()), hint.height() - (l->height() - room.height()));
    } else {
        // '&' is hidden only when the label has a buddy, which is when QLabel draws it as a
        // shortcut mark.
        r.needed = QSize(TextWidth(m, text, l->buddy() != nullptr), m.height() * Lines(text));
    }
    // The drawn rectangle is never taller than the room, while 100000 leaves the width effectively
    // unbounded.
    r.drawn = QStyle::alignedRect(l->layoutDirection(), l->alignment(),
                                  r.needed.boundedTo(QSize(100000, room.height())), room);
    return r;
}

TextRoom ButtonRoom(const QAbstractButton* b)
{
    TextRoom r;
    if (b->text().isEmpty())
        return r;
    // Icon-only tool buttons show no text.
    if (auto* tool = qobject_cast<const QToolButton*>(b); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return r;
    r.hasText = true;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(b))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(b))
        contents = QStyle::SE_RadioButtonContents;
    else if (auto* push = qobject_cast<const QPushButton*>(b)) {
        // Auto-default and flat go into the style option, because the style may size the contents
        // rectangle by them.
        if (push->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isFlat())
            opt.features |= QStyleOptionButton::Flat;
    }
    r.room = b->style()->subElementRect(contents, &opt, b);
    const QFontMetrics m(b->font());
    int width = TextWidth(m, b->text(), true);
    // A push button's icon sits beside its text, plus a 4 px gap.
    if (!b->icon().isNull() && contents == QStyle::SE_PushButtonContents)
        width += b->iconSize().width() + 4;
    r.needed = QSize(width, m.height() * Lines(b->text()));
    // Buttons are placed by their whole rectangle.
    r.drawn = b->rect();
    return r;
}

TextRoom EditRoom(const QLineEdit* e)
{
    TextRoom r;
    // displayText is what is shown, so a password edit is measured by its echo characters.
    const QString text = e->displayText();
    if (text.isEmpty())
        return r;
    r.hasText = true;
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->contentsRect();
    // Without a frame, no frame width is subtracted.
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (e->isReadOnly())
        opt.state |= QStyle::State_ReadOnly;
    const QMargins margins = e->textMargins();
    // The edit keeps two pixels free on either side of its text.
    r.room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e)
                 .marginsRemoved(margins)
                 .adjusted(2, 0, -2, 0);
    const QFontMetrics m(e->font());
    r.needed = QSize(m.horizontalAdvance(text), m.height());
    r.drawn = e->rect();
    return r;
}

TextRoom RoomOf(const QWidget* w)
{
    // QLabel is tested first, then buttons; other widgets get an empty TextRoom.
    if (auto* l = qobject_cast<const QLabel*>(w))
        return LabelRoom(l);
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return ButtonRoom(b);
    // A file or folder path may have any length: its edit scrolls it.
    if (auto* e = qobject_cast<const QLineEdit*>(w);
        e && !qobject_cast<const QComboBox*>(w->parentWidget()) && !e->displayText().contains('/'))
        return EditRoom(e);
    return {};
}

// Controls whose place on screen is taken by text or by something to operate.
bool TakesPlace(const QWidget* w)
{
    // Spin boxes and combo boxes take place whether or not they show text.
    if (qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w))
        return true;
    // Their inner edits are left out, so an edit never counts as overlapping the spin box that
    // holds it.
    if (qobject_cast<const QLineEdit*>(w))
        return !InnerPart(w);
    return RoomOf(w).hasText;
}

// Where a control takes room in its parent: the text of a label, the whole of anything else.
QRect PlaceOf(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w))
        return LabelRoom(l).drawn.translated(w->pos());
    return w->geometry();
}

}  // namespace

std::vector<std::string> LayoutFaults(const QWidget* window)
{
    std::vector<std::string> faults;
    const QRect bounds = window->rect();
    std::vector<const QWidget*> shown;
    // findChildren is recursive, so nested controls are also checked against the window's own
    // rectangle.
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // Windows, hidden controls and scrolled controls are skipped and also kept out of the
        // overlap check.
        if (w->isWindow() || !w->isVisibleTo(window) || Scrolled(w, window))
            continue;
        shown.push_back(w);
        // mapTo gives the top-left corner in window coordinates.
        const QRect place(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!bounds.contains(place))
            faults.push_back(Name(w) + " at " + Text(place) + " reaches past the window (" + Text(bounds) + ")");
        const TextRoom room = RoomOf(w);
        // Either dimension being too small is a fault: text that needs 120x16 in a 100x20 room
        // fails on width.
        if (room.hasText && (room.needed.width() > room.room.width() || room.needed.height() > room.room.height()))
            faults.push_back(Name(w) + ": its text needs " + std::to_string(room.needed.width()) + "x" +
                             std::to_string(room.needed.height()) + " px, it has " +
                             std::to_string(room.room.width()) + "x" + std::to_string(room.room.height()));
    }
    // Each unordered pair is compared once, and only pairs with the same parent.
    for (size_t i = 0; i < shown.size(); ++i) {
        const QWidget* a = shown[i];
        if (!TakesPlace(a))
            continue;
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const QWidget* b = shown[j];
            if (b->parentWidget() != a->parentWidget() || !TakesPlace(b))
                continue;
            const QRect pa = PlaceOf(a), pb = PlaceOf(b);
            if (pa.intersects(pb))
                faults.push_back(Name(a) + " (" + Text(pa) + ") and " + Name(b) + " (" + Text(pb) + ") overlap");
        }
    }
    // Empty when no fault was found.
    return faults;
}

}  // namespace ztest
