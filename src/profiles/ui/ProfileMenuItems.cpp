/*
 * Builds and paints the owner-drawn items of the profile menu. AddTopItem and AddProfileItem each
 * create a QWidgetAction whose default widget is a TProfileMenuItem, fill in its caption, icon and
 * height, and append it to a menu. CategoryIcon draws each 16 x 16 category picture once and then
 * reuses it. When painting, an item asks its parent menu whether its action is the active one and
 * picks its colours from that; top items show an icon, a caption and a submenu arrow, and profile
 * items show an icon, a bold name and a wrapped description.
 */
#include "profiles/ui/ProfileMenuItems.h"

#include "profiles/ui/ProfileIcon.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QWidgetAction>

#include <array>
#include <cmath>

namespace {

// kPlain fills the background and the icon gutter, kActive marks a hovered profile item, and
// kChosen marks both a hovered top item and a remembered profile item.
const QColor kPlain(248, 248, 248);
const QColor kActive(199, 211, 216);
const QColor kChosen(40, 118, 212);
const QColor kText(40, 61, 81);

// Bold also underlines, so a profile item's name is drawn both bold and underlined.
QFont menuFont(bool bold = false)
{
    QFont f("Tahoma");
    f.setPixelSize(11);
    f.setBold(bold);
    f.setUnderline(bold);
    return f;
}

// Draws a fresh pixmap on each call; categories 0 to 3 have their own pictures and every other
// number falls to the person.
QPixmap drawCategoryIcon(int category)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (category) {
    case 0: {  // a clock: what was chosen lately
        p.setPen(QPen(QColor(40, 61, 81), 1.2));
        p.setBrush(QColor(255, 255, 255));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
        break;
    }
    case 1: {  // a film reel
        p.setPen(QPen(QColor(20, 60, 110), 1));
        p.setBrush(QColor(45, 125, 210));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 8), 1.3, 1.3);
        for (int i = 0; i < 5; ++i) {
            // The five holes sit 72 degrees apart, starting at the top: for i = 0, a = -pi/2,
            // which puts the hole at (8, 4.2).
            const double a = i * 2 * M_PI / 5 - M_PI / 2;
            p.drawEllipse(QPointF(8 + 3.8 * std::cos(a), 8 + 3.8 * std::sin(a)), 1.7, 1.7);
        }
        break;
    }
    case 2: {  // a note
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 90, 20));
        p.drawEllipse(QRectF(2, 10, 5, 4));
        p.drawEllipse(QRectF(9, 9, 5, 4));
        p.drawRect(QRectF(5.6, 2.5, 1.4, 9.5));
        p.drawRect(QRectF(12.6, 1.5, 1.4, 9.5));
        p.drawPolygon(QPolygonF({QPointF(5.6, 2.5), QPointF(14, 1.5), QPointF(14, 4), QPointF(5.6, 5)}));
        break;
    }
    case 3: {  // a play button on a red screen
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 40, 40));
        p.drawRoundedRect(QRectF(0.5, 3, 15, 10), 3, 3);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(6, 5.5), QPointF(11, 8), QPointF(6, 10.5)}));
        break;
    }
    default: {  // a person: the user's own profiles
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 140, 60));
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        QPainterPath body;
        body.moveTo(2, 15);
        body.cubicTo(2, 8, 14, 8, 14, 15);
        body.closeSubpath();
        p.drawPath(body);
        break;
    }
    }
    return pm;
}

}  // namespace

QPixmap CategoryIcon(int category)
{
    // There is one slot per category, and a slot stays null until its picture is first asked for.
    static std::array<QPixmap, ProfileMenu::kCategories> icons;
    // An out-of-range category gives a null pixmap, so drawCategoryIcon only ever sees 0 to
    // kCategories - 1.
    if (category < 0 || category >= ProfileMenu::kCategories)
        return {};
    QPixmap& icon = icons[static_cast<size_t>(category)];
    if (icon.isNull())
        icon = drawCategoryIcon(category);
    return icon;
}

TProfileMenuItem::TProfileMenuItem(QWidgetAction* action, int category)
    : action_(action), category_(category)
{
    // The menu handles the mouse: hovering makes the item active, a click triggers it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without focus, the keyboard stays with the menu, which moves the active action itself.
    setFocusPolicy(Qt::NoFocus);
}

QWidgetAction* TProfileMenuItem::AddTopItem(QMenu* menu, int category, QMenu* submenu)
{
    auto* action = new QWidgetAction(menu);
    const QString name = QString::fromStdString(ProfileMenu::TopItemName(category));
    const QString caption = ProfileMenu::TopItemCaption(category);
    action->setObjectName(name);
    action->setText(caption);
    action->setToolTip(caption);
    submenu->setObjectName(name);
    submenu->setTitle(caption);
    action->setMenu(submenu);
    auto* item = new TProfileMenuItem(action, category);
    item->caption_ = caption;
    item->icon_ = CategoryIcon(category);
    item->height_ = ProfileMenu::kTopItemHeight;
    // The action takes ownership of the widget and shows it in place of a plain menu entry.
    action->setDefaultWidget(item);
    menu->addAction(action);
    return action;
}

