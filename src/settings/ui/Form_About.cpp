/*
 * Gives the about dialog and its link labels. A TLinkLabel is a QLabel that draws its text in the
 * palette's WindowText colour, switches to kHover while the mouse is over it, and emits clicked on
 * a left-button release inside it or on Enter, Return or Space while it has the focus. TForm_About
 * lays out a title, the version, the support address and the web site as two such labels, and an
 * OK button. It connects each label's clicked to a handler that builds a URL from the label's text
 * and passes it to Desktop::OpenUrl.
 */
#include "settings/ui/Form_About.h"

#include "platform/ui/DesktopOpen.h"
#include "settings/ProductLinks.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

const QColor TLinkLabel::kNormal(115, 137, 202);
const QColor TLinkLabel::kHover(185, 207, 252);

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    QFont f("MS Sans Serif");
    // The style hint makes Qt fall back to a sans-serif face when the named family is not
    // installed.
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(13);
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    // Strong focus lets the label be reached with Tab, which the keyboard activation in
    // keyPressEvent needs.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text);
    setColor(kNormal);
}

// The colour is read back from the palette, so it shows whether the hover colour is currently in
// use.
QColor TLinkLabel::TextColor() const
{
    return palette().color(QPalette::WindowText);
}

void TLinkLabel::setColor(const QColor& c)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
}

void TLinkLabel::enterEvent(QEnterEvent* event)
{
    setColor(kHover);
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent* event)
{
    setColor(kNormal);
    QLabel::leaveEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must land inside the label, so pressing on it and dragging away does not count
    // as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void TLinkLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        emit clicked();
        // The activation keys are not passed to QLabel, so the event stays accepted and does not
        // travel on to the dialog's default button.
        return;
    }
    QLabel::keyPressEvent(event);
}

TForm_About::TForm_About(QWidget* parent) : QDialog(parent)
{
    setObjectName("Form_About");
    setWindowTitle("About");
    setModal(true);

    auto* title = new QLabel("Zandoval", this);
    QFont tf = title->font();
    tf.setPixelSize(22);
    tf.setBold(true);
    title->setFont(tf);
    auto* caption = new QLabel("Version", this);
    caption->setObjectName("Label_version");
    ver = new QLabel("2.0", this);
    ver->setObjectName("ver");
    QFont vf("Century");
    vf.setStyleHint(QFont::Serif);
    vf.setPixelSize(13);
    ver->setFont(vf);
    caption->setFont(vf);
    auto* mailCaption = new QLabel("Support:", this);
    Label1 = new TLinkLabel(ProductLinks::kSupportAddress, this);
    Label1->setObjectName("Label1");
    auto* webCaption = new QLabel("Web site:", this);
    Label2 = new TLinkLabel(ProductLinks::kWebSite, this);
    Label2->setObjectName("Label2");
    Button_OK = new QPushButton("OK", this);
    Button_OK->setObjectName("Button_OK");
    Button_OK->setAccessibleName("OK");
    // As the default button, OK is pressed by Enter anywhere in the dialog except on a focused
    // link label, which takes Enter itself.
    Button_OK->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(caption, 0, 0);
    grid->addWidget(ver, 0, 1);
    grid->addWidget(mailCaption, 1, 0);
    grid->addWidget(Label1, 1, 1);
    grid->addWidget(webCaption, 2, 0);
    grid->addWidget(Label2, 2, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button_OK);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(title);
    outer->addWidget(new QLabel("A converter for video and audio files.", this));
    outer->addSpacing(8);
    outer->addLayout(grid);
    outer->addSpacing(8);
    outer->addLayout(buttons);
    // The dialog keeps the size its layout asks for, but is never narrower than 320 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));

    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Label1, &TLinkLabel::clicked, this, &TForm_About::Label1Click);
    connect(Label2, &TLinkLabel::clicked, this, &TForm_About::Label2Click);
}

void TForm_About::Label1Click()
{
    Desktop::OpenUrl(QUrl("mailto:" + Label1->text()));
}

void TForm_About::Label2Click()
{
    // fromUserInput adds a scheme to a bare host name, which comes out as http, and that is then
    // raised to https.
    QUrl url = QUrl::fromUserInput(Label2->text());
    if (url.scheme() == "http")
        url.setScheme("https");
    Desktop::OpenUrl(url);
}
