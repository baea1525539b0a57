#include "tasks/TaskListFile.h"

#include "tasks/TaskRecordFields.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kFormatName = "Zandoval task list";
// Rows nest at most three deep (task, member or edit, parameter); anything deeper is damage.
constexpr int kMaxDepth = 3;

// 64-bit counts are written as decimal text: JSON readers commonly hold numbers as doubles,
// which would round microseconds and bit rates past 2^53.
QJsonValue ToJson(const std::string& v) { return QString::fromStdString(v); }
QJsonValue ToJson(int32_t v) { return v; }
QJsonValue ToJson(int64_t v) { return QString::number(v); }
QJsonValue ToJson(double v) { return v; }
QJsonValue ToJson(bool v) { return v; }

bool FromJson(const QJsonValue& j, std::string& v)
{
    if (!j.isString())
        return false;
    v = j.toString().toStdString();
    return true;
}

bool FromJson(const QJsonValue& j, int32_t& v)
{
    if (!j.isDouble())
        return false;
    const double d = j.toDouble();
    if (d != std::floor(d) || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max())
        return false;
    v = static_cast<int32_t>(d);
    return true;
}

bool FromJson(const QJsonValue& j, int64_t& v)
{
    if (!j.isString())
        return false;
    bool ok = false;
    const qlonglong n = j.toString().toLongLong(&ok);
    if (!ok)
        return false;
    v = n;
    return true;
}

bool FromJson(const QJsonValue& j, double& v)
{
    if (!j.isDouble())
        return false;
    v = j.toDouble();
    return std::isfinite(v);
}

bool FromJson(const QJsonValue& j, bool& v)
{
    if (!j.isBool())
        return false;
    v = j.toBool();
    return true;
}

QJsonObject RowToJson(const TaskRow& row)
{
    // Only what differs from a new record is written: most fields of most rows are empty, and
    // a list of thousands of rows is saved on every change.
    static const TTree blank{};
    QJsonObject record;
    ForEachField([&](const char* name, const auto& field, const auto& initial) {
        if (field != initial)
            record.insert(QLatin1String(name), ToJson(field));
    }, row.data, blank);
    QJsonObject o;
    o.insert("record", record);
    if (row.SourceSize >= 0) {
        o.insert("sourceSize", ToJson(row.SourceSize));
        o.insert("sourceModified", ToJson(row.SourceModifiedMs));
    }
    if (row.HasCheckBox())
        o.insert("check", static_cast<int>(row.Check()));
    if (row.ChildCount() > 0) {
        QJsonArray children;
        for (int i = 0; i < row.ChildCount(); ++i)
            children.append(RowToJson(*row.Child(i)));
        o.insert("rows", children);
    }
    return o;
}

// Reads the rows of `array` as children of `parent` (null: top level). Fields a record lacks
// keep their defaults, so a list written before a field existed still loads.
bool RowsFromJson(const QJsonArray& array, TaskModel& model, TaskRow* parent, int depth,
                  int32_t& highestID, std::string& error)
{
    if (depth >= kMaxDepth) {
        error = "rows are nested too deeply";
        return false;
    }
    for (const QJsonValue& v : array) {
        if (!v.isObject()) {
            error = "a row is not an object";
            return false;
        }
        const QJsonObject o = v.toObject();
        const QJsonValue recordValue = o.value("record");
        if (!recordValue.isObject()) {
            error = "a row has no record";
            return false;
        }
        const QJsonObject record = recordValue.toObject();
        TTree data;
        bool ok = true;
        ForEachField([&](const char* name, auto& field) {
            const QJsonValue j = record.value(QLatin1String(name));
            if (ok && !j.isUndefined() && !FromJson(j, field)) {
                error = std::string("the field \"") + name + "\" of row " +
                        std::to_string(data.ID) + " has a wrong type or value";
                ok = false;
            }
        }, data);
        if (!ok)
            return false;

        const QJsonValue check = o.value("check");
        int checkValue = 0;
        if (!check.isUndefined() && (!FromJson(check, checkValue) || checkValue < 0 || checkValue > 2)) {
            error = "row " + std::to_string(data.ID) + " has a wrong check state";
            return false;
        }
        int64_t sourceSize = -1, sourceModified = 0;
        if (o.contains("sourceSize") && (!FromJson(o.value("sourceSize"), sourceSize) ||
                                         !FromJson(o.value("sourceModified"), sourceModified))) {
            error = "row " + std::to_string(data.ID) + " has a wrong source stamp";
            return false;
        }
        TaskRow* row = model.AddChild(parent, data, !check.isUndefined());
        row->SourceSize = sourceSize;
        row->SourceModifiedMs = sourceModified;
        if (!check.isUndefined())
            model.SetCheckState(row, static_cast<CheckState>(checkValue));
        if (data.ID > highestID)
            highestID = data.ID;

        const QJsonValue children = o.value("rows");
        if (children.isUndefined())
            continue;
        if (!children.isArray()) {
            error = "the children of row " + std::to_string(data.ID) + " are not a list";
            return false;
        }
        if (!RowsFromJson(children.toArray(), model, row, depth + 1, highestID, error))
            return false;
    }
    return true;
}

// Rows whose record names a source file: file tasks and merge members.
bool HasSourceFile(const TaskRow& row)
{
    const RowKind kind = row.Kind();
    return kind == RowKind::File || kind == RowKind::Member;
}

