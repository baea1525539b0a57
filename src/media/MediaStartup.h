#pragma once

#include <string>

// Makes sure the media libraries are loaded for the three media components, in this order:
// the conversion component, the preview player and the media probe. Each one whose libraries
// are not loaded yet loads them from `folder` (they share one loader). False when loading fails.
bool LoadMediaLibraries(const std::string& folder);
