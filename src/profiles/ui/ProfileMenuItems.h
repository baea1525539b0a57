#pragma once

#include "profiles/Format.h"
#include "profiles/ProfileMenu.h"

#include <QPixmap>
#include <QWidget>

class QMenu;
class QWidgetAction;

// The pictures of the categories, 16 x 16: `ROOTPRO` for the menu's top items (0 "Recent" …
// 4 "User Defined") and `ImageList3` for the profile bar (indexed by category - 1).
QPixmap CategoryIcon(int category);

// The look of one item of the profile menu, drawn by the program itself rather than by the
// skin: a top item (category icon and caption) or a profile item (profile icon, name in bold,
// description word-wrapped under it). The item lets every mouse event through to its menu, so
// the menu itself tracks the active item, opens submenus and triggers the action.
class TProfileMenuItem : public QWidget {
    Q_OBJECT

public:
    // Appends the top item of `category` to `menu`, opening `submenu`. Its name is "R" and the
    // category number, as is the submenu's.
    static QWidgetAction* AddTopItem(QMenu* menu, int category, QMenu* submenu);
    // Appends a profile item to `submenu`: its name is the item's ("C12"), its text and hint
    // the profile's Name.
    static QWidgetAction* AddProfileItem(QMenu* submenu, const ProfileMenu::Item& item,
                                         const TFormat& profile);

    // The item of the last choice is drawn highlighted while it is not the active one.
    void setRemembered(bool remembered);
    bool Remembered() const { return remembered_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TProfileMenuItem(QWidgetAction* action, int category);
    bool isActive() const;

    QWidgetAction* action_;
    int category_ = -1;          // top items: 0 … 4; profile items: -1
    QString caption_;
    QString description_;
    QPixmap icon_;
    int height_ = 0;
    bool remembered_ = false;
};
