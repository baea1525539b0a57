#include "convert/RunRows.h"

#include "tasks/TaskModel.h"

#include <algorithm>
#include <charconv>

int32_t TaskIdOf(const std::string& text)
{
    int32_t id = -1;
    std::from_chars(text.data(), text.data() + text.size(), id);
    return id;
}

bool RowToConvert(const TaskRow& row)
{
    return row.IsChecked() && row.data.ProfileName != "---" && row.data.State != "Done";
}

TaskRow* RowOfTask(const TaskModel& model, const std::vector<std::string>& taskIDList, int taskIndex)
{
    if (taskIndex < 0 || taskIndex >= static_cast<int>(taskIDList.size()))
        return nullptr;
    const std::string& entry = taskIDList[static_cast<size_t>(taskIndex)];
    int32_t id = 0;
    const auto [end, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), id);
    if (entry.empty() || ec != std::errc() || end != entry.data() + entry.size())
        return nullptr;
    return model.FindByID(id);
}

const char* FinishedTaskState(bool isMergeRow, bool finalPass)
{
    return isMergeRow && !finalPass ? "Waiting" : "Done";
}

int ResetRowsAfterRun(TaskModel& model)
{
    int changed = 0;
    for (int i = 0; i < model.TopLevelCount(); ++i) {
        TaskRow* row = model.TopLevel(i);
        if (row->data.State == "Done")
            continue;
        // An output chosen for a row the run did not convert names nothing of the row's.
        const bool unfinished = row->data.State == "Converting" || row->data.State == "Waiting";
        if (!unfinished && row->data.OutputFile.empty())
            continue;
        if (unfinished)
            row->data.State = "Ready";
        row->data.OutputFile.clear();
        model.RowChanged(row);
        ++changed;
    }
    return changed;
}
