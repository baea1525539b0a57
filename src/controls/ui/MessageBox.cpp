/*
 * Shows warnings and questions in standard message boxes. When a hook is set, the hook receives
 * the kind and the text instead, and its result replaces the box. A warning's details are stored
 * before either path, so LastDetails can read them afterwards.
 */
#include "controls/ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

namespace SkinMessage {

namespace {
Hook& hook()
{
    static Hook h;
    return h;
}
}  // namespace

Hook setHook(Hook h)
{
    // Returns the previous hook so that a caller can put it back.
    Hook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

QString& lastDetails()
{
    static QString d;
    return d;
}

void Warning(QWidget* parent, const QString& text) { Warning(parent, text, QString()); }

void Warning(QWidget* parent, const QString& text, const QString& details)
{
    // Stored before the hook check, so the details are still kept for LastDetails when a hook
    // takes over the warning.
    lastDetails() = details;
    if (hook()) {
        hook()(Kind::Warning, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    // The file and the reason are read in the box itself, without a click.
    if (!details.isEmpty())
        box.setInformativeText(BreakLongLines(details, kDetailLineChars));
    box.exec();
}

QString BreakLongLines(const QString& text, int width)
{
    QStringList out;
    for (QString line : text.split('\n')) {
        // Example with width 10: "abc/defghijklm" is cut after the '/' at index 3 into "abc/" and
        // "defghijklm". That rest is exactly 10 characters, so it is left whole.
        while (line.size() > width) {
            // After the last '/' or blank that keeps the piece within the width, else anywhere.
            qsizetype cut = -1;
            // Index 0 is never tested, so a break at the very first character does not count, and
            // the line is cut at exactly width.
            for (qsizetype i = width - 1; i > 0 && cut < 0; --i)
                if (line[i] == '/' || line[i] == ' ')
                    cut = i + 1;
            if (cut < 0)
                cut = width;
            // trimmed drops the blank that ended the piece, and any leading blank of it.
            out << line.left(cut).trimmed();
            line = line.mid(cut);
        }
        out << line;
    }
    return out.join('\n');
}

QString LastDetails() { return lastDetails(); }

bool Question(QWidget* parent, const QString& text)
{
    if (hook())
        return hook()(Kind::Question, text);
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    // Any result other than Ok, including a closed box, gives false.
    return box.exec() == QMessageBox::Ok;
}

}  // namespace SkinMessage
