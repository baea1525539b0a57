/*
 * Splits profile comma lists into items, reads 32-bit integers and real numbers from text, writes
 * numbers back as text and looks items up without regard to ASCII case. The helpers in the unnamed
 * namespace hold the character rules that the public functions share.
 */
#include "profiles/ProfileText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace ProfileText {

namespace {

// Counts bytes 1 to 32, which are the space, the tab and the other control codes; a NUL byte and
// every byte above the space do not count.
bool blankOrControl(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= ' ';
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Traced: `a, "b""c",d` gives "a", `b"c` and "d"; ",,b" gives two empty items and then "b"; "a,"
// gives "a" and an empty item, but "a, " gives only "a" because the blank after the comma is
// skipped and the loop ends; an empty list gives no items.
std::vector<std::string> SplitList(std::string_view list)
{
    std::vector<std::string> items;
    size_t i = 0;
    const size_t n = list.size();
    while (i < n && blankOrControl(list[i]))
        ++i;
    while (i < n) {
        std::string item;
        if (list[i] == '"') {
            ++i;
            while (i < n) {
                if (list[i] == '"') {
                    // A doubled quote adds one quote and reading goes on; a single quote closes
                    // the item. A quoted item whose closing quote is missing runs to the end of
                    // the list.
                    if (i + 1 < n && list[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += list[i++];
            }
        } else {
            const size_t start = i;
            while (i < n && list[i] != ',')
                ++i;
            item.assign(list.substr(start, i - start));
        }
        items.push_back(std::move(item));
        if (i < n && list[i] == ',') {
            // Only a comma that is the very last character adds the empty item. The do-while
            // always steps past the comma before it skips blanks and control characters.
            if (i + 1 == n)
                items.emplace_back();
            do
                ++i;
            while (i < n && blankOrControl(list[i]));
        }
    }
    return items;
}

std::optional<int32_t> ParseInt32(std::string_view text)
{
    // Only spaces and tabs are trimmed. The value is read into 64 bits so that numbers just
    // outside the int32 range still parse and then fail the range check: "2147483648" gives
    // nothing. One leading plus is dropped because from_chars takes only a minus.
    std::string_view s = trimBlanks(text);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(v);
}

std::optional<double> ParseReal(std::string_view text)
{
    std::string s(trimBlanks(text));
    // Every comma becomes a point, so "29,97" reads as 29.97, while "1,000.5" turns into
    // "1.000.5", stops at the second point and gives nothing. from_chars also reads "inf" and
    // "nan", which the isfinite check turns away.
    for (char& c : s)
        if (c == ',')
            c = '.';
    if (!s.empty() && s.front() == '+')
        s.erase(0, 1);
    if (s.empty())
        return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::string RealToText(double value)
{
    char buf[64];
    // Precision 15 in general format drops trailing zeros, so 0.1 + 0.2 comes out as "0.3" and
    // 1e20 as "1e+20".
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

std::string FixedTwoDecimals(double value)
{
    if (!std::isfinite(value))
        return "0.00";
    const bool negative = value < 0;
    const double a = std::fabs(value);
    uint64_t hundredths = 0;  // |value| x 100, rounded
    // From 1e12 up the value is scaled by 100 and rounded directly.
    if (a >= 1e12) {
        hundredths = static_cast<uint64_t>(std::llround(a * 100.0));
    } else {
        // Round the 15-digit decimal form, not the binary value, so 1.005 gives 1.01.
        char buf[64];
        // Precision 14 in scientific form gives 15 significant digits. digits holds them without
        // the point, and keep is how many of them reach the hundredths. For 1.005: exponent 0,
        // keep 3, digits "100500…", hundredths 100, and the next digit 5 rounds it to 101. For
        // 0.005, keep is 0 and only the rounding digit counts, giving 1. For 0.0004, keep is -1
        // and the result stays 0.
        const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
        const std::string sci(buf, r.ptr);  // d.ddddddddddddddde[+-]xx
        const std::string digits = sci.substr(0, 1) + sci.substr(2, 14);
        const int exponent = std::atoi(sci.c_str() + sci.find('e') + 1);
        const int keep = exponent + 1 + 2;
        if (keep >= 0) {
            // The d < 15 bound matters when a value just under 1e12 prints as
            // 1.00000000000000e+12; keep then reaches 15 and there is no rounding digit left.
            for (int d = 0; d < keep && d < 15; ++d)
                hundredths = hundredths * 10 + static_cast<uint64_t>(digits[d] - '0');
            if (keep < 15 && digits[keep] >= '5')
                ++hundredths;
        }
    }
    // A negative value that rounds to zero loses its sign here and gives "0.00".
    if (hundredths == 0)
        return "0.00";
    std::string frac = std::to_string(hundredths % 100);
    // The hundredths are padded to two digits: 105 splits into 1 and "05", which gives "1.05".
    if (frac.size() < 2)
        frac.insert(0, "0");
    return (negative ? "-" : "") + std::to_string(hundredths / 100) + "." + frac;
}

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

int IndexOfText(const std::vector<std::string>& items, std::string_view text)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (SameText(items[i], text))
            return static_cast<int>(i);
    return -1;
}

}  // namespace ProfileText
