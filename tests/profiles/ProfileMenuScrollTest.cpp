// A category of the profile menu taller than the screen scrolls: its arrows are drawn in bands of
// their own at the top and the bottom, and no item ever shows under them, however it was scrolled.
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "profiles/ProfileMenu.h"
#include "support/Fixtures.h"
#include "support/SkinnedApplication.h"
#include "support/WindowProgram.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QMenu* category(TForm1* f, int c)
{
    return f->PROMenu->findChild<QMenu*>(QString::fromStdString(ProfileMenu::TopItemName(c)),
                                         Qt::FindDirectChildrenOnly);
}

int metric(QMenu* menu, QStyle::PixelMetric m)
{
    return menu->style()->pixelMetric(m, nullptr, menu);
}

// Inside the frame, the padding and the margins: where the items lie unscrolled.
QRect content(QMenu* menu)
{
    const int fw = metric(menu, QStyle::PM_MenuPanelWidth);
    const int across = fw + metric(menu, QStyle::PM_MenuHMargin);
    const int down = fw + metric(menu, QStyle::PM_MenuVMargin);
    const QMargins m = menu->contentsMargins();
    return menu->rect().adjusted(across + m.left(), down + m.top(), -across - m.right(), -down - m.bottom());
}

// Where the menu draws its arrows, in its own coordinates: across the top and the bottom of the
// content.
QRect upBand(QMenu* menu)
{
    const QRect c = content(menu);
    return {c.left(), c.top(), c.width(), metric(menu, QStyle::PM_MenuScrollerHeight)};
}
QRect downBand(QMenu* menu)
{
    const QRect c = content(menu);
    const int h = metric(menu, QStyle::PM_MenuScrollerHeight);
    return {c.left(), c.bottom() + 1 - h, c.width(), h};
}

struct Shown {
    QRect first;  // the first and the last item, wherever they are now
    QRect last;
};
Shown ends(QMenu* menu)
{
    return {menu->actionGeometry(menu->actions().first()), menu->actionGeometry(menu->actions().last())};
}

// The menu rests at its top, or at its end.
bool atTop(QMenu* menu)
{
    return ends(menu).first.top() >= content(menu).top();
}
bool atEnd(QMenu* menu)
{
    return ends(menu).last.bottom() <= content(menu).bottom();
}

// The arrows the menu shows as it was last painted. It draws each in a small child widget of its
// own, shown over its band while the menu can scroll that way.
struct Arrows {
    bool up = false;
    bool down = false;
};
Arrows arrowsShown(QMenu* menu)
{
    Arrows shown;
    for (QObject* child : menu->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && w->metaObject() == &QWidget::staticMetaObject && w->isVisible()) {
            shown.up = shown.up || w->geometry() == upBand(menu);
            shown.down = shown.down || w->geometry() == downBand(menu);
        }
    return shown;
}

