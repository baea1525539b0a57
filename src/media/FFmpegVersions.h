#pragma once

// The FFmpeg major versions of the headers the including code is compiled with.

#include "media/EngineApi.h"

extern "C" {
#include <libavcodec/version_major.h>
#include <libavfilter/version_major.h>
#include <libavformat/version_major.h>
#include <libavutil/version.h>
#include <libswresample/version_major.h>
#include <libswscale/version_major.h>
}

namespace zengine {

inline LibraryVersions CompiledVersions()
{
    LibraryVersions v;
    v.avutil = LIBAVUTIL_VERSION_MAJOR;
    v.avcodec = LIBAVCODEC_VERSION_MAJOR;
    v.avformat = LIBAVFORMAT_VERSION_MAJOR;
    v.avfilter = LIBAVFILTER_VERSION_MAJOR;
    v.swscale = LIBSWSCALE_VERSION_MAJOR;
    v.swresample = LIBSWRESAMPLE_VERSION_MAJOR;
    return v;
}

}  // namespace zengine