QWidgetAction* TProfileMenuItem::AddProfileItem(QMenu* submenu, const ProfileMenu::Item& entry,
                                                const TFormat& profile)
{
    auto* action = new QWidgetAction(submenu);
    const QString name = QString::fromStdString(profile.Name);
    action->setObjectName(QString::fromStdString(entry.name));
    action->setText(name);
    action->setToolTip(name);
    action->setData(entry.profile);
    // A category of -1 marks a profile item; sizeHint and paintEvent branch on category_ >= 0.
    auto* item = new TProfileMenuItem(action, -1);
    // The painted caption and description pass through WithoutAmpersands, while the action text,
    // tooltip and accessible name keep profile.Name unchanged.
    item->caption_ = QString::fromStdString(ProfileMenu::WithoutAmpersands(profile.Name));
    item->description_ =
        QString::fromStdString(ProfileMenu::WithoutAmpersands(profile.Description));
    item->icon_ = ProfileIcon(profile.IconName);
    // The height depends on the description, since the description is word-wrapped under the name.
    item->height_ = ProfileMenu::ProfileItemHeight(profile.Description);
    item->setAccessibleName(name);
    item->setAccessibleDescription(item->description_);
    action->setDefaultWidget(item);
    submenu->addAction(action);
    return action;
}

void TProfileMenuItem::setRemembered(bool remembered)
{
    // The item repaints only when the flag actually changes.
    if (remembered_ != remembered) {
        remembered_ = remembered;
        update();
    }
}

QSize TProfileMenuItem::sizeHint() const
{
    // The width depends on the kind of item, and the height comes from what was set when the item
    // was added.
    return {category_ >= 0 ? ProfileMenu::kTopItemWidth : ProfileMenu::kProfileItemWidth, height_};
}

bool TProfileMenuItem::isActive() const
{
    // The item keeps no hover state of its own, because mouse events pass through to the menu; an
    // item whose parent is not a QMenu is never active.
    const auto* menu = qobject_cast<const QMenu*>(parentWidget());
    return menu && menu->activeAction() == action_;
}

void TProfileMenuItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const bool active = isActive();
    QColor back = active ? kActive : kPlain;
    QColor text = kText;

    if (category_ >= 0) {
        back = active ? kChosen : kPlain;
        text = active ? QColor(Qt::white) : kText;
        p.fillRect(r, back);
        // The 22-pixel icon gutter stays plain, so the highlight starts to the right of the
        // 16-pixel icon.
        p.fillRect(QRect(r.left(), r.top(), 22, r.height()), kPlain);
        p.drawPixmap(r.left() + 4, r.top() + 4, icon_);
        p.setFont(menuFont());
        p.setPen(text);
        // The caption starts 25 pixels in, and the width minus 40 leaves room on the right for the
        // arrow.
        p.drawText(QRect(r.left() + 25, r.top() + 6, r.width() - 40, r.height() - 6),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
        // The submenu arrow.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(text);
        // The triangle is 4 pixels wide and 8 tall, centred 9 pixels in from the right edge.
        const double cx = r.right() - 9, cy = r.center().y() + 0.5;
        p.drawPolygon(QPolygonF({QPointF(cx - 2, cy - 4), QPointF(cx + 2, cy), QPointF(cx - 2, cy + 4)}));
        return;
    }

    // A remembered item is highlighted only while it is not the active one; while active, it gets
    // kActive like any other item.
    if (remembered_ && !active) {
        back = kChosen;
        text = Qt::white;
    }
    p.fillRect(r, back);
    // The 40-pixel gutter holds the 32-pixel profile icon, drawn at x + 4.
    p.fillRect(QRect(r.left(), r.top(), 40, r.height()), kPlain);
    p.drawPixmap(r.left() + 4, r.top(), icon_);
    p.setPen(text);
    p.setFont(menuFont(true));
    // The name gets a single 15-pixel line; the description box below it starts at top + 15 and
    // ends 15 pixels above the bottom.
    p.drawText(QRect(r.left() + 43, r.top(), r.width() - 48, 15),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
    p.setFont(menuFont());
    // A line wider than the font measured for may spill into the bottom margin rather than
    // be cut off.
    p.drawText(QRect(QPoint(r.left() + 43, r.top() + 15), QPoint(r.right() - 5, r.bottom() - 15)),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip, description_);
}
