/*
 * Holds a copy of the task list's records and one effect state per component task for the frame
 * hook on conversion workers. Take, Clear and PrepareTasks fill it before a run, Append and
 * RemoveTask change it under the exclusive lock during one, and FindByTag and ApplyTaskEffects
 * read under a shared lock. ApplyTaskEffects lets go of the lock before using a state, since only
 * the thread converting that task touches it.
 */
#include "convert/HookRows.h"

#include "effects/Effects.h"
#include "effects/OldFilm.h"
#include "tasks/TaskModel.h"

#include <algorithm>
#include <mutex>

void THookRows::Take(const TaskModel& model)
{
    // The records are copied before the lock is taken, so the model is never read while the mutex
    // is held.
    std::vector<TTree> rows;
    for (const TaskRow* row : model.AllRows())
        rows.push_back(row->data);
    Take(std::move(rows));
}

void THookRows::Take(std::vector<TTree> rows)
{
    std::unique_lock lock(mutex_);
    // Replaces every earlier row; effect states are left as they are.
    rows_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

void THookRows::Clear()
{
    std::unique_lock lock(mutex_);
    rows_.clear();
}

void THookRows::Append(const std::vector<TTree>& rows, int tasks)
{
    std::unique_lock lock(mutex_);
    rows_.insert(rows_.end(), rows.begin(), rows.end());
    for (int i = 0; i < tasks; ++i)
        effects_.push_back(std::make_unique<TTaskEffects>());
}

void THookRows::RemoveTask(int taskIndex)
{
    std::unique_lock lock(mutex_);
    // An index out of range is ignored; erasing moves each later task down one index.
    if (taskIndex >= 0 && static_cast<size_t>(taskIndex) < effects_.size())
        effects_.erase(effects_.begin() + taskIndex);
}

size_t THookRows::Size() const
{
    std::shared_lock lock(mutex_);
    return rows_.size();
}

TTree* THookRows::FindByTag(int32_t tag)
{
    std::shared_lock lock(mutex_);
    for (TTree& row : rows_)
        if (row.ID == tag)
            return &row;
    return nullptr;
}

TTree* THookRows::EffectRowFor(int32_t tag)
{
    // Null when inactive, when no row has the tag, or when that row's EffectOn is off.
    if (!Active())
        return nullptr;
    TTree* row = FindByTag(tag);
    return row && row->EffectOn ? row : nullptr;
}

void THookRows::PrepareTasks(int count)
{
    std::unique_lock lock(mutex_);
    effects_.clear();
    // A negative count gives no states.
    effects_.resize(static_cast<size_t>(std::max(count, 0)));
    for (auto& e : effects_)
        e = std::make_unique<TTaskEffects>();
}

void THookRows::ApplyTaskEffects(int taskIndex, const TTree& row, TFastDIB& frame)
{
    TTaskEffects* state = nullptr;
    {
        std::shared_lock lock(mutex_);
        if (taskIndex >= 0 && static_cast<size_t>(taskIndex) < effects_.size())
            state = effects_[static_cast<size_t>(taskIndex)].get();
    }
    // An index out of range, or a state already released (a null slot), leaves the frame alone.
    if (!state)
        return;
    TTaskEffects& fx = *state;
    // The effects may write their region into the record they get: each frame works on its own
    // copy.
    TTree own = row;
    if (!fx.Started) {
        fx.Started = true;
        if (own.OldFilm != 0) {
            // A texture that cannot be opened now leaves the lines alone; the start checked it.
            if (fx.Texture.Open())
                fx.State.Texture = fx.Texture.Source();
            // The lines span the effect region clamped to the frame: EffectLeft -5 and EffectRight
            // 900 on a 720-wide frame give 720; an empty or inverted region still gets 1.
            const int32_t left = own.EffectWholeFrame ? 0 : std::max(own.EffectLeft, 0);
            const int32_t right = own.EffectWholeFrame ? frame.Width : std::min(own.EffectRight, frame.Width);
            ResetOldFilmLines(fx.State, own.OldFilm, std::max(right - left, 1));
        }
    }
    ApplyEffects(frame, own, fx.State);
}

void THookRows::ReleaseTask(int taskIndex)
{
    std::unique_lock lock(mutex_);
    // reset leaves a null slot, so later tasks keep their indexes.
    if (taskIndex >= 0 && static_cast<size_t>(taskIndex) < effects_.size())
        effects_[static_cast<size_t>(taskIndex)].reset();
}
