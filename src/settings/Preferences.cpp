/*
 * Keeps the program's preferences in memory and writes each change to Setup.ini at once. Every
 * setter but SetAfterDone goes through `set`. The snapshot counter is held apart from the values
 * and read separately when the object is made.
 */
#include "settings/Preferences.h"

#include "settings/SetupIni.h"

#include <algorithm>
#include <climits>

Preferences::Preferences(QObject* parent)
    : QObject(parent), values_(ReadPreferenceValues()), snapshotCounter_(SetupIni::SnapshotCount())
{
}

// The value in memory changes and `changed` is emitted before the write. A failed write still
// leaves the new value in use and only reports false through `saved`.
template <typename T, typename Write>
void Preferences::set(T& value, T next, Write write)
{
    value = std::move(next);
    emit changed();
    emit saved(write(value));
}

// The after-done choice has no key, so no write happens and no `saved` is emitted.
void Preferences::SetAfterDone(int32_t index)
{
    values_.AfterDone = index;
    emit changed();
}

void Preferences::SetThreadPriority(int32_t index)
{
    set(values_.ThreadPriority, index, SetupIni::SetThreadMode);
}

void Preferences::SetSnapshotFolder(const std::string& folder)
{
    set(values_.SnapshotFolder, folder, SetupIni::SetSnapshot);
}

void Preferences::SetSnapshotFormat(int32_t index)
{
    set(values_.SnapshotFormat, index, SetupIni::SetSnapshotFormat);
}

void Preferences::SetSnapshotCounter(int32_t count)
{
    set(snapshotCounter_, count, SetupIni::SetSnapshotCount);
}

// At INT_MAX the counter stays as it is, and neither signal is emitted.
void Preferences::RaiseSnapshotCounter()
{
    if (snapshotCounter_ < INT_MAX)
        SetSnapshotCounter(snapshotCounter_ + 1);
}

void Preferences::SetSoundOn(bool on)
{
    set(values_.SoundOn, on, SetupIni::SetSound);
}

void Preferences::SetSoundFile(const std::string& file)
{
    set(values_.SoundFile, file, SetupIni::SetSoundFile);
}

void Preferences::SetAccuracy(bool accuracy)
{
    set(values_.Accuracy, accuracy, SetupIni::SetClipMode);
}

void Preferences::SetAutoUpdate(bool on)
{
    set(values_.AutoUpdate, on, SetupIni::SetUpdate);
}

void Preferences::SetUpdateInterval(int32_t index)
{
    set(values_.UpdateInterval, index, SetupIni::SetAutoupdate);
}

// The count is held to the allowed range before it is stored. For example, 0 becomes 1, and
// anything above SimultaneousMax() becomes SimultaneousMax().
void Preferences::SetSimultaneous(int32_t count)
{
    set(values_.Simultaneous, std::clamp(count, 1, SetupIni::SimultaneousMax()), SetupIni::SetSimultaneous);
}

void Preferences::SetWatchFolder(const std::string& folder)
{
    set(values_.WatchFolder, folder, SetupIni::SetWatchFolder);
}

void Preferences::SetWatchProfile(const std::string& name)
{
    set(values_.WatchProfile, name, SetupIni::SetWatchProfile);
}

void Preferences::SetWatchOutput(const std::string& folder)
{
    set(values_.WatchOutput, folder, SetupIni::SetWatchOutput);
}
