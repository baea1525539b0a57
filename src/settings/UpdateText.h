#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The update text the web site answers with (lines end with a line feed):
//
//   2.1                          the newest version, a decimal number
//   message ...                  shown to the user, any number of lines
//   <link>https://...            either a web page to open on "OK" ...
//   <download>
//   https://host/path/file       ... or, after "<download>", one entry per file:
//   <folder>LibAV                  its address, a line of 8 characters and then the folder,
//   <sha256>64 hex digits          relative to the program folder, and the file's SHA-256
//   <end>                        the list ends here or at the end of the text
//   <signature>128 hex digits    Ed25519 signature of everything above this line
//
// A text without "<download>" announces nothing. A download list is used only with a valid
// signature (checked by the caller against the publisher's key).
namespace UpdateText {

// The first line as a real number; anything that is not one counts as 0 ("2.10" is 2.1).
double ParseVersion(std::string_view line);

struct File {
    std::string address;
    std::string folderLine;  // as written, with its 8-character lead
    std::string sha256;      // 32 bytes
};

struct Update {
    enum class Kind { Nothing, Link, Download };
    Kind kind = Kind::Nothing;
    double version = 0;
    std::string message;
    std::string link;
    std::vector<File> files;
    std::string signedPart;  // the bytes the signature covers
    std::string signature;   // 64 bytes, empty when the text carries none
};

// Reads a whole update text. Nothing (and `error` set) when a download list cannot be
// understood: a file without its folder or hash line, a bad hash or signature line, no files.
std::optional<Update> Parse(std::string_view text, std::string& error);

// Hex digits to bytes; nothing for an odd length or a character that is not a hex digit.
std::optional<std::string> FromHex(std::string_view hex);

}  // namespace UpdateText
