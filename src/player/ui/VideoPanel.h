#pragma once

#include "media/PlayerInfo.h"

#include <QImage>
#include <QWidget>

// A black panel that shows the preview player's pictures (sent to it as TPictureEvent),
// centred; an empty picture turns it black again.
class TVideoPanel : public QWidget {
    Q_OBJECT

public:
    explicit TVideoPanel(QWidget* parent = nullptr);

    // The picture shown now (null when the panel is black).
    const QImage& Picture() const { return image_; }
    // Presentation time of that picture, microseconds.
    int64_t PicturePts() const { return pts_; }

signals:
    // A picture has been painted (its presentation time).
    void picturePainted(qint64 pts);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    TPlayerPicture picture_;  // owns the pixels `image_` points into
    QImage image_;
    int64_t pts_ = 0;
    bool painted_ = true;
};
