#include "convert/HookRows.h"

#include "tasks/TaskModel.h"

void THookRows::Take(const TaskModel& model)
{
    std::vector<TTree> rows;
    for (const TaskRow* row : model.AllRows())
        rows.push_back(row->data);
    Take(std::move(rows));
}

void THookRows::Take(std::vector<TTree> rows)
{
    rows_ = std::move(rows);
}

void THookRows::Clear()
{
    rows_.clear();
}

TTree* THookRows::FindByTag(int32_t tag)
{
    for (TTree& row : rows_)
        if (row.ID == tag)
            return &row;
    return nullptr;
}

TTree* THookRows::EffectRowFor(int32_t tag)
{
    if (!Active())
        return nullptr;
    TTree* row = FindByTag(tag);
    return row && row->EffectOn ? row : nullptr;
}
