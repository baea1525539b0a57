/*
 * Maps row states to their shown and stored texts and back, through one shared table.
 */
#include "tasks/RowState.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<TRowState, std::string_view>, 8> kTexts{{
    {TRowState::None, ""},
    {TRowState::NoProfile, "---"},
    {TRowState::Ready, "Ready"},
    {TRowState::Waiting, "Waiting"},
    {TRowState::Converting, "Converting"},
    {TRowState::Done, "Done"},
    {TRowState::Changed, "Changed"},
    {TRowState::Missing, "Missing"},
}};

}  // namespace

const char* RowStateText(TRowState state)
{
    for (const auto& [s, text] : kTexts)
        if (s == state)
            return text.data();
    return "";
}

TRowState RowStateFromText(std::string_view text)
{
    for (const auto& [s, t] : kTexts)
        if (t == text)
            return s;
    // An empty text matches the None entry first, so it reads as None rather than Ready.
    return TRowState::Ready;
}
