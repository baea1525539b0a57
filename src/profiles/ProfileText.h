#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small text rules shared by the profile store and the output settings lists.
namespace ProfileText {

// Splits a profile's comma list into the items of a drop-down list. Only commas separate items;
// blanks and control characters in front of an item are dropped, blanks inside it stay
// ("128 kbps" is one item). An item that starts with a double quote is a quoted string in which
// two double quotes stand for one. A comma at the very end adds an empty item.
std::vector<std::string> SplitList(std::string_view list);

// A 32-bit signed decimal number, blanks around it allowed; anything else gives nothing.
std::optional<int32_t> ParseInt32(std::string_view text);

// A decimal number with a point or a comma as its decimal separator; anything else gives nothing.
std::optional<double> ParseReal(std::string_view text);

// The shortest decimal text of a number with up to 15 significant digits and a point:
// 25 gives "25", 29.97 gives "29.97", 12.2 gives "12.2".
std::string RealToText(double value);

// A number with exactly two decimals, rounded half away from zero on its decimal digits
// (0.125 gives "0.13"), no thousands separator; values that round to zero give "0.00".
std::string FixedTwoDecimals(double value);

// Item texts compare without regard to ASCII case, as the lists' own look-up does.
bool SameText(std::string_view a, std::string_view b);
// The position of `text` in `items`, or -1.
int IndexOfText(const std::vector<std::string>& items, std::string_view text);

}  // namespace ProfileText
