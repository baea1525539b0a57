#include "support/WindowProgram.h"

#include "app/ui/Application.h"

#include <QTemporaryDir>
#include <filesystem>
#include <memory>

namespace ztest {

WindowProgram::WindowProgram(const std::function<void(const std::string& dir)>& prepare)
{
    previous_ = SkinMessage::setHook([this](SkinMessage::Kind, const QString& text) {
        warnings.push_back(text);
        return true;
    });
    if (prepare)
        prepare(folder.Dir());
    created = CreateProgramWindows();
}

WindowProgram::~WindowProgram()
{
    DestroyProgramWindows();
    SkinMessage::setHook(previous_);
}

std::string sharedClip(const std::string& name, const ClipSpec& spec)
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir)
        dir = std::make_unique<QTemporaryDir>();
    const std::string path = dir->path().toStdString() + "/" + name;
    if (!std::filesystem::exists(path))
        makeClip(path, spec);
    return path;
}

}  // namespace ztest
