/*
 * Routes skin messages into warnings, lets prepare lay files in the folder, then makes the program
 * windows; the destructor destroys them and restores the earlier hook.
 */
#include "support/WindowProgram.h"

#include "app/ui/Application.h"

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

}  // namespace ztest
