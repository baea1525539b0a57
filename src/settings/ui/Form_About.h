#pragma once

#include <QDialog>
#include <QLabel>

class QPushButton;

// A label that opens an address when clicked (or Enter/Space with the focus), in the link
// colour, lighter while the mouse is over it.
class TLinkLabel : public QLabel {
    Q_OBJECT

public:
    static const QColor kNormal;  // 115, 137, 202
    static const QColor kHover;   // 185, 207, 252

    TLinkLabel(const QString& text, QWidget* parent);
    QColor TextColor() const;

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setColor(const QColor& c);
};

// The about box ("About"): the program's version, which the update check reads from `ver`, the
// support address and the web site. Created once at start-up and shown modally when needed.
class TForm_About : public QDialog {
    Q_OBJECT

public:
    explicit TForm_About(QWidget* parent = nullptr);

    QLabel* ver;          // "2.0"
    TLinkLabel* Label1;   // support address
    TLinkLabel* Label2;   // web site
    QPushButton* Button_OK;

    void Label1Click();
    void Label2Click();
};
