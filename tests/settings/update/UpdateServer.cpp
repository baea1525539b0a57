/*
 * Test helpers for the update tests: an HTTPS server script started as a child process over a
 * temporary folder, plus signing and hashing with OpenSSL. Put writes bodies into that folder, and
 * Shape and Unshape add and remove sidecar files named after a path and a mode. Requests reads the
 * request log from the same folder. TestPublicKey and Signed each load the same private key file
 * on every call, so signatures check against the returned public key.
 */
#include "UpdateServer.h"

#include "support/Fixtures.h"

#include <QDir>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace fs = std::filesystem;

namespace ztest {

namespace {

// Lower-case hex with the high nibble first: the byte 0xA3 becomes "a3", so the output is twice
// the input length.
std::string hex(const unsigned char* data, size_t size)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Returns a null pointer when the key file cannot be opened or parsed, so callers must check it
// before use.
std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> signingKey()
{
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(ZANDOVAL_TEST_PKI "/sign.pem", "r"), &std::fclose);
    EVP_PKEY* key = f ? PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr) : nullptr;
    return {key, &EVP_PKEY_free};
}

}  // namespace

HttpsServer::HttpsServer(bool trusted)
{
    const std::string pki = ZANDOVAL_TEST_PKI;
    const std::string name = trusted ? "server" : "stranger";
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The script gets the served folder, then the certificate and key files chosen by trusted.
    process_.start(ZANDOVAL_PYTHON3, {ZANDOVAL_HTTPS_SERVER, root_.path(), QString::fromStdString(pki + "/" + name + ".pem"),
                                      QString::fromStdString(pki + "/" + name + ".key")});
    if (!process_.waitForStarted(10000)) {
        ADD_FAILURE() << "the test HTTPS server does not start";
        return;
    }
    // Waits until a whole line is buffered or 10 seconds pass without new output; the first line
    // the script prints is its listening port.
    while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
    }
    // If no line arrived, toInt gives 0 and the check below records the failure.
    port_ = process_.readLine().trimmed().toInt();
    EXPECT_GT(port_, 0) << "the test HTTPS server gave no port";
}

HttpsServer::~HttpsServer()
{
    process_.kill();
    // Waits up to 5 seconds so the killed process has exited before the object is gone.
    process_.waitForFinished(5000);
}

std::string HttpsServer::Host() const { return "127.0.0.1:" + std::to_string(port_); }

std::string HttpsServer::Url(const std::string& path) const { return "https://" + Host() + path; }

void HttpsServer::Put(const std::string& path, const std::string& bytes) const
{
    // Leading slashes are dropped so the path joins under the served folder: "/a/b.txt" becomes
    // the root folder plus a/b.txt.
    const fs::path file = fs::path(root_.path().toStdString()) / path.substr(path.find_first_not_of('/'));
    fs::create_directories(file.parent_path());
    writeFile(file.string(), bytes);
}

void HttpsServer::Shape(const std::string& path, const std::string& how, const std::string& text) const
{
    // The sidecar is named path plus "." plus how; e.g. Shape("/moved.txt", "302", url) writes
    // moved.txt.302 holding the target URL.
    Put(path + "." + how, text);
}

void HttpsServer::Unshape(const std::string& path, const std::string& how) const
{
    fs::remove(fs::path(root_.path().toStdString()) / (path.substr(path.find_first_not_of('/')) + "." + how));
}

std::string HttpsServer::Requests() const
{
    return readFile(root_.path().toStdString() + "/requests.log");
}

std::string TestCaFile() { return ZANDOVAL_TEST_PKI "/ca.pem"; }

std::string TestPublicKey()
{
    auto key = signingKey();
    unsigned char raw[32];
    size_t size = sizeof raw;
    // Returns an empty string when the key is missing or when its type has no raw public key that
    // fits in 32 bytes.
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), raw, &size) != 1)
        return {};
    return std::string(reinterpret_cast<const char*>(raw), size);
}

std::string Signed(const std::string& text)
{
    auto key = signingKey();
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char sig[64];
    size_t size = sizeof sig;
    // No digest is passed, so the whole text is signed in one shot by EVP_DigestSign.
    if (!key || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), sig, &size, reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1) {
        ADD_FAILURE() << "cannot sign with the test key";
        // On failure the text comes back unsigned, and the recorded failure fails the calling
        // test.
        return text;
    }
    // The signed form is the text, the "<signature>" marker, the signature in hex, and a newline.
    return text + "<signature>" + hex(sig, size) + "\n";
}

std::string Sha256Hex(const std::string& bytes)
{
    // For SHA-256, size ends at 32, which gives 64 hex digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    return hex(digest, size);
}

}  // namespace ztest
