#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// HTTPS transfers of the update check, with libcurl. Blocking: run them off the user-interface
// thread. Only HTTPS is spoken, also after a redirect (at most 5); the server's certificate and
// host name are verified; a transfer that stalls or a body larger than allowed is cut off.
namespace UpdateFetch {

struct Options {
    std::string userAgent;     // the program's name and version
    std::string caFile;        // certificate authorities to trust; empty: the system's
    long connectSeconds = 15;  // connecting, including the TLS handshake
    long stallSeconds = 30;    // no byte for this long ends the transfer
    int64_t maxBytes = 0;      // the largest body taken
};

enum class Status {
    Ok,
    NoLength,  // the response has no usable Content-Length
    TooLarge,  // Content-Length or the body goes over maxBytes
    Failed,    // connection, certificate, redirect, HTTP status, time-out, short body, disk
    Cancelled,
};

struct Result {
    Status status = Status::Failed;
    std::string error;   // libcurl's or our reason, for the log
    int64_t length = -1; // the Content-Length
};

// Called with the bytes received so far and the Content-Length; return false to stop.
using Progress = std::function<bool(int64_t received, int64_t length)>;

// The whole body into `body`. The response must carry a Content-Length of at most maxBytes.
Result FetchText(const std::string& url, const Options& options, std::string& body,
                 const std::atomic<bool>* cancel = nullptr);

// The body into the file `path` (created or truncated), which then holds exactly
// Content-Length bytes; on any failure the file is removed.
Result FetchFile(const std::string& url, const Options& options, const std::string& path, const Progress& progress,
                 const std::atomic<bool>* cancel = nullptr);

}  // namespace UpdateFetch
