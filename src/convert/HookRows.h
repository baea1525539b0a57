#pragma once

#include "tasks/TaskRecord.h"

#include <atomic>
#include <cstdint>
#include <vector>

class TaskModel;

// What the frame hook reads on the conversion thread: a copy of the task list's records taken
// on the user-interface thread just before a run starts. The hook then never touches the live
// list, whatever the main window does meanwhile. Several conversion threads may read it at
// once; nothing writes it during a run.
class THookRows {
public:
    // Copies every row's record, in list order (all levels). Only while no run is active.
    void Take(const TaskModel& model);
    void Take(std::vector<TTree> rows);
    void Clear();

    // The hook works only while the run flag is set (mirrors the component's Tag).
    void SetActive(bool on) { active_.store(on); }
    bool Active() const { return active_.load(); }

    // The first row, in list order, whose ID is `tag` (the output options' Tag); null if none.
    TTree* FindByTag(int32_t tag);
    // The row whose effects a frame of an output with `tag` gets: found and EffectOn set.
    // Null while not active.
    TTree* EffectRowFor(int32_t tag);

    size_t Size() const { return rows_.size(); }

private:
    std::vector<TTree> rows_;
    std::atomic<bool> active_{false};
};
