#pragma once

#include "editors/ViewGeometry.h"
#include "media/FastDIB.h"

#include <QImage>
#include <QRectF>
#include <QWidget>

// A picture view of the edit dialogs: black, the picture centred and scaled to fit,
// nearest-neighbour (each frame pixel shows as a block of screen pixels).
class TImageView : public QWidget {
    Q_OBJECT

public:
    explicit TImageView(QWidget* parent = nullptr);

    void SetPicture(const TFastDIB& picture);
    const QImage& Picture() const { return picture_; }
    // Where the picture sits in the view (empty without a picture).
    TIntRect PictureRect() const;

    // A bottom-first BGR working picture as an image, top row first.
    static QImage ImageOf(const TFastDIB& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

// The left view: the picture with a selection band on top (a dashed frame with grips), moved by
// dragging inside it and resized by dragging an edge or a corner; the band stays inside the view.
class TBandView : public TImageView {
    Q_OBJECT

public:
    explicit TBandView(QWidget* parent = nullptr);

    QRectF Band() const { return band_; }
    void SetBand(const QRectF& band);
    // The band over the whole view.
    void ResetBand();

signals:
    // The user moved or resized the band (sent for every step of a drag).
    void bandResizing();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateCursor(QPointF pos);

    QRectF band_;
    TBandGrip grip_ = TBandGrip::None;
    QPointF pressPos_;
    QRectF pressBand_;
};
