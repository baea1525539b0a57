#include "tasks/TaskListFile.h"

#include "settings/PathInside.h"
#include "tasks/TaskRecordFields.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

constexpr const char* kFormatName = "Zandoval task list";
// New task numbers stay far below the end of int32_t: the counter can never wrap, however many
// rows a session adds.
constexpr int32_t kLastTaskID = std::numeric_limits<int32_t>::max() / 2;
// Rows nest at most three deep (task, member or edit, parameter); anything deeper is damage.
constexpr int kMaxDepth = 3;

// 64-bit counts are written as decimal text: JSON readers commonly hold numbers as doubles,
// which would round microseconds and bit rates past 2^53.
QJsonValue ToJson(const std::string& v) { return QString::fromStdString(v); }
QJsonValue ToJson(int32_t v) { return v; }
QJsonValue ToJson(int64_t v) { return QString::number(v); }
QJsonValue ToJson(double v) { return v; }
QJsonValue ToJson(bool v) { return v; }
// A row's state is kept as the text the list shows.
QJsonValue ToJson(TRowState v) { return QString::fromLatin1(RowStateText(v)); }

bool FromJson(const QJsonValue& j, std::string& v)
{
    if (!j.isString())
        return false;
    v = j.toString().toStdString();
    return true;
}

bool FromJson(const QJsonValue& j, TRowState& v)
{
    if (!j.isString())
        return false;
    v = RowStateFromText(j.toString().toStdString());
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

// A source's tracks: an array of one object per stream, its kind as a word.
constexpr const char* kTrackKindNames[] = {"audio", "subtitle", "attachment"};

QJsonValue ToJson(const std::vector<TTrackInfo>& tracks)
{
    QJsonArray array;
    for (const TTrackInfo& t : tracks) {
        QJsonObject o;
        o.insert("index", t.StreamIndex);
        o.insert("kind", kTrackKindNames[static_cast<int>(t.Kind)]);
        o.insert("codec", ToJson(t.CodecName));
        o.insert("language", ToJson(t.Language));
        o.insert("title", ToJson(t.Title));
        o.insert("default", t.Default);
        o.insert("forced", t.Forced);
        array.append(o);
    }
    return array;
}

bool FromJson(const QJsonValue& j, std::vector<TTrackInfo>& tracks)
{
    if (!j.isArray())
        return false;
    std::vector<TTrackInfo> out;
    for (const QJsonValue& v : j.toArray()) {
        const QJsonObject o = v.toObject();
        TTrackInfo t;
        std::string kind;
        if (!v.isObject() || !FromJson(o.value("index"), t.StreamIndex) || t.StreamIndex < 0 ||
            !FromJson(o.value("kind"), kind) || !FromJson(o.value("codec"), t.CodecName) ||
            !FromJson(o.value("language"), t.Language) || !FromJson(o.value("title"), t.Title) ||
            !FromJson(o.value("default"), t.Default) || !FromJson(o.value("forced"), t.Forced))
            return false;
        const auto* name = std::find_if(std::begin(kTrackKindNames), std::end(kTrackKindNames),
                                        [&](const char* n) { return kind == n; });
        if (name == std::end(kTrackKindNames))
            return false;
        t.Kind = static_cast<TTrackKind>(name - std::begin(kTrackKindNames));
        out.push_back(std::move(t));
    }
    tracks = std::move(out);
    return true;
}

// Rows whose record carries a task number: tasks and merge members (edit and parameter rows
// keep 0).
bool CarriesTaskID(const TaskRow& row)
{
    const RowKind kind = row.Kind();
    return kind == RowKind::File || kind == RowKind::Merge || kind == RowKind::Member;
}

// The rows of `snapshot` from `pos` on that share the depth of rows[pos], with their children,
// as a JSON array; `pos` ends past them.
QJsonArray RowsToJson(const TaskListSnapshot& snapshot, size_t& pos)
{
    // Only what differs from a new record is written: most fields of most rows are empty, and
    // a list of thousands of rows is saved on every change.
    static const TTree blank{};
    QJsonArray rows;
    const int depth = snapshot.rows[pos].depth;
    while (pos < snapshot.rows.size() && snapshot.rows[pos].depth == depth) {
        const TaskListSnapshot::Row& row = snapshot.rows[pos++];
        QJsonObject record;
        ForEachField([&](const char* name, const auto& field, const auto& initial) {
            if (field != initial)
                record.insert(QLatin1String(name), ToJson(field));
        }, row.data, blank);
        QJsonObject o;
        o.insert("record", record);
        if (row.sourceSize >= 0) {
            o.insert("sourceSize", ToJson(row.sourceSize));
            o.insert("sourceModified", ToJson(row.sourceModifiedMs));
        }
        if (row.check >= 0)
            o.insert("check", row.check);
        if (pos < snapshot.rows.size() && snapshot.rows[pos].depth > depth)
            o.insert("rows", RowsToJson(snapshot, pos));
        rows.append(o);
    }
    return rows;
}

// Reads the rows of `array` as children of `parent` (null: top level). Fields a record lacks
// keep their defaults, so a list written before a field existed still loads.
bool RowsFromJson(const QJsonArray& array, TaskModel& model, TaskRow* parent, int depth,
                  std::string& error)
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

        const QJsonValue children = o.value("rows");
        if (children.isUndefined())
            continue;
        if (!children.isArray()) {
            error = "the children of row " + std::to_string(data.ID) + " are not a list";
            return false;
        }
        if (!RowsFromJson(children.toArray(), model, row, depth + 1, error))
            return false;
    }
    return true;
}

