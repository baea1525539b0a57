#include "tasks/TaskListFile.h"
#include "tasks/TaskRecordFields.h"
#include "tasks/TaskRules.h"

#include "support/Fixtures.h"
#include "support/TaskPartPrint.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <type_traits>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A record whose every field holds a value of its own (none the default), so a field the file
// loses or mixes up shows as a difference.
TTree distinctRecord(int seed)
{
    TTree t;
    int n = seed * 1000;
    ForEachField([&](const char* name, auto& field) {
        using T = std::decay_t<decltype(field)>;
        ++n;
        if constexpr (std::is_same_v<T, std::string>)
            field = std::string(name) + " é/\"" + std::to_string(n);
        else if constexpr (std::is_same_v<T, bool>)
            field = true;
        else if constexpr (std::is_same_v<T, double>)
            field = n + 0.125;
        else if constexpr (std::is_same_v<T, int64_t>)
            field = (int64_t{1} << 60) + n;  // past what a double holds exactly
        else if constexpr (std::is_same_v<T, TRowState>)
            field = TRowState::Changed;
        else if constexpr (std::is_same_v<T, std::vector<TTrackInfo>>)
            field = {{n, TTrackKind::Audio, "ac3", "fra", "\"Fr\" é", true, false},
                     {n + 1, TTrackKind::Subtitle, "ass", "", "", false, true},
                     {n + 2, TTrackKind::Attachment, "ttf", "", "font.ttf", false, false}};
        else
            field = -n;
    }, t);
    t.ID = seed;
    return t;
}

void expectSameRecord(const TTree& a, const TTree& b)
{
    // Walk both records side by side through the one field list.
    std::vector<std::string> got, want;
    auto text = [](const char* name, const auto& field) {
        std::ostringstream s;
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, TRowState>)
            s << name << "=" << RowStateText(field);
        else
            s << name << "=" << field;
        return s.str();
    };
    ForEachField([&](const char* name, const auto& x, const auto& y) {
        got.push_back(text(name, x));
        want.push_back(text(name, y));
    }, a, b);
    EXPECT_EQ(got, want);
}

struct Shape {
    std::string name;
    int level;
    bool checkBox;
    CheckState check;
};

std::vector<Shape> shapeOf(const TaskModel& m)
{
    std::vector<Shape> out;
    for (TaskRow* r : m.AllRows())
        out.push_back({r->data.FileName, r->Level(), r->HasCheckBox(), r->Check()});
    return out;
}

bool operator==(const Shape& a, const Shape& b)
{
    return a.name == b.name && a.level == b.level && a.checkBox == b.checkBox && a.check == b.check;
}

// A file row with clip and crop edits, an unchecked file row, and a merge row of two members.
void fillList(TaskModel& m)
{
    TTree file = distinctRecord(3);
    file.FileName = "a.mp4";
    file.ClipStart = 2'000'000;
    file.ClipEnd = 6'500'000;
    TaskRow* a = m.AddChild(nullptr, file, true);
    ReplaceEditRow(m, a, EditKind::Clip);
    ReplaceEditRow(m, a, EditKind::Crop);

    TTree other = distinctRecord(4);
    other.FileName = "b.wav";
    m.AddChild(nullptr, other, true, false);

    TTree merge = distinctRecord(5);
    merge.FileName = "Merged Item 1";
    merge.IsMerge = true;
    TaskRow* g = m.AddChild(nullptr, merge, true);
    TTree m1 = distinctRecord(6);
    m1.FileName = "c.avi";
    TTree m2 = distinctRecord(7);
    m2.FileName = "d.avi";
    m.AddChild(g, m1, false);
    m.AddChild(g, m2, false);
    m.SetCheckState(g, CheckState::Mixed);
}

}  // namespace

