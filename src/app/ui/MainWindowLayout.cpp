// The main window at sizes above its default: the task list and the player take the extra room,
// the controls below and beside them move with the edges they stand by.
#include "app/ui/MainWindow.h"

#include "tasks/ui/TaskTree.h"

#include <QResizeEvent>

#include <cmath>

namespace {

// How a control follows the window: which part of the extra width and height moves it or
// widens it. `Player` is the player's share of the extra width, `List` the list's share.
enum class Dx { None, All, Player, List };
struct Anchor {
    const char* name;
    Dx moveX;
    bool moveY;
    Dx growX;
    bool growY;
};

// The controls outside the player, by name; any other child of the window stays where it is.
constexpr Anchor kAnchors[] = {
    {"Tree1", Dx::Player, false, Dx::List, true},
    {"SorbButton_ADD1", Dx::Player, true, Dx::None, false},
    {"SorbButton_remove", Dx::Player, true, Dx::None, false},
    {"button_merge", Dx::All, true, Dx::None, false},
    {"button_clip", Dx::All, true, Dx::None, false},
    {"button_effect", Dx::All, true, Dx::None, false},
    {"Button_Crop", Dx::All, true, Dx::None, false},
    {"Button_profile", Dx::All, true, Dx::None, false},
    {"Label_skipped", Dx::None, true, Dx::Player, false},
    {"Label_profile", Dx::None, true, Dx::None, false},
    {"profile_bar", Dx::None, true, Dx::None, false},
    {"Button_set", Dx::None, true, Dx::None, false},
    {"Label_size", Dx::None, true, Dx::None, false},
    {"Video_size", Dx::None, true, Dx::None, false},
    {"Label_vbr", Dx::None, true, Dx::None, false},
    {"video_quality", Dx::None, true, Dx::None, false},
    {"Label_abr", Dx::None, true, Dx::None, false},
    {"audio_quality", Dx::None, true, Dx::None, false},
    {"Label_output", Dx::None, true, Dx::None, false},
    {"video_name1", Dx::None, true, Dx::All, false},
    {"SorbButton5", Dx::All, true, Dx::None, false},
    {"bsSkinButton1", Dx::All, true, Dx::None, false},
    {"SorbButton_RUN", Dx::All, true, Dx::None, false},
};

// The player's controls inside its rectangle: the picture grows, the slider widens, the rows
// under the picture keep to its foot, the volume keeps to its right edge.
struct PlayerAnchor {
    const char* name;
    bool right;   // moves with the right edge
    bool bottom;  // moves with the bottom edge
    bool growX;
    bool growY;
};
constexpr PlayerAnchor kPlayerAnchors[] = {
    // The player panel lays out its own controls: it takes the whole rectangle.
    {"PlayerPanel", false, false, true, true},
    {"Panel1", false, false, true, true},
    {"bsSkinSlider2", false, true, true, false},
    {"Label8", false, true, false, false},
    {"Label9", false, true, false, false},
    {"Label7", false, true, false, false},
    {"SorbButton_play", false, true, false, false},
    {"SorbButton_pause", false, true, false, false},
    {"SorbButton_stop", false, true, false, false},
    {"SorbButton_shot", false, true, false, false},
    {"SorbButton_open", false, true, false, false},
    {"SOUND_ON", true, true, false, false},
    {"SOUND_OFF", true, true, false, false},
    {"SOUND_VOL", true, true, false, false},
};

int share(Dx which, int all, int player)
{
    switch (which) {
    case Dx::All: return all;
    case Dx::Player: return player;
    case Dx::List: return all - player;
    case Dx::None: break;
    }
    return 0;
}

}  // namespace

void TForm1::rememberLayout()
{
    QWidget* client = centralWidget();
    for (const Anchor& a : kAnchors)
        if (auto* w = client->findChild<QWidget*>(a.name, Qt::FindDirectChildrenOnly))
            baseGeometry_.emplace_back(w, w->geometry());
    for (const PlayerAnchor& a : kPlayerAnchors)
        if (auto* w = client->findChild<QWidget*>(a.name, Qt::FindDirectChildrenOnly))
            basePlayerGeometry_.emplace_back(w, w->geometry());
}

QRect TForm1::PlayerRect() const
{
    const int dx = std::max(0, width() - kDefaultWidth);
    const int dy = std::max(0, height() - kDefaultHeight);
    return QRect(kPlayerBase.topLeft(), kPlayerBase.size() + QSize(playerShare(dx), dy));
}

int TForm1::playerShare(int dx)
{
    // The list has the most to show; the picture keeps near its shape on wide windows.
    return static_cast<int>(std::lround(dx * 0.35));
}

void TForm1::placePlayer(const QRect& rect)
{
    const QPoint shift = rect.topLeft() - kPlayerBase.topLeft();
    const int dx = rect.width() - kPlayerBase.width();
    const int dy = rect.height() - kPlayerBase.height();
    for (const auto& [w, base] : basePlayerGeometry_) {
        const PlayerAnchor* a = nullptr;
        for (const PlayerAnchor& p : kPlayerAnchors)
            if (w->objectName() == QLatin1String(p.name))
                a = &p;
        if (!a)
            continue;
        QRect g = base.translated(shift);
        g.translate(a->right ? dx : 0, a->bottom ? dy : 0);
        g.setSize(g.size() + QSize(a->growX ? dx : 0, a->growY ? dy : 0));
        w->setGeometry(g);
    }
}

void TForm1::layoutForSize()
{
    if (baseGeometry_.empty())
        return;
    const int dx = std::max(0, width() - kDefaultWidth);
    const int dy = std::max(0, height() - kDefaultHeight);
    const int px = playerShare(dx);
    for (const auto& [w, base] : baseGeometry_) {
        const Anchor* a = nullptr;
        for (const Anchor& k : kAnchors)
            if (w->objectName() == QLatin1String(k.name))
                a = &k;
        if (!a)
            continue;
        QRect g = base.translated(share(a->moveX, dx, px), a->moveY ? dy : 0);
        g.setSize(g.size() + QSize(share(a->growX, dx, px), a->growY ? dy : 0));
        w->setGeometry(g);
    }
    placePlayer(PlayerRect());
    // The start panel stays centred over the list.
    MAIN_LOGO->move(kStartPanelPos + QPoint(px + (dx - px) / 2, dy / 2));
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    layoutForSize();
}
