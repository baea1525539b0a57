/*
 * Gives the preference values two ways: the built-in defaults that "Default" restores, or the
 * values stored in Setup.ini through SetupIni's readers.
 */
#include "settings/PreferenceValues.h"

#include "settings/SetupIni.h"

TPreferenceValues DefaultPreferenceValues()
{
    TPreferenceValues v;
    // The after-done choice is never stored, so both functions start it at 0 ("No Action").
    v.AfterDone = 0;
    v.ThreadPriority = SetupIni::kDefaultThreadMode;
    v.SnapshotFolder = SetupIni::DefaultSnapshotDir();
    v.SnapshotFormat = SetupIni::kDefaultSnapshotFormat;
    v.SoundFile = SetupIni::DefaultSoundFile();
    v.SoundOn = SetupIni::kDefaultSound;
    v.Accuracy = SetupIni::kDefaultClipMode;
    v.AutoUpdate = SetupIni::kDefaultUpdate;
    v.UpdateInterval = SetupIni::kDefaultAutoupdate;
    // The three watch values are not set here, so they stay empty from the member initializers.
    // Defaults therefore mean no watched folder.
    v.Simultaneous = SetupIni::kDefaultSimultaneous;
    return v;
}

TPreferenceValues ReadPreferenceValues()
{
    TPreferenceValues v;
    v.AfterDone = 0;
    v.ThreadPriority = SetupIni::ThreadMode();
    v.SnapshotFolder = SetupIni::Snapshot();
    v.SnapshotFormat = SetupIni::SnapshotFormat();
    v.SoundFile = SetupIni::SoundFile();
    v.SoundOn = SetupIni::Sound();
    v.Accuracy = SetupIni::ClipMode();
    v.AutoUpdate = SetupIni::Update();
    v.UpdateInterval = SetupIni::Autoupdate();
    v.Simultaneous = SetupIni::Simultaneous();
    // The watch values are read only here, unlike the defaults, which leave them empty.
    v.WatchFolder = SetupIni::WatchFolder();
    v.WatchProfile = SetupIni::WatchProfile();
    v.WatchOutput = SetupIni::WatchOutput();
    return v;
}
