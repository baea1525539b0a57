/*
 * Turns command-line arguments into absolute paths and carries them from a second copy to the
 * running one. EncodeRequest writes a header line giving the payload's byte count, then the UTF-8
 * paths, each ended by a zero byte. DecodeRequest is called again on the growing buffer until it
 * returns a request or sets bad.
 */
#include "app/CommandLine.h"

#include <QDir>

namespace CommandLine {

QStringList Paths(const QStringList& arguments, const QString& workingDir)
{
    QStringList out;
    bool options = true;
    const QDir base(workingDir);
    for (const QString& a : arguments) {
        // Only the first "--" ends the options; any later one is taken as a path.
        if (options && a == "--") {
            options = false;
            continue;
        }
        if (a.isEmpty() || (options && a.startsWith('-')))
            continue;
        // Relative arguments are resolved against workingDir, not the process's own folder.
        out << QDir::cleanPath(base.absoluteFilePath(a));
    }
    return out;
}

QByteArray EncodeRequest(const QStringList& paths)
{
    if (paths.isEmpty())
        return "activate\n";
    QByteArray payload;
    for (const QString& p : paths) {
        payload += p.toUtf8();
        payload += '\0';
    }
    // For example "/a" and "/b" give the payload "/a\0/b\0" of 6 bytes, sent as "open
    // 6\n/a\0/b\0".
    return "open " + QByteArray::number(payload.size()) + "\n" + payload;
}

std::optional<Request> DecodeRequest(const QByteArray& received, bool* bad)
{
    *bad = false;
    const int eol = received.indexOf('\n');
    // The header line is not complete yet; more than 64 bytes with no newline cannot be a valid
    // header.
    if (eol < 0) {
        *bad = received.size() > 64;
        return std::nullopt;
    }
    const QByteArray line = received.left(eol);
    if (line == "activate") {
        *bad = received.size() != eol + 1;
        if (*bad)
            return std::nullopt;
        return Request{true, {}};
    }
    if (!line.startsWith("open ")) {
        *bad = true;
        return std::nullopt;
    }
    bool ok = false;
    const int size = line.mid(5).toInt(&ok);
    if (!ok || size <= 0 || size > kMaxRequest) {
        *bad = true;
        return std::nullopt;
    }
    const QByteArray payload = received.mid(eol + 1);
    // Not all of the payload has arrived yet: not bad, just wait.
    if (payload.size() < size)
        return std::nullopt;
    if (payload.size() > size || !payload.endsWith('\0')) {
        *bad = true;
        return std::nullopt;
    }
    Request r;
    r.activate = true;
    // Drops the final zero before splitting; an empty piece means a zero at the start or two zeros
    // in a row.
    for (const QByteArray& p : payload.left(size - 1).split('\0')) {
        if (p.isEmpty()) {
            *bad = true;
            return std::nullopt;
        }
        r.paths << QString::fromUtf8(p);
    }
    return r;
}

}  // namespace CommandLine
