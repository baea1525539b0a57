/*
 * Builds a temporary program folder, optionally with a link to the build's LibAV and a format.dat,
 * and points ProgramFolder at it as both folders until the destructor clears them.
 */
#include "support/ProgramFolderFixture.h"

#include "platform/ProgramFolder.h"
#include "support/Fixtures.h"

#include <QFile>
#include <filesystem>

TempProgramFolder::TempProgramFolder(bool withLibAV, bool withFormatDat)
{
    namespace fs = std::filesystem;
    const std::string dir = Dir();
    // A directory symlink, so the build's LibAV is used without copying it.
    if (withLibAV)
        fs::create_directory_symlink(ztest::programDir() + "/LibAV", dir + "LibAV");
    if (withFormatDat) {
        const std::string built = ztest::programDir() + "/format.dat";
        if (fs::exists(built))
            fs::copy_file(built, dir + "format.dat");
        else
            ztest::writeFile(dir + "format.dat", "<Products>\r\n</Product>\r\n");
    }
    ProgramFolder::setForTesting(dir, dir);
}

TempProgramFolder::~TempProgramFolder()
{
    ProgramFolder::setForTesting("", "");
}

std::string TempProgramFolder::Dir() const
{
    // The trailing '/' lets callers join names as Dir() + "name".
    return dir_.path().toStdString() + "/";
}