// Every row comes back with its whole record, its place in the tree and its check box, through
// the file on disk; the task counter never falls below a restored task's number.
TEST(TaskListFile, EveryRowAndFieldRoundTripsThroughTheFile)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("Tasks.json").toStdString();
    TaskModel saved;
    fillList(saved);
    std::string error;
    ASSERT_TRUE(SaveTaskList(path, saved, 12, error)) << error;

    TaskModel loaded;
    loaded.AddChild(nullptr, distinctRecord(99), true);  // replaced, not appended to
    int32_t next = 0;
    ASSERT_EQ(LoadTaskList(path, loaded, next, error), TaskListLoad::Loaded) << error;

    const std::vector<Shape> want = shapeOf(saved), got = shapeOf(loaded);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
    const auto a = saved.AllRows(), b = loaded.AllRows();
    for (size_t i = 0; i < a.size(); ++i)
        expectSameRecord(b[i]->data, a[i]->data);
    EXPECT_EQ(next, 12);

    // A counter behind the rows (an older or edited file) moves past the highest task number.
    ASSERT_TRUE(SaveTaskList(path, saved, 1, error)) << error;
    ASSERT_EQ(LoadTaskList(path, loaded, next, error), TaskListLoad::Loaded) << error;
    EXPECT_EQ(next, 8);

    // The save leaves nothing but the list in the folder (no temporary files).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Tasks.json"});
}

