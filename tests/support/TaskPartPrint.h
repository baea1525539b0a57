#pragma once

#include "tasks/TaskRecordFields.h"

#include <ostream>

// A source's tracks print as their fields, one track after another.
inline std::ostream& operator<<(std::ostream& os, const std::vector<TTrackInfo>& tracks)
{
    for (const TTrackInfo& t : tracks)
        os << '[' << t.StreamIndex << ' ' << static_cast<int>(t.Kind) << ' ' << t.CodecName << ' '
           << t.Language << " \"" << t.Title << "\" " << t.Default << t.Forced << ']';
    return os;
}

// A failed comparison of task record parts prints them field by field. Include this wherever
// parts are compared, so every test program prints a part alike.
namespace ztest {
struct FieldPrinter {
    std::ostream* os;
    template <typename T>
    void operator()(const char* name, const T& value) const
    {
        *os << name << '=' << value << ' ';
    }
};
}  // namespace ztest

inline void PrintTo(const TSourcePart& p, std::ostream* os) { ForEachSourceField(ztest::FieldPrinter{os}, p); }
inline void PrintTo(const TContainerPart& p, std::ostream* os) { ForEachContainerField(ztest::FieldPrinter{os}, p); }
inline void PrintTo(const TOutputValues& p, std::ostream* os) { ForEachOutputValue(ztest::FieldPrinter{os}, p); }
inline void PrintTo(const TEffectAreaPart& p, std::ostream* os) { ForEachEffectAreaField(ztest::FieldPrinter{os}, p); }
inline void PrintTo(const TEffectLevels& p, std::ostream* os) { ForEachEffectLevel(ztest::FieldPrinter{os}, p); }
inline void PrintTo(const TClipPart& p, std::ostream* os) { ForEachClipField(ztest::FieldPrinter{os}, p); }
inline void PrintTo(const TCropPart& p, std::ostream* os) { ForEachCropField(ztest::FieldPrinter{os}, p); }
inline void PrintTo(const TTrackPart& p, std::ostream* os) { ForEachTrackField(ztest::FieldPrinter{os}, p); }
