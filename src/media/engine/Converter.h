/*
 * Declares the factory that makes a new converter, owned by the caller.
 */
#pragma once

#include "media/EngineApi.h"

namespace zengine {
std::unique_ptr<IConverter> MakeConverter();
}
