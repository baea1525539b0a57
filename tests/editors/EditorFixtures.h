#pragma once

#include "controls/ui/MessageBox.h"
#include "support/Fixtures.h"

#include <QString>
#include <QTemporaryDir>
#include <string>
#include <vector>

struct TTree;

namespace edtest {

// A temporary program folder that the program's code sees instead of the build's: the media
// engine (LibAV, linked to the build's), format.dat, and the Old Film texture unless left out.
class ProgramFolder {
public:
    explicit ProgramFolder(bool withTexture = true);
    ~ProgramFolder();
    std::string Dir() const;  // ends with '/'

private:
    QTemporaryDir dir_;
};

// Records every message box instead of showing it.
class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    std::vector<QString> warnings;

private:
    SkinMessage::Hook previous_;
};

// A tiny generated clip, written once per test program under `name` (the extension picks the
// container); empty (with a test failure) when it cannot be written.
std::string SharedClip(const std::string& name, const ztest::ClipSpec& spec = {});

// Loads the media engine of the build into this test program.
bool LoadMedia();

// A file row's record for a media file (as adding files makes it).
TTree FileTask(const std::string& path);

// The effect fields of a task record, for comparing two records.
std::string EffectFields(const TTree& t);

}  // namespace edtest
