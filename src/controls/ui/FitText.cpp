/*
 * Sizes and places controls by the measured width of their text, so that text in a wider desktop
 * font is not cut off. Each function resizes or moves the single control it is given.
 */
#include "controls/ui/FitText.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace FitText {

void UseCompactButtons(QWidget* dialog)
{
    // The style sheet reaches every QPushButton under the dialog, not only the ones already
    // created.
    dialog->setStyleSheet("QPushButton { padding: 2px 6px; min-width: 0px; min-height: 0px; }");
}

void WidenToFit(QWidget* control)
{
    // Polishing first makes the size hint reflect the style and font actually applied.
    control->ensurePolished();
    const int wanted = control->sizeHint().width();
    if (wanted > control->width())
        control->resize(wanted, control->height());
}

int EditWidthFor(const QLineEdit* edit, const QString& text)
{
    const_cast<QLineEdit*>(edit)->ensurePolished();
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    // The room the style leaves for text in the present width, and what the text needs more.
    const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    const QMargins margins = edit->textMargins();
    // Margins set on the edit itself are subtracted from the style's contents rect as well.
    const int roomWidth = room.width() - margins.left() - margins.right() - 4;  // 2 px either side of the text
    const int needed = edit->fontMetrics().horizontalAdvance(text);
    // Example: width 100 and a room 90 px wide, with no margins, give 86 px. A text 120 px wide
    // then returns 134. Text that already fits returns the present width.
    return edit->width() + std::max(0, needed - roomWidth);
}

void PlaceBefore(QLabel* label, const QWidget* control, int x, int gap)
{
    label->adjustSize();
    // Example: a control at x 200 with a gap of 4 and a label 60 px wide gives 136. Asking for x
    // 150 yields 136, while asking for x 120 keeps 120.
    const int left = std::min(x, control->x() - gap - label->width());
    label->move(left, control->y() + (control->height() - label->height()) / 2);
}

}  // namespace FitText
