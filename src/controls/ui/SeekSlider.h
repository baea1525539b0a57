#pragma once

#include <QSlider>

// A position slider as players have it: a press on its track puts the handle under the cursor at
// once, as if the handle had been taken there, so the press seeks to where it is and a drag goes
// on from there (rather than the handle stepping a page towards the cursor). Whatever follows
// the handle while it is held (valueChanged with isSliderDown, sliderReleased) sees it alike.
class TSeekSlider : public QSlider {
    Q_OBJECT

public:
    explicit TSeekSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
