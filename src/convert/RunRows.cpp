#include "convert/RunRows.h"

#include "tasks/TaskModel.h"

#include <algorithm>
#include <charconv>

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

int ResetUnfinishedRows(TaskModel& model)
{
    int changed = 0;
    for (int i = 0; i < model.TopLevelCount(); ++i) {
        TaskRow* row = model.TopLevel(i);
        if (row->data.State == "Converting" || row->data.State == "Waiting") {
            row->data.State = "Ready";
            model.RowChanged(row);
            ++changed;
        }
    }
    return changed;
}

RunResults CountRunResults(const TaskModel& model, const std::vector<std::string>& taskIDList)
{
    RunResults results;
    std::vector<const TaskRow*> seen;
    for (int i = 0; i < static_cast<int>(taskIDList.size()); ++i) {
        const TaskRow* row = RowOfTask(model, taskIDList, i);
        if (!row || std::find(seen.begin(), seen.end(), row) != seen.end())
            continue;
        seen.push_back(row);
        if (row->data.State == "Done")
            ++results.converted;
        else
            ++results.failed;
    }
    return results;
}