// What the menu looks like with nothing but its own panel and the arrows it shows: the arrows
// drawn by the style as the menu draws them.
QImage panelWithArrows(QMenu* menu, Arrows arrows)
{
    QImage panel(menu->size(), QImage::Format_ARGB32_Premultiplied);
    panel.fill(Qt::transparent);
    menu->render(&panel, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    QPainter p(&panel);
    auto arrow = [&](const QRect& band, bool down) {
        QStyleOptionMenuItem opt;
        opt.initFrom(menu);
        opt.state = QStyle::State_Enabled;
        if (down)
            opt.state |= QStyle::State_DownArrow;
        opt.checkType = QStyleOptionMenuItem::NotCheckable;
        opt.maxIconWidth = 0;
        opt.reservedShortcutWidth = 0;
        opt.menuItemType = QStyleOptionMenuItem::Scroller;
        opt.rect = QRect(QPoint(0, 0), band.size());
        p.save();
        p.translate(band.topLeft());
        p.setClipRect(opt.rect);
        menu->style()->drawControl(QStyle::CE_MenuScroller, &opt, &p, menu);
        p.restore();
    };
    if (arrows.up)
        arrow(upBand(menu), false);
    if (arrows.down)
        arrow(downBand(menu), true);
    return panel;
}

// Pixels in the arrows' bands and around the items (frame, padding) that differ from the bare
// panel with its arrows: something of an item shows there. Empty when the menu is right;
// otherwise the fault, with the two pictures kept among the test artifacts when `keep` is set.
std::string itemsUnderArrows(QMenu* menu, const std::string& when, bool keep)
{
    QApplication::processEvents();
    const QImage shown = menu->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The arrows show where they belong (so the bands below are the ones to look at): up once the
    // menu has scrolled, down while it rests at its top.
    const Arrows arrows = arrowsShown(menu);
    if (!atTop(menu) && !arrows.up)
        return when + ": scrolled down without the up arrow";
    if (atTop(menu) && !atEnd(menu) && !arrows.down)
        return when + ": at the top without the down arrow";
    const QImage panel = panelWithArrows(menu, arrows);
    QRegion watched = QRegion(menu->rect()) - QRegion(content(menu));
    if (arrows.up)
        watched += upBand(menu);
    if (arrows.down)
        watched += downBand(menu);
    int differing = 0;
    for (const QRect& r : watched)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                differing += shown.pixel(x, y) != panel.pixel(x, y);
    if (differing == 0)
        return {};
    std::string fault = when + ": " + std::to_string(differing) + " pixels of items under the arrows or on the frame";
    if (keep) {
        const std::string base = ztest::artifactsDir() + "/menu-scroll-" + when;
        shown.save(QString::fromStdString(base + ".png"));
        panel.save(QString::fromStdString(base + "-expected.png"));
        fault += " (" + base + ".png)";
    }
    return fault;
}

// The active item lies wholly between the arrows.
std::string activeHidden(QMenu* menu, const std::string& when)
{
    if (!menu->activeAction())
        return when + ": no active item";
    const QRect r = menu->actionGeometry(menu->activeAction());
    const Arrows arrows = arrowsShown(menu);
    const int top = arrows.up ? upBand(menu).bottom() + 1 : content(menu).top();
    const int bottom = arrows.down ? downBand(menu).top() - 1 : content(menu).bottom();
    if (r.top() >= top && r.bottom() <= bottom)
        return {};
    return when + ": the active item [" + std::to_string(r.top()) + ", " + std::to_string(r.bottom()) +
           "] is not wholly between " + std::to_string(top) + " and " + std::to_string(bottom);
}

void wheel(QMenu* menu, int delta)
{
    const QPointF at(menu->width() / 2.0, menu->height() / 2.0);
    QWheelEvent e(at, menu->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(menu, &e);
}

void hover(QMenu* menu, QPoint at)
{
    QMouseEvent e(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &e);
}

}  // namespace

TEST(ProfileMenuScroll, NoItemIsEverUnderAScrollArrow)
{
    ztest::SkinnedApplication skin;
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->show();
    QMenu* video = category(f, 1);
    auto open = [&] {
        f->ChangeProfile1Click();
        f->PROMenu->setActiveAction(f->PROMenu->actions().at(1));
        return video->isVisible();
    };
    ASSERT_TRUE(open());
    ASSERT_GT(ends(video).last.bottom(), 2 * video->height()) << "the category must scroll";
    std::vector<std::string> faults;
    auto check = [&](const std::string& when) {
        if (std::string fault = itemsUnderArrows(video, when, faults.empty()); !fault.empty())
            faults.push_back(fault);
    };
    check("opened");

    // The wheel, a notch at a time, to the end and back.
    int notches = 0;
    while (!atEnd(video) && notches < 200) {
        wheel(video, -120);
        check("wheel-down-" + std::to_string(++notches));
    }
    ASSERT_TRUE(atEnd(video)) << "the wheel reaches the end";
    while (!atTop(video) && notches > -200) {
        wheel(video, 120);
        check("wheel-up-" + std::to_string(--notches));
    }
    ASSERT_TRUE(atTop(video)) << "the wheel reaches the top";

    // The arrow keys through every item, down and up again.
    const int count = static_cast<int>(video->actions().size());
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(video, Qt::Key_Down);
        ASSERT_EQ(video->activeAction(), video->actions().at(i));
        check("key-down-" + std::to_string(i));
        if (std::string fault = activeHidden(video, "key-down-" + std::to_string(i)); !fault.empty())
            faults.push_back(fault);
    }
    for (int i = count - 2; i >= 0; --i) {
        QTest::keyClick(video, Qt::Key_Up);
        ASSERT_EQ(video->activeAction(), video->actions().at(i));
        check("key-up-" + std::to_string(i));
        if (std::string fault = activeHidden(video, "key-up-" + std::to_string(i)); !fault.empty())
            faults.push_back(fault);
    }

    // The mouse resting on the down arrow scrolls the menu on; then on the up arrow.
    video->setActiveAction(nullptr);
    for (const bool down : {true, false}) {
        const QRect band = down ? downBand(video) : upBand(video);
        for (int step = 0; step < 5; ++step) {
            const int before = ends(video).first.top();
            hover(video, band.center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return ends(video).first.top() != before; }))
                << (down ? "down" : "up") << " arrow, step " << step;
            check(std::string(down ? "hover-down-" : "hover-up-") + std::to_string(step));
        }
        hover(video, video->rect().center());
    }
    f->PROMenu->close();

    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
}

// The category remembered from the last choice opens scrolled to the chosen item, with no item
// active: the item shows between the arrows.
TEST(ProfileMenuScroll, TheRememberedCategoryOpensOnTheChosenItem)
{
    ztest::SkinnedApplication skin;
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->show();
    f->AddFiles({ztest::sharedClip("video.avi")});
    QMenu* video = category(f, 1);
    ASSERT_GE(video->actions().size(), 71);
    QAction* chosen = video->actions().at(70);  // the 71st
    chosen->trigger();

    f->profile_barMouseDown(Qt::LeftButton);
    ASSERT_TRUE(video->isVisible());
    EXPECT_EQ(video->activeAction(), nullptr);
    ASSERT_FALSE(atEnd(video) && atTop(video)) << "the category must scroll";
    const QRect r = video->actionGeometry(chosen);
    const Arrows arrows = arrowsShown(video);
    const int top = arrows.up ? upBand(video).bottom() + 1 : content(video).top();
    const int bottom = arrows.down ? downBand(video).top() - 1 : content(video).bottom();
    EXPECT_TRUE(r.top() >= top && r.bottom() <= bottom)
        << "the 71st item at [" << r.top() << ", " << r.bottom() << "], shown " << top << " .. " << bottom;
    f->PROMenu->close();
}
