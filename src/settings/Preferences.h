#pragma once

#include "settings/PreferenceValues.h"

#include <QObject>

#include <cstdint>
#include <string>

// The program's preferences, one object for the whole program: read from Setup.ini when made,
// and each value written back to its key as soon as it is set. The preferences dialog edits it;
// the start of a run, the snapshot, the completion and the clip mode read it.
class Preferences : public QObject {
    Q_OBJECT

public:
    explicit Preferences(QObject* parent = nullptr);

    const TPreferenceValues& Values() const { return values_; }
    // Index of the after-done list: 0 "No Action", 1 "Exit", 2 "Open Destination Folder",
    // 3 "Exit and Open Destinaltion Folder", 4 "Restart Computer", 5 "Shut Down".
    int32_t AfterDone() const { return values_.AfterDone; }
    // 0 "Idle", 1 "Lowest", 2 "Lower", 3 "Normal", 4 "Higher", 5 "Highest".
    int32_t ThreadPriority() const { return values_.ThreadPriority; }
    // As chosen; whether it exists is checked where it is used.
    const std::string& SnapshotFolder() const { return values_.SnapshotFolder; }
    // 0 JPEG, 1 BMP, 2 TGA, 3 TIFF, 4 GIF, 5 PNG.
    int32_t SnapshotFormat() const { return values_.SnapshotFormat; }
    // The next snapshot is numbered this plus 1.
    int32_t SnapshotCounter() const { return snapshotCounter_; }
    bool SoundOn() const { return values_.SoundOn; }
    const std::string& SoundFile() const { return values_.SoundFile; }
    // True for "Accuracy" (cut on the output side), false for "Speed" (seek the input).
    bool Accuracy() const { return values_.Accuracy; }
    bool AutoUpdate() const { return values_.AutoUpdate; }
    // 0 "Every Day", 1 "Every Week", 2 "Every Month".
    int32_t UpdateInterval() const { return values_.UpdateInterval; }
    // How many conversions a run converts at once, 1 .. SetupIni::SimultaneousMax().
    int32_t Simultaneous() const { return values_.Simultaneous; }
    // The watched folder (empty: none), its profile's name (empty: the current profile) and its
    // output folder (empty: the output folder).
    const std::string& WatchFolder() const { return values_.WatchFolder; }
    const std::string& WatchProfile() const { return values_.WatchProfile; }
    const std::string& WatchOutput() const { return values_.WatchOutput; }

    // Each setter takes the value and writes its key at once (the after-done choice is not
    // stored); then `changed` and, for a key, `saved` follow.
    void SetAfterDone(int32_t index);
    void SetThreadPriority(int32_t index);
    void SetSnapshotFolder(const std::string& folder);
    void SetSnapshotFormat(int32_t index);
    void SetSnapshotCounter(int32_t count);
    // One more (after each snapshot), up to the largest number.
    void RaiseSnapshotCounter();
    void SetSoundOn(bool on);
    void SetSoundFile(const std::string& file);
    void SetAccuracy(bool accuracy);
    void SetAutoUpdate(bool on);
    void SetUpdateInterval(int32_t index);
    // Held to 1 .. SetupIni::SimultaneousMax().
    void SetSimultaneous(int32_t count);
    void SetWatchFolder(const std::string& folder);
    void SetWatchProfile(const std::string& name);
    void SetWatchOutput(const std::string& folder);

signals:
    void changed();
    // A key was written to Setup.ini (`ok`), or the write failed.
    void saved(bool ok);

private:
    template <typename T, typename Write>
    void set(T& value, T next, Write write);

    TPreferenceValues values_;
    int32_t snapshotCounter_ = 0;
};
