#include "EditorFixtures.h"

#include "media/AVProbe.h"
#include "platform/ProgramFolder.h"
#include "support/Fixtures.h"
#include "tasks/TaskRecord.h"

#include <filesystem>
#include <map>
#include <sstream>

namespace edtest {

namespace fs = std::filesystem;

ProgramFolder::ProgramFolder(bool withTexture)
{
    const std::string dir = Dir();
    const std::string built = ztest::programDir() + "/";
    fs::create_directory_symlink(built + "LibAV", dir + "LibAV");
    fs::copy_file(built + "format.dat", dir + "format.dat");
    if (withTexture) {
        fs::create_directory(dir + "data");
        fs::create_symlink(built + "data/oldfilm.dat", dir + "data/oldfilm.dat");
    }
    ::ProgramFolder::setForTesting(dir, dir);
}

ProgramFolder::~ProgramFolder()
{
    ::ProgramFolder::setForTesting("", "");
}

std::string ProgramFolder::Dir() const
{
    return dir_.path().toStdString() + "/";
}

MessageLog::MessageLog()
{
    previous_ = SkinMessage::setHook([this](SkinMessage::Kind kind, const QString& text) {
        if (kind == SkinMessage::Kind::Warning)
            warnings.push_back(text);
        return true;
    });
}

MessageLog::~MessageLog()
{
    SkinMessage::setHook(previous_);
}

std::string SharedClip(const std::string& name, const ztest::ClipSpec& spec)
{
    static QTemporaryDir dir;
    static std::map<std::string, std::string> made;
    if (auto it = made.find(name); it != made.end())
        return it->second;
    const std::string path = dir.path().toStdString() + "/" + name;
    if (!ztest::makeClip(path, spec))
        return {};
    made[name] = path;
    return path;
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
    t.ProfileName = t.EstimatedSize = t.State = "---";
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

}  // namespace edtest
