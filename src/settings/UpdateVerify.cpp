/*
 * Provides the checks an update download goes through, using OpenSSL's EVP interface. PublicKey
 * picks the Ed25519 key, either one set through setPublicKeyForTesting or the decoded publisher
 * key. Ed25519Valid checks a signature, such as Update::signature over Update::signedPart, and
 * FileSha256 gives a 32-byte digest in the same raw form as File::sha256. g_lock guards only the
 * test key.
 */
#include "settings/UpdateVerify.h"

#include "settings/UpdateText.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <openssl/evp.h>

namespace UpdateVerify {

namespace {

std::mutex g_lock;
std::string g_testKey;

}  // namespace

std::string PublicKey()
{
    {
        // The lock covers only the read of g_testKey; decoding the built-in hex needs no shared
        // state.
        std::lock_guard lock(g_lock);
        if (!g_testKey.empty())
            return g_testKey;
    }
    return UpdateText::FromHex(kPublisherKeyHex).value_or(std::string());
}

void setPublicKeyForTesting(const std::string& rawKey)
{
    std::lock_guard lock(g_lock);
    g_testKey = rawKey;
}

bool Ed25519Valid(const std::string& publicKey, std::string_view message, const std::string& signature)
{
    // Wrong lengths are refused before OpenSSL is asked to build a key.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.data()), publicKey.size()),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so the digest argument is null and the one-shot
    // EVP_DigestVerify is used instead of update calls.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

std::string FileSha256(const std::string& path)
{
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return {};
    char buffer[64 * 1024];
    size_t n = 0;
    // fread returns 0 both at end of file and on error, so ferror afterwards tells a read failure
    // from a complete file.
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0)
        if (EVP_DigestUpdate(ctx.get(), buffer, n) != 1)
            return {};
    if (std::ferror(f.get()))
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1)
        return {};
    return std::string(reinterpret_cast<const char*>(digest), size);
}

}  // namespace UpdateVerify
