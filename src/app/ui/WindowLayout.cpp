// The main window at sizes above its default: the task list and the player take the extra room,
// the controls below and beside them move with the edges they stand by.
#include "app/ui/WindowLayout.h"

#include <QWidget>

#include <algorithm>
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
    // The player panel lays out its own controls: it takes the whole player area.
    {"PlayerPanel", Dx::None, false, Dx::Player, true},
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

constexpr QRect kPlayerBase{8, 6, 280, 283};
constexpr QPoint kStartPanelPos{299, 23};

// The player's share of the extra width: the list has the most to show, and the picture keeps
// near its shape on wide windows.
int playerShare(int dx)
{
    return static_cast<int>(std::lround(dx * 0.35));
}

}  // namespace

TWindowLayout::TWindowLayout(QWidget& client, QWidget& startPanel) : startPanel_(startPanel)
{
    for (const Anchor& a : kAnchors)
        if (auto* w = client.findChild<QWidget*>(a.name, Qt::FindDirectChildrenOnly))
            base_.emplace_back(w, w->geometry());
}

QRect TWindowLayout::PlayerRect(QSize windowSize)
{
    const int dx = std::max(0, windowSize.width() - kDefaultSize.width());
    const int dy = std::max(0, windowSize.height() - kDefaultSize.height());
    return QRect(kPlayerBase.topLeft(), kPlayerBase.size() + QSize(playerShare(dx), dy));
}

void TWindowLayout::Apply(QSize windowSize) const
{
    const int dx = std::max(0, windowSize.width() - kDefaultSize.width());
    const int dy = std::max(0, windowSize.height() - kDefaultSize.height());
    const int px = playerShare(dx);
    for (const auto& [w, base] : base_) {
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
    startPanel_.move(kStartPanelPos + QPoint(px + (dx - px) / 2, dy / 2));
}
