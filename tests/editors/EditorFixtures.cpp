/*
 * Helpers shared by the editor tests: they load the media libraries at most once, link the test
 * program's Old Film texture into another folder, build the record a newly added file row carries,
 * and read effect parts and child file names for comparisons.
 */
#include "EditorFixtures.h"

#include "media/AVProbe.h"
#include "support/Fixtures.h"
#include "tasks/TaskModel.h"
#include "tasks/TaskRecord.h"

#include <filesystem>

namespace edtest {

namespace fs = std::filesystem;

void LayTexture(const std::string& programDir)
{
    // Paths are joined by plain concatenation, so programDir must already end with a separator.
    fs::create_directory(programDir + "data");
    fs::create_symlink(ztest::programDir() + "/data/oldfilm.dat", programDir + "data/oldfilm.dat");
}

bool LoadMedia()
{
    return TAVProbe::LibrariesLoaded() || TAVProbe::LoadLibraries(ztest::programDir() + "/LibAV");
}

TTree FileTask(const std::string& path)
{
    TTree t;
    t.FilePath = t.OutputName = path;
    t.FileName = fs::path(path).filename().string();
    t.HasVideo = true;
    t.HasAudio = true;
    t.ProfileIndex = -1;
    t.ProfileName = t.EstimatedSize = "---";
    t.State = TRowState::NoProfile;
    t.Volume = -1;
    return t;
}

std::pair<TEffectAreaPart, TEffectLevels> EffectParts(const TTree& t)
{
    return {t.EffectArea(), t.Levels()};
}

std::vector<std::string> ChildTexts(const TaskRow* row)
{
    std::vector<std::string> out;
    for (int i = 0; i < row->ChildCount(); ++i)
        out.push_back(row->Child(i)->data.FileName);
    return out;
}

}  // namespace edtest
