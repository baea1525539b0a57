/*
 * Declares factories for the engine's player and for writing a picture file.
 */
#pragma once

#include "media/EngineApi.h"

namespace zengine {
std::unique_ptr<IPlayer> MakePlayer();
std::string WritePictureFile(const TFastDIB& picture, const std::string& path, TPictureFormat format);
}
