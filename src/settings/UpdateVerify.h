#pragma once

#include <string>
#include <string_view>

// Checks that what an update brings comes from the publisher, with OpenSSL's libcrypto.
namespace UpdateVerify {

// The publisher's Ed25519 public key (32 bytes, hex). Until the real key is put here every
// download list is refused: no all-zero or other weak key is ever trusted.
inline constexpr std::string_view kPublisherKeyHex = "";

// The key the check uses: the publisher's, or the one tests set (empty: back to the publisher's).
std::string PublicKey();
void setPublicKeyForTesting(const std::string& rawKey);

// True when `signature` (64 bytes) is a valid Ed25519 signature of `message` under `publicKey`
// (32 raw bytes).
bool Ed25519Valid(const std::string& publicKey, std::string_view message, const std::string& signature);

// The SHA-256 of a file's bytes (32 raw bytes), or empty when the file cannot be read.
std::string FileSha256(const std::string& path);

}  // namespace UpdateVerify
