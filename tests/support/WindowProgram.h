#pragma once

#include "controls/ui/MessageBox.h"
#include "support/Fixtures.h"
#include "support/ProgramFolderFixture.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace ztest {

// The program's windows made as the program makes them (Form1 and the others), in a temporary
// program folder with the build's media engine and format.dat. Message boxes are recorded
// instead of shown. `prepare` runs before the windows are made, with the program folder (where
// Setup.ini and User.ini are read from), to lay files there.
struct WindowProgram {
    explicit WindowProgram(const std::function<void(const std::string& dir)>& prepare = {});
    ~WindowProgram();
    WindowProgram(const WindowProgram&) = delete;
    WindowProgram& operator=(const WindowProgram&) = delete;

    std::string Dir() const { return folder.Dir(); }

    TempProgramFolder folder{true, true};
    std::vector<QString> warnings;
    bool created = false;

private:
    SkinMessage::Hook previous_;
};

}  // namespace ztest
