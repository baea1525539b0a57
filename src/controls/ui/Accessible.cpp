/*
 * Connects the program's picture controls and its other widgets to Qt's accessibility layer. A
 * factory, installed once, wraps each TSorbButton and TSorbImage in a button interface. That
 * interface falls back to the tool tip for its name and presses the control by emitting the
 * control's own signals. NameControls fills in empty accessible names of a window's own widgets
 * from a table, a buddy label or the tool tip. TipsFromNames copies names into tool tips, and
 * Unnamed reports the operable controls still left without a name.
 */
#include "controls/ui/Accessible.h"

#include "controls/ui/SorbButton.h"
#include "controls/ui/SorbImage.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace Accessible {
namespace {

// A picture control is a button: its name is its function, "press" clicks it.
class PictureButton : public QAccessibleWidget {
public:
    explicit PictureButton(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        // Only the Name text falls back, and only when the widget has no accessible name of its
        // own.
        if (t == QAccessible::Name && s.isEmpty())
            s = widget()->toolTip();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        QWidget* w = widget();
        // A disabled control ignores the press, and so does any action other than press.
        if (action != pressAction() || !w->isEnabled())
            return;
        if (auto* b = qobject_cast<TSorbButton*>(w)) {
            emit b->clicked();
        } else if (auto* i = qobject_cast<TSorbImage*>(w)) {
            const QPoint centre = i->rect().center();
            // The image gets a left-button down and up at its centre and then clicked. A slot
            // connected to the mouse signals, and one connected to clicked, both see a press.
            emit i->mouseDown(Qt::LeftButton, Qt::NoModifier, centre);
            emit i->mouseUp(Qt::LeftButton, Qt::NoModifier, centre);
            emit i->clicked();
        }
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    // Matched on the class name string; for anything else, null lets Qt use its own interfaces.
    if (object && object->isWidgetType() && (className == "TSorbButton" || className == "TSorbImage"))
        return new PictureButton(static_cast<QWidget*>(object));
    return nullptr;
}

bool Operable(QWidget* w)
{
    // Picture controls count as operable even though they are none of the standard Qt control
    // classes.
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSlider*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
           qobject_cast<TSorbButton*>(w) || qobject_cast<TSorbImage*>(w);
}

// The text of the label whose buddy `w` is, without the mnemonic and the colon.
QString BuddyText(QWidget* window, QWidget* w)
{
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (l->buddy() != w)
            continue;
        QString t = l->text();
        // Every '&' is removed, then trailing colons and blanks are chopped one at a time. "&File
        // name:" becomes "File name".
        t.remove('&');
        while (t.endsWith(':') || t.endsWith(QChar(0xFF1A)) || t.endsWith(' '))
            t.chop(1);
        // The first label whose buddy is the widget wins.
        return t;
    }
    return {};
}

}  // namespace

void InstallFactory()
{
    // A static local is initialised once, and its initialisation is thread-safe. Concurrent first
    // calls therefore still install the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

void NameControls(QWidget* window, const QMap<QString, QString>& names)
{
    InstallFactory();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A dialog owned by this window names its own controls: designer names repeat across
        // windows ("bsSkinButton1"), and one window's table must not name another's button.
        if (!w->accessibleName().isEmpty() || w->window() != window)
            continue;
        QString name = names.value(w->objectName());
        // A widget with no table entry is named only if a user can operate it; labels and frames
        // are left alone.
        if (name.isEmpty() && !Operable(w))
            continue;
        // If there is no table entry, the fallback order is the buddy label's text first, then the
        // tool tip.
        if (name.isEmpty())
            name = BuddyText(window, w);
        if (name.isEmpty())
            name = w->toolTip();
        if (!name.isEmpty())
            w->setAccessibleName(name);
    }
}

void TipsFromNames(QWidget* window)
{
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString name = w->accessibleName().trimmed();
        if (name.isEmpty())
            continue;
        QString caption;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            caption = b->text().remove('&').trimmed();
        else if (!qobject_cast<TSorbButton*>(w) && !qobject_cast<TSorbImage*>(w))
            continue;
        // For picture controls the caption stays empty, so any name other than the tool tip
        // replaces the tool tip. Widgets that are neither buttons nor picture controls were
        // skipped above.
        if (name != caption && name != w->toolTip().trimmed())
            w->setToolTip(name);
    }
}

QStringList Unnamed(QWidget* window)
{
    InstallFactory();
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!Operable(w) || !w->isEnabled())
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        // Widgets with no interface, or that the tree reports as invisible, are not listed.
        if (!a || a->state().invisible)
            continue;
        // Names made only of blanks count as missing.
        if (a->text(QAccessible::Name).trimmed().isEmpty())
            out << QString("%1 (%2)").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
    }
    return out;
}

}  // namespace Accessible
