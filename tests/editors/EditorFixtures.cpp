#include "EditorFixtures.h"

#include "media/AVProbe.h"
#include "support/Fixtures.h"
#include "tasks/TaskModel.h"
#include "tasks/TaskRecord.h"

#include <filesystem>
#include <sstream>

namespace edtest {

namespace fs = std::filesystem;

void LayTexture(const std::string& programDir)
{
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

std::string EffectFields(const TTree& t)
{
    std::ostringstream s;
    s << "on " << t.EffectOn << " whole " << t.EffectWholeFrame << " scale " << t.EffectScaleX << ","
      << t.EffectScaleY << " region " << t.EffectLeft << "," << t.EffectTop << "," << t.EffectRight
      << "," << t.EffectBottom << " band " << t.EffectBandLeft << "," << t.EffectBandTop << ","
      << t.EffectBandRight << "," << t.EffectBandBottom << " levels " << t.Brightness << ","
      << t.Mosaic << "," << t.Contrast << "," << t.Saturation << "," << t.Blur << "," << t.Sharpen
      << "," << t.Emboss << "," << t.Noise << "," << t.OldFilm << "," << t.Red << "," << t.Green
      << "," << t.Blue;
    return s.str();
}

std::vector<std::string> ChildTexts(const TaskRow* row)
{
    std::vector<std::string> out;
    for (int i = 0; i < row->ChildCount(); ++i)
        out.push_back(row->Child(i)->data.FileName);
    return out;
}

}  // namespace edtest