// A list saved by an earlier version of the program (every field of its task, merge and member
// rows holding a value of its own) reads back whole: no field is left at its default, and saving
// the list again writes the same records under the same names.
TEST(TaskListFile, AListSavedByAnEarlierVersionReadsBackWhole)
{
    QFile file(ZANDOVAL_SOURCE_DIR "/tests/tasks/data/TaskListVersion1.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray saved = file.readAll();
    TaskModel m;
    int32_t next = 0;
    std::string error;
    ASSERT_TRUE(TaskListFromJson(saved, m, next, error)) << error;

    ASSERT_EQ(m.TopLevelCount(), 2);
    const TaskRow* task = m.TopLevel(0);
    const TaskRow* merge = m.TopLevel(1);
    ASSERT_EQ(merge->ChildCount(), 1);
    const TaskRow* member = merge->Child(0);
    const TaskRow* clip = task->Child(0);
    ASSERT_EQ(clip->ChildCount(), 3);
    EXPECT_EQ(clip->Child(2)->data.FileName, "TotalTime = 00:00:04.500");
    const TTree blank;
    // Fields added after that version read as their defaults.
    const std::set<std::string> newer = {"OutputFolder", "Tracks", "ChapterCount", "MediaTitle"};
    for (const TaskRow* row : {task, merge, member})
        ForEachField([&](const char* name, const auto& field, const auto& initial) {
            if (newer.count(name))
                EXPECT_EQ(field, initial) << name;
            else
                EXPECT_NE(field, initial) << row->data.FileName << ": " << name << " was not read";
        }, row->data, blank);
    EXPECT_EQ(task->data.Clip(), (TClipPart{true, 2'000'000, 6'500'000}));
    EXPECT_EQ(next, 12);

    EXPECT_EQ(QJsonDocument::fromJson(TaskListToJson(m, next)), QJsonDocument::fromJson(saved));
}

// Lists saved before row states were typed hold the texts the list shows; they read as the
// states those texts name and are written back with the same texts.
TEST(TaskListFile, RowStatesReadAndWriteAsTheListsTexts)
{
    struct Case {
        const char* text;
        TRowState state;
        const char* written;  // null: the field is left out (the default)
    };
    const std::vector<Case> cases = {
        {"", TRowState::None, nullptr},
        {"---", TRowState::NoProfile, "---"},
        {"Ready", TRowState::Ready, "Ready"},
        {"Waiting", TRowState::Waiting, "Waiting"},
        {"Converting", TRowState::Converting, "Converting"},
        {"Done", TRowState::Done, "Done"},
        {"Changed", TRowState::Changed, "Changed"},
        {"Missing", TRowState::Missing, "Missing"},
        {"Queued later", TRowState::Ready, "Ready"},  // a text no state has: still convertible
    };
    QJsonArray rows;
    for (size_t i = 0; i < cases.size(); ++i)
        rows.append(QJsonObject{{"record", QJsonObject{{"ID", static_cast<int>(i + 1)},
                                                       {"State", cases[i].text}}}});
    const QJsonObject list{{"format", "Zandoval task list"}, {"version", 1}, {"nextTaskID", 100}, {"rows", rows}};
    TaskModel model;
    int32_t next = 0;
    std::string error;
    ASSERT_TRUE(TaskListFromJson(QJsonDocument(list).toJson(), model, next, error)) << error;
    ASSERT_EQ(model.TopLevelCount(), static_cast<int>(cases.size()));
    const QJsonArray saved = QJsonDocument::fromJson(TaskListToJson(model, next)).object().value("rows").toArray();
    ASSERT_EQ(saved.size(), static_cast<qsizetype>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(model.TopLevel(static_cast<int>(i))->data.State, cases[i].state);
        const QJsonValue state = saved[static_cast<qsizetype>(i)].toObject().value("record").toObject().value("State");
        if (cases[i].written)
            EXPECT_EQ(state.toString().toStdString(), cases[i].written);
        else
            EXPECT_TRUE(state.isUndefined());
    }
}

// Hand-made or damaged lists with hostile task numbers: a run finds a task's row by its number,
// so after a load every task and member has a number of its own, the counter is past all of
// them with room to grow, and a list that breaks this is numbered afresh in list order.
TEST(TaskListFile, HostileTaskNumbersAreSettledOnLoad)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Task {
        int32_t id;
        std::vector<int32_t> members;  // a merge group when not empty
        bool clip = false;             // with a clip edit row (its record keeps ID 0)
    };
    struct Case {
        const char* what;
        std::vector<Task> tasks;
        int32_t storedNext;
        std::vector<int32_t> ids;  // tasks and members after the load, in list order
        int32_t next;
    };
    const std::vector<Case> cases = {
        {"numbers of their own", {{3, {}}, {7, {8, 9}}}, 10, {3, 7, 8, 9}, 10},
        {"edit rows beside task 0", {{0, {}, true}, {1, {}, true}}, 2, {0, 1}, 2},
        {"counter behind the rows", {{3, {}}, {7, {}}}, 2, {3, 7}, 8},
        {"negative counter", {{3, {}}}, -5, {3}, 4},
        {"the highest number", {{kMax, {}}, {1, {}}}, kMax, {0, 1}, 2},
        {"the highest number alone", {{kMax, {}}}, 0, {0}, 1},
        {"counter at its end", {{1, {}}, {2, {}}}, kMax, {0, 1}, 2},
        {"two tasks share a number", {{5, {}}, {5, {}}}, 6, {0, 1}, 2},
        {"a member shares its group's number", {{4, {4, 5}}}, 6, {0, 1, 2}, 3},
        {"members of two groups share numbers", {{1, {2, 3}}, {4, {2, 3}}}, 5, {0, 1, 2, 3, 4, 5}, 6},
        {"a negative number", {{-3, {}}, {1, {}}}, 2, {0, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaskModel written;
        for (const Task& t : c.tasks) {
            TTree task;
            task.ID = t.id;
            task.FileName = "task " + std::to_string(t.id);
            task.IsMerge = !t.members.empty();
            TaskRow* row = written.AddChild(nullptr, task, true);
            if (t.clip)
                ReplaceEditRow(written, row, EditKind::Clip);
            for (int32_t id : t.members) {
                TTree member;
                member.ID = id;
                member.FileName = "member " + std::to_string(id);
                written.AddChild(row, member, false);
            }
        }
        TaskModel m;
        int32_t next = 0;
        std::string error;
        ASSERT_TRUE(TaskListFromJson(TaskListToJson(written, c.storedNext), m, next, error)) << error;
        std::vector<int32_t> ids;
        for (TaskRow* row : m.AllRows()) {
            if (row->Kind() == RowKind::Edit || row->Kind() == RowKind::Parameter)
                continue;
            ids.push_back(row->data.ID);
            EXPECT_EQ(m.FindByID(row->data.ID), row) << "a run would not find row " << row->data.FileName;
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(next, c.next);
    }
}

TEST(TaskListFile, NoFileIsAnEmptyListWithoutWarning)
{
    QTemporaryDir dir;
    TaskModel m;
    int32_t next = 5;
    std::string error;
    EXPECT_EQ(LoadTaskList(dir.filePath("Tasks.json").toStdString(), m, next, error),
              TaskListLoad::NoFile);
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_TRUE(error.empty());
}

// A damaged, foreign or newer list is refused whole with one reason that names the file, kept
// beside as Tasks.json.broken, and the program starts with an empty list.
TEST(TaskListFile, DamagedListsAreKeptAsideAndGiveAnEmptyList)
{
    TaskModel good;
    fillList(good);
    const std::string whole = TaskListToJson(good, 9).toStdString();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = whole;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };

    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"truncated", whole.substr(0, whole.size() / 2), "not a task list"},
        {"not JSON", "Setup=1\nOutputDir=/tmp\n", "not a task list"},
        {"empty", "", "not a task list"},
        {"another JSON document", "{\"rows\": []}", "not a task list"},
        {"newer version", replaced("\"version\":1", "\"version\":2"), "newer version"},
        {"version as text", replaced("\"version\":1", "\"version\":\"1\""), "version"},
        {"ID as text", replaced("\"ID\":3,", "\"ID\":\"3\","), "\"ID\""},
        {"ID out of range", replaced("\"ID\":3,", "\"ID\":1e12,"), "\"ID\""},
        {"duration as a number", replaced("\"Duration\":\"", "\"Duration\":1,\"x\":\""),
         "\"Duration\""},
        {"unknown track kind", replaced("\"kind\":\"audio\"", "\"kind\":\"video\""), "\"Tracks\""},
        {"track without a title", replaced(",\"title\":\"\\\"Fr", ",\"x\":\"\\\"Fr"), "\"Tracks\""},
        {"check state out of range", replaced("\"check\":2", "\"check\":7"), "check state"},
        {"rows not a list",
         R"({"format":"Zandoval task list","version":1,"nextTaskID":1,"rows":{"a":1}})", "rows"},
        {"children not a list",
         R"({"format":"Zandoval task list","version":1,"nextTaskID":1,"rows":[{"record":{"ID":4},"rows":5}]})",
         "children of row 4"},
        {"nested too deeply",
         R"({"format":"Zandoval task list","version":1,"nextTaskID":1,"rows":[{"record":{},"rows":[{"record":{},"rows":[{"record":{},"rows":[{"record":{}}]}]}]}]})",
         "nested too deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string path = dir.filePath("Tasks.json").toStdString();
        ztest::writeFile(path, c.bytes);
        TaskModel m;
        int32_t next = 0;
        std::string error;
        EXPECT_EQ(LoadTaskList(path, m, next, error), TaskListLoad::Refused);
        EXPECT_TRUE(m.IsEmpty());
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(ztest::readFile(path + ".broken"), c.bytes);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    }
}

// What is not a small regular file is never read (a FIFO would block the start-up, a link to a
// device or a huge file would fill the memory).
TEST(TaskListFile, ANonRegularOrHugeFileIsRefusedWithoutReadingIt)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "not a regular file"},
        {"link to /dev/zero", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
         ""},
        {"folder", [](const std::string& p) { ASSERT_TRUE(QDir().mkpath(QString::fromStdString(p))); },
         ""},
        {"huge", [](const std::string& p) {
             ztest::writeFile(p, "{");
             ASSERT_EQ(::truncate(p.c_str(), kTaskListMaxBytes + 1), 0);
         }, "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string path = dir.filePath("Tasks.json").toStdString();
        c.make(path);
        TaskModel m;
        int32_t next = 0;
        std::string error;
        EXPECT_EQ(LoadTaskList(path, m, next, error), TaskListLoad::Refused);
        EXPECT_TRUE(m.IsEmpty());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        struct stat st {};
        EXPECT_EQ(::lstat((path + ".broken").c_str(), &st), 0) << "kept aside";
    }
}