// Task numbers find a task's row during a run (the first row of a number wins), so every task
// and member needs a number of its own, and the counter must never wrap. When a list breaks
// either (numbers shared, negative, or so high the counter would run out), its rows are numbered
// afresh in list order. Returns the number the next new row takes.
int32_t SettleTaskIDs(TaskModel& model, int32_t storedNext)
{
    std::vector<TaskRow*> numbered;
    std::unordered_set<int32_t> seen;
    bool renumber = storedNext > kLastTaskID;
    int32_t next = std::max(storedNext, 0);
    for (TaskRow* row = model.First(); row; row = model.Next(row)) {
        if (!CarriesTaskID(*row))
            continue;
        numbered.push_back(row);
        const int32_t id = row->data.ID;
        if (id < 0 || id >= kLastTaskID || !seen.insert(id).second)
            renumber = true;
        else
            next = std::max(next, id + 1);
    }
    if (!renumber)
        return next;
    next = 0;
    for (TaskRow* row : numbered)
        row->data.ID = next++;
    return next;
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

}  // namespace

TaskListSnapshot SnapshotTaskList(const TaskModel& model, int32_t nextTaskID)
{
    TaskListSnapshot snapshot;
    snapshot.nextTaskID = nextTaskID;
    size_t count = 0;
    for (const TaskRow* row = model.First(); row; row = model.Next(row))
        ++count;
    snapshot.rows.reserve(count);
    for (const TaskRow* row = model.First(); row; row = model.Next(row))
        snapshot.rows.push_back({row->data, row->SourceSize, row->SourceModifiedMs,
                                 row->HasCheckBox() ? static_cast<int>(row->Check()) : -1, row->Level()});
    return snapshot;
}

QByteArray TaskListToJson(const TaskListSnapshot& snapshot)
{
    size_t pos = 0;
    QJsonObject top;
    top.insert("format", kFormatName);
    top.insert("version", kTaskListVersion);
    top.insert("nextTaskID", snapshot.nextTaskID);
    top.insert("rows", snapshot.rows.empty() ? QJsonArray() : RowsToJson(snapshot, pos));
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

QByteArray TaskListToJson(const TaskModel& model, int32_t nextTaskID)
{
    return TaskListToJson(SnapshotTaskList(model, nextTaskID));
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
    if (!RowsFromJson(top.value("rows").toArray(), model, nullptr, 0, error)) {
        model.Clear();
        return false;
    }
    nextTaskID = SettleTaskIDs(model, storedNext);
    return true;
}

bool WriteTaskListText(const std::string& path, const QByteArray& text, std::string& error)
{
    // Written beside the list and renamed over its name; never through a link at the name
    // (which QSaveFile would follow), so a save touches no file outside the list's folder.
    QTemporaryFile file(QString::fromStdString(path) + ".XXXXXX");
    if (!file.open()) {
        error = path + ": " + file.errorString().toStdString();
        return false;
    }
    if (file.write(text) != text.size() || !file.flush()) {
        error = path + ": " + file.errorString().toStdString();
        return false;
    }
    // The data reach the disk before the rename makes them the list.
    if (::fsync(file.handle()) != 0 ||
        ::rename(QFile::encodeName(file.fileName()).constData(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    file.setAutoRemove(false);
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
    error.clear();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
        return TaskListLoad::NoFile;
    const bool link = S_ISLNK(st.st_mode);

    // Only a regular file of sane size is read: a FIFO would block the start-up, a link to a
    // device or a huge file would fill the memory.
    std::string bytes, reason;
    PathInside::RegularFile file = PathInside::OpenRegularFile(path, kTaskListMaxBytes);
    if (file.status == PathInside::ReadStatus::Read)
        PathInside::ReadRest(file, kTaskListMaxBytes, bytes);
    if (file.status != PathInside::ReadStatus::Read)
        reason = "the file " + PathInside::ReadProblem(file.status, file.error);
    else if (TaskListFromJson(QByteArray::fromStdString(bytes), model, nextTaskID, reason)) {
        if (link)
            error = path + " is a link to " + QFile::symLinkTarget(QString::fromStdString(path)).toStdString() +
                    ". The list was read from there, but it is saved as a file of its own in its place, "
                    "never through the link.";
        return TaskListLoad::Loaded;
    }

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
        const TRowState state = exists ? TRowState::Changed : TRowState::Missing;
        const std::string note = exists
            ? "The source file " + row->data.FilePath + " has changed since it was added."
            : "The source file " + row->data.FilePath + " is gone.";
        row->Note = note;
        // The task shows what happened to its sources, members included; a gone member
        // outweighs a changed one.
        TaskRow* task = TopRow(row);
        if (task != row) {
            // Appended in place: a group of many thousands of members stays linear.
            if (!task->Note.empty())
                task->Note += '\n';
            task->Note += note;
        }
        if (task->data.State != TRowState::Done && task->data.State != TRowState::Missing)
            task->data.State = state;
        model.RowChanged(row);
        model.RowChanged(task);
        ++marked;
    }
    return marked;
}
