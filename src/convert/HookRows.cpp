#include "convert/HookRows.h"

#include "effects/Effects.h"
#include "effects/OldFilm.h"
#include "tasks/TaskModel.h"

#include <algorithm>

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

void THookRows::PrepareTasks(int count)
{
    effects_.clear();
    effects_.resize(static_cast<size_t>(std::max(count, 0)));
    for (auto& e : effects_)
        e = std::make_unique<TTaskEffects>();
}

void THookRows::ApplyTaskEffects(int taskIndex, const TTree& row, TFastDIB& frame)
{
    if (taskIndex < 0 || static_cast<size_t>(taskIndex) >= effects_.size() ||
        !effects_[static_cast<size_t>(taskIndex)])
        return;
    TTaskEffects& fx = *effects_[static_cast<size_t>(taskIndex)];
    // The effects may write their region into the record they get: each frame works on its own
    // copy.
    TTree own = row;
    if (!fx.Started) {
        fx.Started = true;
        if (own.OldFilm != 0) {
            // A texture that cannot be opened now leaves the lines alone; the start checked it.
            if (fx.Texture.Open())
                fx.State.Texture = fx.Texture.Source();
            const int32_t left = own.EffectWholeFrame ? 0 : std::max(own.EffectLeft, 0);
            const int32_t right = own.EffectWholeFrame ? frame.Width : std::min(own.EffectRight, frame.Width);
            ResetOldFilmLines(fx.State, own.OldFilm, std::max(right - left, 1));
        }
    }
    ApplyEffects(frame, own, fx.State);
}

void THookRows::ReleaseTask(int taskIndex)
{
    if (taskIndex >= 0 && static_cast<size_t>(taskIndex) < effects_.size())
        effects_[static_cast<size_t>(taskIndex)].reset();
}
