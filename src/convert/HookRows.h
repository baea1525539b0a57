#pragma once

#include "effects/EffectState.h"
#include "effects/OldFilmFile.h"
#include "tasks/TaskRecord.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <shared_mutex>
#include <vector>

class TaskModel;

// What the effects of one component task keep from frame to frame: its own generator, scratch
// lines and texture probe, so that tasks converting side by side never share them. Made when the
// pass starts, filled at the task's first frame on the thread that converts it, and used by that
// thread only.
struct TTaskEffects {
    TOldFilmTexture Texture;  // first, so that it outlives the state pointing at it
    TEffectState State;
    bool Started = false;
};

// What the frame hook reads on the conversion workers: a copy of the task list's records taken
// on the user-interface thread just before a run starts. The hook then never touches the live
// list, whatever the main window does meanwhile. Several workers may read it at once; during a
// run rows and tasks are only appended (jobs joining the run) or a task not yet converting
// removed, under a lock, and a row or state once handed out stays where it is. Each task's
// effect state is used only by the thread converting that task.
class THookRows {
public:
    // Copies every row's record, in list order (all levels). Only while no run is active.
    void Take(const TaskModel& model);
    void Take(std::vector<TTree> rows);
    void Clear();
    // Rows of jobs that join a running run, and a fresh effect state for each of their
    // `tasks` component tasks (appended after the others).
    void Append(const std::vector<TTree>& rows, int tasks);
    // The job of task `taskIndex` left the run before it converted: later tasks move up one.
    void RemoveTask(int taskIndex);

    // The hook works only while the run flag is set (mirrors the component's Tag).
    void SetActive(bool on) { active_.store(on); }
    bool Active() const { return active_.load(); }

    // The first row, in list order, whose ID is `tag` (the output options' Tag); null if none.
    TTree* FindByTag(int32_t tag);
    // The row whose effects a frame of an output with `tag` gets: found and EffectOn set.
    // Null while not active.
    TTree* EffectRowFor(int32_t tag);

    size_t Size() const;

    // A fresh effect state for each of `count` component tasks (only while no task converts).
    void PrepareTasks(int count);
    // Runs the effects of `row` over a frame of task `taskIndex` with that task's own state; at
    // the task's first frame the state gets its Old Film texture and lines (spread over the
    // region's width). Called on the thread converting the task.
    void ApplyTaskEffects(int taskIndex, const TTree& row, TFastDIB& frame);
    // The task ended (its thread is done with it): its state and texture probe go.
    void ReleaseTask(int taskIndex);

private:
    // Deques: appending keeps every row and state already handed out in place.
    mutable std::shared_mutex mutex_;
    std::deque<TTree> rows_;
    std::deque<std::unique_ptr<TTaskEffects>> effects_;  // by component task
    std::atomic<bool> active_{false};
};
