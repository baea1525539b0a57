// Saving and reading back the task list file with many rows: file tasks, each with a clip, a crop
// and an effect edit when asked (then 13 rows a task, with the edits' parameter rows).
// Usage: zandoval_tasklist_bench [tasks] [runs] [edits: 0 or 1] [members]
// Prints "rows N", "bytes B", and the median milliseconds of a save (written, flushed to the
// disk, renamed), of the copy of the rows a save takes (the part the window's thread pays; the
// text is made and written on the keeper's own thread), of the text alone, and of a load.
// With members, one more task: a merge group of that many members whose sources are gone, and
// "restore_ms" times bringing such a list back (a load and the marking of the gone sources).
#include "tasks/TaskListFile.h"
#include "tasks/TaskRules.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "../Timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using bench::Clock;
using bench::median;
using bench::millis;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int tasks = argc > 1 ? std::atoi(argv[1]) : 500;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 21;
    const bool edits = argc > 3 && std::atoi(argv[3]) != 0;
    const int members = argc > 4 ? std::atoi(argv[4]) : 0;

    TaskModel model;
    for (int i = 0; i < tasks; ++i) {
        TTree t;
        t.FilePath = "/home/user/Videos/holiday/clip number " + std::to_string(i) + ".mp4";
        t.FileName = "clip number " + std::to_string(i) + ".mp4";
        t.OutputName = t.FilePath;
        t.ID = i;
        t.ProfileName = "MP4 Video (H.264) 640x480";
        t.State = TRowState::Ready;
        t.Duration = 123'456'789;
        t.ClipStart = 1'000'000;
        t.ClipEnd = 9'000'000;
        t.CropLeft = 10;
        t.CropRight = 630;
        t.Brightness = 20;
        TaskRow* row = model.AddChild(nullptr, t, true);
        if (!edits)
            continue;
        ReplaceEditRow(model, row, EditKind::Clip);
        ReplaceEditRow(model, row, EditKind::Crop);
        ReplaceEditRow(model, row, EditKind::Effect);
    }

    int next = tasks;
    if (members > 0) {
        TTree merge;
        merge.FileName = "Merged Item 1";
        merge.IsMerge = true;
        merge.ID = next++;
        merge.State = TRowState::Ready;
        TaskRow* group = model.AddChild(nullptr, merge, true);
        for (int i = 0; i < members; ++i) {
            TTree m;
            m.FilePath = "/gone/member " + std::to_string(i) + ".mp4";
            m.FileName = "member " + std::to_string(i) + ".mp4";
            m.ID = next++;
            TaskRow* row = model.AddChild(group, m, false);
            row->SourceSize = 1000;
            row->SourceModifiedMs = 1;
        }
    }

    QTemporaryDir dir;
    const std::string path = dir.filePath("Tasks.json").toStdString();
    std::vector<double> save, snapshot, text, load, restore;
    std::string error;
    for (int r = 0; r < runs; ++r) {
        auto t0 = Clock::now();
        if (!SaveTaskList(path, model, next, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        save.push_back(millis(Clock::now() - t0));
        t0 = Clock::now();
        const TaskListSnapshot copy = SnapshotTaskList(model, next);
        snapshot.push_back(millis(Clock::now() - t0));
        t0 = Clock::now();
        const QByteArray json = TaskListToJson(copy);
        text.push_back(millis(Clock::now() - t0));
        if (json.isEmpty())
            return 1;
        TaskModel back;
        int32_t next = 0;
        t0 = Clock::now();
        if (LoadTaskList(path, back, next, error) != TaskListLoad::Loaded) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        load.push_back(millis(Clock::now() - t0));
        if (members > 0) {
            MarkChangedSources(back);
            restore.push_back(millis(Clock::now() - t0));
        }
    }
    std::printf("rows %zu\nbytes %lld\nsave_ms %.2f\nsnapshot_ms %.2f\ntext_ms %.2f\nload_ms %.2f\n",
                model.AllRows().size(), static_cast<long long>(TaskListToJson(model, next).size()),
                median(save), median(snapshot), median(text), median(load));
    if (members > 0)
        std::printf("restore_ms %.2f\n", median(restore));
    return 0;
}
