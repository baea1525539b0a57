#pragma once

#include "tasks/TaskParts.h"
#include "tasks/RowState.h"

#include <cstdint>
#include <string>

// One row of the task list: a file row, merge row, member row, edit row or parameter row.
// A new record is value-initialised (empty texts, zeros, false); its creator fills the rest.
// Texts are UTF-8. The record is copied whole where a copy of a row is kept.
// Its parts (see TaskParts.h) are its bases, so a field is named alike in the record and in its
// part (`task.CropLeft`), and a part is taken or set whole through its accessor (`task.Crop()`).
struct TTree : TSourcePart, TContainerPart, TOutputValues, TEffectAreaPart, TEffectLevels,
               TClipPart, TCropPart, TTrackPart {
    int32_t ID = 0;
    std::string ProfileName;
    std::string BuiltInProfileName;  // BuiltInName of the profile applied (see TFormat)
    std::string EstimatedSize;
    TRowState State = TRowState::None;
    std::string OutputName;
    int32_t ProfileIndex = 0;    // -1 = no profile applied yet

    // The task's own output choices, kept when another profile is applied.
    std::string AspectRatio;     // "", "Auto", "4:3", "16:9", "37:20", "47:20"
    int32_t Volume = 0;          // -1 = keep the original volume

    bool IsMerge = false;

    // The file the conversion of this task wrote, once it is "Done" (empty before).
    std::string OutputFile;
    // The folder this task's output goes to; empty: the run's output folder.
    std::string OutputFolder;

    TSourcePart& Source() { return *this; }
    const TSourcePart& Source() const { return *this; }
    TContainerPart& Container() { return *this; }
    const TContainerPart& Container() const { return *this; }
    TOutputValues& Output() { return *this; }
    const TOutputValues& Output() const { return *this; }
    TEffectAreaPart& EffectArea() { return *this; }
    const TEffectAreaPart& EffectArea() const { return *this; }
    TEffectLevels& Levels() { return *this; }
    const TEffectLevels& Levels() const { return *this; }
    TClipPart& Clip() { return *this; }
    const TClipPart& Clip() const { return *this; }
    TCropPart& Crop() { return *this; }
    const TCropPart& Crop() const { return *this; }
    TTrackPart& Track() { return *this; }
    const TTrackPart& Track() const { return *this; }

    bool operator==(const TTree&) const = default;
};