// A save that cannot be written says which file and why.
TEST(TaskListFile, AFailedSaveNamesTheFile)
{
    QTemporaryDir dir;
    ztest::writeFile(dir.filePath("settings").toStdString(), "a file where a folder should be");
    const std::string path = dir.filePath("settings/Tasks.json").toStdString();
    TaskModel m;
    fillList(m);
    std::string error;
    EXPECT_FALSE(SaveTaskList(path, m, 9, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

// A restored row whose source is gone or was changed in between says so (state and tooltip)
// and stays in the list; a "Done" task stays "Done"; a merge shows what befell its members.
TEST(TaskListFile, RestoredRowsShowSourcesThatAreGoneOrChanged)
{
    QTemporaryDir dir;
    auto source = [&](const char* name) {
        const std::string p = dir.filePath(name).toStdString();
        ztest::writeFile(p, "0123456789");
        return p;
    };
    auto task = [](TaskModel& m, const std::string& path, const char* state, TaskRow* parent = nullptr) {
        TTree t;
        t.FilePath = path;
        t.FileName = path.substr(path.rfind('/') + 1);
        t.State = RowStateFromText(state);
        return m.AddChild(parent, t, parent == nullptr);
    };
    TaskModel saved;
    task(saved, source("same.mp4"), "Ready");
    task(saved, source("gone.mp4"), "Ready");
    task(saved, source("longer.mp4"), "Ready");
    task(saved, source("done-gone.mp4"), "Done");
    TTree merge;
    merge.FileName = "Merged Item 1";
    merge.IsMerge = true;
    merge.State = TRowState::Ready;
    TaskRow* group = saved.AddChild(nullptr, merge, true);
    task(saved, source("member-kept.avi"), "---", group);
    task(saved, source("member-gone.avi"), "---", group);
    StampSources(saved);
    const std::string path = dir.filePath("Tasks.json").toStdString();
    std::string error;
    ASSERT_TRUE(SaveTaskList(path, saved, 1, error)) << error;

    for (const char* name : {"gone.mp4", "done-gone.mp4", "member-gone.avi"})
        ASSERT_TRUE(QFile::remove(dir.filePath(name)));
    ztest::writeFile(dir.filePath("longer.mp4").toStdString(), "0123456789abc");

    TaskModel m;
    int32_t next = 0;
    ASSERT_EQ(LoadTaskList(path, m, next, error), TaskListLoad::Loaded) << error;
    EXPECT_EQ(MarkChangedSources(m), 4);

    struct Want {
        const char* state;
        const char* note;  // a part of the tooltip; empty: none
    };
    const std::vector<Want> want = {
        {"Ready", ""},
        {"Missing", "gone.mp4 is gone"},
        {"Changed", "longer.mp4 has changed"},
        {"Done", "done-gone.mp4 is gone"},
        {"Missing", "member-gone.avi is gone"},
        {"---", ""},
        {"---", "member-gone.avi is gone"},
    };
    const auto rows = m.AllRows();
    ASSERT_EQ(rows.size(), want.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i]->data.FileName);
        EXPECT_STREQ(RowStateText(rows[i]->data.State), want[i].state);
        const QString tip = m.data(m.IndexOf(rows[i], TaskModel::ColStates), Qt::ToolTipRole).toString();
        if (*want[i].note)
            EXPECT_TRUE(tip.contains(want[i].note)) << tip.toStdString();
        else
            EXPECT_TRUE(tip.isEmpty()) << tip.toStdString();
    }
}
