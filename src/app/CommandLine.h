#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Files and folders named on the command line (`Zandoval FILE|FOLDER...`, as file managers start
// it for "Open with"), and how a second copy hands them to the running one.
namespace CommandLine {

// The paths among the program's arguments (without the program name), made absolute against
// `workingDir` and cleaned. Arguments starting with "-" are options and skipped, except after
// "--", which ends the options.
QStringList Paths(const QStringList& arguments, const QString& workingDir);

// The request a second copy sends: "open <bytes>\n" and the paths in UTF-8, each ended by a
// zero byte. Without paths: "activate\n".
QByteArray EncodeRequest(const QStringList& paths);

// Reads a request from what has arrived so far. Returns nothing while it is incomplete;
// `bad` is set for a request that is malformed or larger than kMaxRequest (drop it).
struct Request {
    bool activate = false;  // bring the window to the front
    QStringList paths;      // and add these
};
constexpr int kMaxRequest = 1 << 20;
std::optional<Request> DecodeRequest(const QByteArray& received, bool* bad);

}  // namespace CommandLine
