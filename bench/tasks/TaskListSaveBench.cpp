// Saving and reading back the task list file with many rows: file tasks, each with a clip, a crop
// and an effect edit when asked (then 13 rows a task, with the edits' parameter rows).
// Usage: zandoval_tasklist_bench [tasks] [runs] [edits: 0 or 1]
// Prints "rows N", "bytes B", and the median milliseconds of a save (written, flushed to the
// disk, renamed), of its text alone (the part the window's thread pays; the writing runs on the
// keeper's own thread) and of a load.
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

    TaskModel model;
    for (int i = 0; i < tasks; ++i) {
        TTree t;
        t.FilePath = "/home/user/Videos/holiday/clip number " + std::to_string(i) + ".mp4";
        t.FileName = "clip number " + std::to_string(i) + ".mp4";
        t.OutputName = t.FilePath;
        t.ID = i;
        t.ProfileName = "MP4 Video (H.264) 640x480";
        t.State = "Ready";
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

    QTemporaryDir dir;
    const std::string path = dir.filePath("Tasks.json").toStdString();
    std::vector<double> save, text, load;
    std::string error;
    for (int r = 0; r < runs; ++r) {
        auto t0 = Clock::now();
        if (!SaveTaskList(path, model, tasks, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        save.push_back(millis(Clock::now() - t0));
        t0 = Clock::now();
        const QByteArray json = TaskListToJson(model, tasks);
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
    }
    std::printf("rows %zu\nbytes %lld\nsave_ms %.2f\ntext_ms %.2f\nload_ms %.2f\n", model.AllRows().size(),
                static_cast<long long>(TaskListToJson(model, tasks).size()), median(save), median(text),
                median(load));
    return 0;
}
