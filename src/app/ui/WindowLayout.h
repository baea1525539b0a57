#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <utility>
#include <vector>

class QWidget;

// The main window at sizes above its default: the task list and the player take the extra room,
// the controls below and beside them move with the edges they stand by, and the start panel
// stays centred over the list. The controls are the window's own children, so they outlive this.
class TWindowLayout {
public:
    // The default size, also the smallest.
    static constexpr QSize kDefaultSize{824, 528};

    // Remembers where the controls of `client` stand now, at the default size.
    TWindowLayout(QWidget& client, QWidget& startPanel);

    // Where the player area lies in a window of `windowSize`.
    static QRect PlayerRect(QSize windowSize);

    // Places the remembered controls for a window of `windowSize`.
    void Apply(QSize windowSize) const;

private:
    std::vector<std::pair<QWidget*, QRect>> base_;
    QWidget& startPanel_;
};
