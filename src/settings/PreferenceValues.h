#pragma once

#include <cstdint>
#include <string>

// The values the preferences dialog remembers when it is shown (`tsave`), so that "Cancel" can
// put them back, in this order. The snapshot counter is not part of it.
struct TPreferenceValues {
    int32_t AfterDone = 0;        // index of the after-done list (not stored in Setup.ini)
    int32_t ThreadPriority = 3;   // "ThreadMode"
    std::string SnapshotFolder;   // "Snapshot"
    int32_t SnapshotFormat = 0;   // "Snapshot_format"
    std::string SoundFile;        // "SoundFile"
    bool SoundOn = true;          // "Sound"
    bool Accuracy = true;         // "ClipMode"
    bool AutoUpdate = true;       // "Update"
    int32_t UpdateInterval = 1;   // "Autoupdate"
    int32_t Simultaneous = 1;     // "Simultaneous": conversions at once
    std::string WatchFolder{};    // "WatchFolder": empty, none
    std::string WatchProfile{};   // "WatchProfile": a profile's name; empty, the current one
    std::string WatchOutput{};    // "WatchOutput": empty, the output folder

    bool operator==(const TPreferenceValues&) const = default;
};

// What "Default" restores: no after-done action, "Normal" priority, the Snapshot folder beside
// the program, JPEG, the program's Complete.wav with the sound on, "Accuracy", the automatic
// check on every week, one conversion at a time.
TPreferenceValues DefaultPreferenceValues();

// The values stored in Setup.ini (defaults for missing keys); the after-done index is 0.
TPreferenceValues ReadPreferenceValues();
