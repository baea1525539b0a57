#include "profiles/ui/ScrollingMenu.h"

#include <QEvent>
#include <QMenu>
#include <QRegion>
#include <QStyle>
#include <QWidgetAction>

#include <algorithm>
#include <vector>

namespace {

// A menu draws its scroll arrows in bands across its top and its bottom, over whatever lies
// there; it keeps its own plain items out of them, but an item widget is a child of the menu
// that it only moves, so what of such an item lies in a band shows under the arrow. Before the
// menu paints (its items have moved by then, when it has scrolled), each item is masked to the
// room left between the bands, inside the frame and the margins.
class ItemsClearOfArrows : public QObject {
public:
    explicit ItemsClearOfArrows(QMenu* menu) : QObject(menu), menu_(menu) { menu->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint || event->type() == QEvent::Show || event->type() == QEvent::Resize)
            clip();
        return false;
    }

private:
    std::vector<QWidget*> items() const
    {
        std::vector<QWidget*> out;
        for (QAction* a : menu_->actions())
            if (auto* wa = qobject_cast<QWidgetAction*>(a))
                if (QWidget* w = wa->defaultWidget(); w && w->parentWidget() == menu_ && !w->isHidden())
                    out.push_back(w);
        return out;
    }

    int metric(QStyle::PixelMetric m) const { return menu_->style()->pixelMetric(m, nullptr, menu_); }

    // Where items may show: inside the frame, the menu's padding and its margins, less the band
    // of each arrow the menu draws there: the up arrow once it has scrolled away from its first
    // item, the down arrow while items lie below.
    QRect room(const std::vector<QWidget*>& items) const
    {
        const int inset = metric(QStyle::PM_MenuPanelWidth) + metric(QStyle::PM_MenuVMargin);
        const int band = metric(QStyle::PM_MenuScrollerHeight);
        const QMargins m = menu_->contentsMargins();
        QRect open = menu_->rect().adjusted(0, inset + m.top(), 0, -inset - m.bottom());
        if (items.empty())
            return open;
        int first = items.front()->geometry().top();
        int last = items.front()->geometry().bottom();
        for (const QWidget* w : items) {
            first = std::min(first, w->geometry().top());
            last = std::max(last, w->geometry().bottom());
        }
        const QRect content = open;
        if (first < content.top())
            open.setTop(content.top() + band);
        if (last > content.bottom())
            open.setBottom(content.bottom() - band);
        return open;
    }

    void clip() const
    {
        const std::vector<QWidget*> all = items();
        const QRect open = room(all);
        for (QWidget* item : all) {
            const QRect part = (open & item->geometry()).translated(-item->pos());
            if (part == item->rect()) {
                if (!item->mask().isEmpty())
                    item->clearMask();
            } else if (part.isEmpty()) {
                // An empty mask would be no mask at all: a point outside the item hides all of it.
                item->setMask(QRegion(-1, -1, 1, 1));
            } else if (item->mask() != QRegion(part)) {
                item->setMask(part);
            }
        }
    }

    QMenu* menu_;
};

}  // namespace

void MakeScrollingMenu(QMenu* menu)
{
    // Without padding the menu's arrows sit right inside its frame, where it reckons them when
    // the arrow keys or the arrows scroll the active item into view; with padding they sit
    // lower and would cover the edge of that item.
    menu->setStyleSheet("QMenu { menu-scrollable: 1; padding: 0px; }");
    new ItemsClearOfArrows(menu);
}
