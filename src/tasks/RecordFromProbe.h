#pragma once

#include "tasks/TaskRecord.h"

#include <cstdint>
#include <string>

class TAVProbe;

// A new file row read through the media probe: the one way a source becomes a task record,
// whether it is added to the list, taken into a merge group or named on the command line, so
// the source's pixel shape and size reach every run alike.
struct ProbedRecord {
    TTree record;          // filled from what could be read; without facts when unreadable
    bool readable = false;  // the probe opened the file
    std::string error;     // the probe's reason when it could not
    std::string infoText;  // the probe's information text (empty when unreadable)
};

// Opens `path` on `probe`, reads its facts into the record of a new file row with `id`
// (see FileAdding::NewFileRecord), and closes the probe again.
ProbedRecord RecordFromProbe(TAVProbe& probe, const std::string& path, int32_t id);
