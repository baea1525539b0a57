#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <string>

namespace ztest {

// A local HTTPS server (tools/https_server.py) on 127.0.0.1 serving the files of a scratch
// folder, with a certificate signed by the test authority (or, `trusted` false, by nobody the
// check trusts). Files can be shaped by a file beside them (see the script): ".302", ".huge",
// ".endless", ".stall", ".nolength".
class HttpsServer {
public:
    explicit HttpsServer(bool trusted = true);
    ~HttpsServer();

    bool Running() const { return port_ > 0; }
    std::string Host() const;                        // "127.0.0.1:PORT"
    std::string Url(const std::string& path) const;  // "https://127.0.0.1:PORT" + path
    void Put(const std::string& path, const std::string& bytes) const;
    void Shape(const std::string& path, const std::string& how, const std::string& text = "") const;
    void Unshape(const std::string& path, const std::string& how) const;
    // "PATH USER-AGENT" for every request so far, one a line.
    std::string Requests() const;

private:
    QTemporaryDir root_;
    QProcess process_;
    int port_ = 0;
};

// The test authority's certificate, to hand to the check.
std::string TestCaFile();

// The public half of the test signing key (32 bytes).
std::string TestPublicKey();
// `text` with the line "<signature>..." of the test key appended.
std::string Signed(const std::string& text);
// The SHA-256 of `bytes` in hex.
std::string Sha256Hex(const std::string& bytes);

}  // namespace ztest
