#pragma once

#include <string>

struct TTree;

namespace edtest {

// Loads the media engine of the build into this test program.
bool LoadMedia();

// Lays the build's Old Film texture into a program folder (data/oldfilm.dat).
void LayTexture(const std::string& programDir);

// A file row's record for a media file (as adding files makes it).
TTree FileTask(const std::string& path);

// The effect fields of a task record, for comparing two records.
std::string EffectFields(const TTree& t);

}  // namespace edtest
