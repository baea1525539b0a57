#pragma once

#include <QTemporaryDir>
#include <string>

// A temporary program folder (and settings folder) that the program's code sees instead of the
// build's: with or without the media engine (LibAV, linked to the build's) and format.dat.
class TempProgramFolder {
public:
    TempProgramFolder(bool withLibAV, bool withFormatDat);
    ~TempProgramFolder();

    std::string Dir() const;   // ends with '/'
    bool Valid() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
};
