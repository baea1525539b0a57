/*
 * Turns the update text into an Update. The last line is split off first when it is a signature
 * line. The first remaining line gives the version, and what follows decides the result: no
 * announcement, a link, or a download list. ParseVersion and FromHex are the number and hex
 * readers Parse relies on, and trim and dropCr strip the characters that CRLF line breaks leave
 * behind, so such a text reads like one with plain LF. Parse sets `error` only when it returns
 * nothing; a text without "<download>" still returns an Update of kind Nothing that holds only the
 * version.
 */
#include "settings/UpdateText.h"

#include <charconv>
#include <cmath>

namespace UpdateText {

namespace {

// kDownload and kLink are found anywhere in the text, kSha256 and kSignature only at the start of
// a line, and kEnd only as a whole line; all matches are case-sensitive.
constexpr std::string_view kDownload = "<download>";
constexpr std::string_view kLink = "<link>";
constexpr std::string_view kEnd = "<end>";
constexpr std::string_view kSha256 = "<sha256>";
constexpr std::string_view kSignature = "<signature>";

// Only spaces, tabs and CRs are removed, never line feeds, so a line-feed-separated block keeps
// its inner structure.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string_view dropCr(std::string_view s)
{
    if (!s.empty() && s.back() == '\r')
        s.remove_suffix(1);
    return s;
}

// Splits off the line "<signature>..." when it is the last line of the text.
void splitSignature(std::string_view text, std::string_view& signedPart, std::string_view& signatureLine)
{
    signedPart = text;
    signatureLine = {};
    // Trailing line breaks are ignored when looking for the last line, so a text ending in
    // "<signature>...\n\n" still has its signature found.
    std::string_view body = text;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
        body.remove_suffix(1);
    // Example: for "2.1\nmsg\n<signature>ab" the last '\n' is at index 7, so lineStart is 8 and
    // the signed part is "2.1\nmsg\n", including the line break before the signature.
    const size_t lineStart = body.rfind('\n') == std::string_view::npos ? 0 : body.rfind('\n') + 1;
    const std::string_view last = body.substr(lineStart);
    if (last.starts_with(kSignature)) {
        signedPart = text.substr(0, lineStart);
        signatureLine = last.substr(kSignature.size());
    }
}

}  // namespace

double ParseVersion(std::string_view line)
{
    line = trim(line);
    double v = 0;
    // The fixed format takes no exponent, and `end` must reach the end of the trimmed line. "
    // 2.10\r" gives 2.1, while "2.1a" and "1e5" stop early and give 0.
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != line.data() + line.size() || !std::isfinite(v))
        return 0;
    return v;
}

std::optional<std::string> FromHex(std::string_view hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        // Each pair of digits becomes one byte. For example, "0aFF" gives the bytes 0x0A and 0xFF,
        // and a pair such as "g1" fails because from_chars reads no digit there.
        const auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        if (ec != std::errc() || end != hex.data() + i + 2)
            return std::nullopt;
        out.push_back(static_cast<char>(value));
    }
    return out;
}

std::optional<Update> Parse(std::string_view text, std::string& error)
{
    Update u;
    std::string_view signedPart, signatureLine;
    splitSignature(text, signedPart, signatureLine);

    const size_t firstEnd = signedPart.find('\n');
    u.version = ParseVersion(signedPart.substr(0, firstEnd));
    // A text of a single line has an empty `rest`, so "<download>" is not found and the result is
    // kind Nothing.
    const std::string_view rest = firstEnd == std::string_view::npos ? std::string_view() : signedPart.substr(firstEnd + 1);
    const size_t download = rest.find(kDownload);
    if (download == std::string_view::npos)
        return u;

    std::string_view message = rest.substr(0, download);
    // A "<link>" before "<download>" turns the whole announcement into a link. The function
    // returns here, before the file list and the signature are looked at.
    if (const size_t link = message.find(kLink); link != std::string_view::npos) {
        std::string_view after = message.substr(link + kLink.size());
        // The block's final character, normally the line break before "<download>", is appended to
        // the text before "<link>" so the message still ends with a line break.
        const char last = message.empty() ? '\n' : message.back();
        if (!after.empty())
            after.remove_suffix(1);  // the line break before "<download>"
        u.kind = Update::Kind::Link;
        u.link = std::string(trim(after));
        u.message = std::string(message.substr(0, link)) + last;
        return u;
    }
    u.kind = Update::Kind::Download;
    u.message = std::string(message);

    std::string_view list = rest.substr(download + kDownload.size());
    // The "<download>" tag's own line break, whether CRLF or LF, is skipped so the first list line
    // is the first address.
    if (list.starts_with("\r\n"))
        list.remove_prefix(2);
    else if (list.starts_with('\n'))
        list.remove_prefix(1);
    std::vector<std::string_view> lines;
    while (!list.empty()) {
        const size_t end = list.find('\n');
        const std::string_view line = dropCr(list.substr(0, end));
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        if (line == kEnd)
            break;
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();  // blank lines at the end of a list without "<end>"
    // The lines are read as groups of three: 6 lines give 2 files, while 4 lines, or none at all,
    // are refused.
    if (lines.empty() || lines.size() % 3 != 0) {
        error = "the download list does not hold an address, a folder line and a hash for every file";
        return std::nullopt;
    }
    for (size_t i = 0; i < lines.size(); i += 3) {
        File f;
        f.address = std::string(trim(lines[i]));
        f.folderLine = std::string(lines[i + 1]);
        const std::string_view hashLine = lines[i + 2];
        std::optional<std::string> hash;
        if (hashLine.starts_with(kSha256))
            hash = FromHex(trim(hashLine.substr(kSha256.size())));
        // A SHA-256 is 32 bytes, that is 64 hex digits. A hash line without "<sha256>" leaves
        // `hash` empty and fails here too.
        if (f.address.empty() || !hash || hash->size() != 32) {
            error = "file " + std::to_string(i / 3 + 1) + " of the download list has no valid SHA-256";
            return std::nullopt;
        }
        f.sha256 = std::move(*hash);
        u.files.push_back(std::move(f));
    }
    if (!signatureLine.empty()) {
        const auto sig = FromHex(trim(signatureLine));
        // An Ed25519 signature is 64 bytes, that is 128 hex digits. A text with no signature line
        // still parses, leaving `signature` empty.
        if (!sig || sig->size() != 64) {
            error = "the signature line is not an Ed25519 signature";
            return std::nullopt;
        }
        u.signature = *sig;
    }
    // The signed part is kept even when no signature was found, so the bytes to check are always
    // at hand alongside `signature`.
    u.signedPart = std::string(signedPart);
    return u;
}

}  // namespace UpdateText