// Size and modification time (ms) of a regular file; false when there is none.
bool StatSource(const std::string& path, int64_t& size, int64_t& modifiedMs)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = st.st_size;
    modifiedMs = int64_t{st.st_mtim.tv_sec} * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    return true;
}

// Reads a regular file of at most `maxBytes` without ever blocking on a FIFO or a device.
bool ReadRegularFile(const std::string& path, qint64 maxBytes, QByteArray& out, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "not a regular file";
        return false;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        error = "the file is too large (" + std::to_string(st.st_size) + " bytes)";
        return false;
    }
    out.resize(static_cast<qsizetype>(st.st_size));
    qsizetype got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, static_cast<size_t>(out.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        got += n;
    }
    out.resize(got);
    ::close(fd);
    return true;
}

}  // namespace

QByteArray TaskListToJson(const TaskModel& model, int32_t nextTaskID)
{
    QJsonArray rows;
    for (int i = 0; i < model.TopLevelCount(); ++i)
        rows.append(RowToJson(*model.TopLevel(i)));
    QJsonObject top;
    top.insert("format", kFormatName);
    top.insert("version", kTaskListVersion);
    top.insert("nextTaskID", nextTaskID);
    top.insert("rows", rows);
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

bool TaskListFromJson(const QByteArray& json, TaskModel& model, int32_t& nextTaskID,
                      std::string& error)
{
    model.Clear();
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull()) {
        error = "not a task list (" + parseError.errorString().toStdString() + " at byte " +
                std::to_string(parseError.offset) + ")";
        return false;
    }
    if (!doc.isObject() || doc.object().value("format").toString() != kFormatName) {
        error = "not a task list";
        return false;
    }
    const QJsonObject top = doc.object();
    int version = 0;
    if (!FromJson(top.value("version"), version) || version < 1) {
        error = "the list has no valid version";
        return false;
    }
    if (version > kTaskListVersion) {
        error = "the list was written by a newer version of the program (list version " +
                std::to_string(version) + ")";
        return false;
    }
    int32_t storedNext = 0;
    if (!FromJson(top.value("nextTaskID"), storedNext) || !top.value("rows").isArray()) {
        error = "the list has no valid task counter or rows";
        return false;
    }
    int32_t highestID = -1;
    if (!RowsFromJson(top.value("rows").toArray(), model, nullptr, 0, highestID, error)) {
        model.Clear();
        return false;
    }
    // A new task must never take the number of a restored one.
    nextTaskID = highestID >= storedNext ? highestID + 1 : storedNext;
    return true;
}

bool WriteTaskListText(const std::string& path, const QByteArray& text, std::string& error)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        error = path + ": " + file.errorString().toStdString();
        return false;
    }
    if (file.write(text) != text.size() || !file.flush()) {
        error = path + ": " + file.errorString().toStdString();
        file.cancelWriting();
        return false;
    }
    // The data reach the disk before the rename makes them the list.
    if (::fsync(file.handle()) != 0) {
        error = path + ": " + std::strerror(errno);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = path + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

bool SaveTaskList(const std::string& path, const TaskModel& model, int32_t nextTaskID,
                  std::string& error)
{
    return WriteTaskListText(path, TaskListToJson(model, nextTaskID), error);
}

TaskListLoad LoadTaskList(const std::string& path, TaskModel& model, int32_t& nextTaskID,
                          std::string& error)
{
    model.Clear();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
        return TaskListLoad::NoFile;

    QByteArray text;
    std::string reason;
    if (ReadRegularFile(path, kTaskListMaxBytes, text, reason) &&
        TaskListFromJson(text, model, nextTaskID, reason))
        return TaskListLoad::Loaded;

    model.Clear();
    error = path + ": " + reason;
    // Kept aside, not deleted: the user (or a newer version) may still want it.
    const std::string broken = path + ".broken";
    if (::rename(path.c_str(), broken.c_str()) == 0)
        error += "; it was kept as " + broken;
    else
        error += std::string("; it could not be kept aside: ") + std::strerror(errno);
    return TaskListLoad::Refused;
}

void StampSources(TaskModel& model)
{
    for (TaskRow* row : model.AllRows()) {
        if (row->SourceSize >= 0 || !HasSourceFile(*row))
            continue;
        int64_t size = 0, modified = 0;
        if (StatSource(row->data.FilePath, size, modified)) {
            row->SourceSize = size;
            row->SourceModifiedMs = modified;
        }
    }
}

int MarkChangedSources(TaskModel& model)
{
    int marked = 0;
    for (TaskRow* row : model.AllRows()) {
        if (row->SourceSize < 0 || !HasSourceFile(*row))
            continue;
        int64_t size = 0, modified = 0;
        const bool exists = StatSource(row->data.FilePath, size, modified);
        if (exists && size == row->SourceSize && modified == row->SourceModifiedMs)
            continue;
        const char* state = exists ? "Changed" : "Missing";
        const std::string note = exists
            ? "The source file " + row->data.FilePath + " has changed since it was added."
            : "The source file " + row->data.FilePath + " is gone.";
        row->Note = note;
        // The task shows what happened to its sources, members included; a gone member
        // outweighs a changed one.
        TaskRow* task = TopRow(row);
        if (task != row)
            task->Note = task->Note.empty() ? note : task->Note + "\n" + note;
        if (task->data.State != "Done" && task->data.State != "Missing")
            task->data.State = state;
        model.RowChanged(row);
        model.RowChanged(task);
        ++marked;
    }
    return marked;
}
