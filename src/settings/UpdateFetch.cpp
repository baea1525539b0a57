/*
 * Runs one blocking libcurl transfer over HTTPS and requires the body to match its declared
 * Content-Length. FetchText and FetchFile each fill a Transfer with the destination, the cancel
 * flag and the progress callback, then call perform. perform sets up the handle and hands that
 * same Transfer to the callbacks onData and onTick. A callback ends the transfer by returning a
 * value libcurl treats as an abort, and records its cause in stop and why. perform checks stop
 * before libcurl's result code, so that cause is reported instead of a generic write or abort
 * error.
 */
#include "settings/UpdateFetch.h"

#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace UpdateFetch {

namespace {

// Shared by perform and both callbacks for one transfer. When body is set, onData appends to it;
// otherwise onData writes to file.
struct Transfer {
    CURL* curl = nullptr;
    const Options* options = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    const Progress* progress = nullptr;
    std::string* body = nullptr;
    FILE* file = nullptr;
    int64_t length = -1;
    int64_t received = 0;
    bool started = false;
    int64_t lastSeen = -1;  // bytes at the last sign of life
    std::chrono::steady_clock::time_point lastLife = std::chrono::steady_clock::now();
    Status stop = Status::Ok;  // why a callback ended the transfer
    std::string why;
};

// The response's length, known once its headers are in (for the last redirect target).
bool checkLength(Transfer& t)
{
    if (t.started)
        return true;
    t.started = true;
    curl_off_t length = -1;
    // This first runs when body bytes arrive, so the final response's headers are in. libcurl
    // gives -1 when there is no usable Content-Length.
    curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t.length = length;
    if (length < 0) {
        t.stop = Status::NoLength;
        t.why = "the response carries no Content-Length";
        return false;
    }
    if (length > t.options->maxBytes) {
        t.stop = Status::TooLarge;
        t.why = "the response is larger than allowed";
        return false;
    }
    return true;
}

size_t onData(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Returning anything other than n makes libcurl stop with a write error, and the cause stays
    // in t.stop.
    if (!checkLength(t))
        return 0;
    // A body longer than announced is cut off. With a length of 1000 and 900 bytes received, a
    // 200-byte chunk makes 1100 and ends the transfer.
    if (t.received + static_cast<int64_t>(n) > t.length) {
        t.stop = Status::TooLarge;
        t.why = "the body is longer than its Content-Length";
        return 0;
    }
    if (t.body)
        t.body->append(data, n);
    else if (std::fwrite(data, 1, n, t.file) != n) {
        t.stop = Status::Failed;
        t.why = "the file cannot be written";
        return 0;
    }
    t.received += static_cast<int64_t>(n);
    // An empty std::function is skipped; FetchText passes no progress at all.
    if (t.progress && *t.progress && !(*t.progress)(t.received, t.length)) {
        t.stop = Status::Cancelled;
        t.why = "cancelled";
        return 0;
    }
    return n;
}

// Also called about once a second while nothing arrives, so a cancel is seen on a stalled
// server too, and a server that sends nothing for stallSeconds ends the transfer (libcurl's
// own low-speed check averages over several seconds and reacts later).
int onTick(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    auto& t = *static_cast<Transfer*>(user);
    if (t.cancel && t.cancel->load()) {
        t.stop = Status::Cancelled;
        t.why = "cancelled";
        return 1;
    }
    const auto now = std::chrono::steady_clock::now();
    const int64_t life = received + sent;
    // lastSeen starts at -1, so the first tick always records life. After that, the stall clock
    // restarts whenever the byte total moves.
    if (life != t.lastSeen) {
        t.lastSeen = life;
        t.lastLife = now;
    } else if (now - t.lastLife > std::chrono::seconds(t.options->stallSeconds)) {
        t.stop = Status::Failed;
        t.why = "the server stopped sending";
        return 1;
    }
    return 0;
}

Result perform(const std::string& url, const Options& options, Transfer& t)
{
    static std::once_flag once;
    // curl_global_init is not thread-safe, so it runs only once per process, however many threads
    // fetch.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    Result r;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        r.error = "libcurl cannot start";
        return r;
    }
    t.curl = curl.get();
    t.options = &options;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, options.userAgent.c_str());
    // This stops libcurl from using signals for time-outs, since fetches run on worker threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // HTTP codes of 400 and above fail inside curl_easy_perform. The later check for 200 also
    // refuses other codes, such as 204.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.stallSeconds);
    // This lets libcurl refuse an announced size over maxBytes before any body arrives. The
    // resulting CURLE_FILESIZE_EXCEEDED is mapped to TooLarge below.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    // The length is what the server says it sends: no transparent decompression.
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, nullptr);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onTick);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(c);
    r.length = t.length;
    if (t.stop != Status::Ok) {
        r.status = t.stop;
        r.error = t.why;
        return r;
    }
    if (code == CURLE_FILESIZE_EXCEEDED) {
        r.status = Status::TooLarge;
        r.error = "the response is larger than allowed";
        return r;
    }
    if (code != CURLE_OK) {
        r.error = errorText[0] ? errorText : curl_easy_strerror(code);
        return r;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        r.error = "the server answered " + std::to_string(status);
        return r;
    }
    if (!checkLength(t)) {  // an empty body never reached the data callback
        r.status = t.stop;
        r.error = t.why;
        return r;
    }
    r.length = t.length;
    // A connection that closes early leaves received below length. The status then stays Failed,
    // the Result default.
    if (t.received != t.length) {
        r.error = "the body is shorter than its Content-Length";
        return r;
    }
    r.status = Status::Ok;
    return r;
}

}  // namespace

Result FetchText(const std::string& url, const Options& options, std::string& body, const std::atomic<bool>* cancel)
{
    // body is cleared on entry and again on failure, so a partial body never reaches the caller.
    body.clear();
    Transfer t;
    t.body = &body;
    t.cancel = cancel;
    Result r = perform(url, options, t);
    if (r.status != Status::Ok)
        body.clear();
    return r;
}

Result FetchFile(const std::string& url, const Options& options, const std::string& path, const Progress& progress,
                 const std::atomic<bool>* cancel)
{
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        Result r;
        r.error = "cannot create " + path;
        return r;
    }
    Transfer t;
    t.file = file.get();
    t.progress = &progress;
    t.cancel = cancel;
    Result r = perform(url, options, t);
    // A transfer counts as successful only after it is flushed and synced to disk.
    if (r.status == Status::Ok && (std::fflush(file.get()) != 0 || ::fsync(fileno(file.get())) != 0)) {
        r.status = Status::Failed;
        r.error = "cannot write " + path;
    }
    // The file is closed before removal. Any non-Ok status, including a cancel, removes it.
    file.reset();
    if (r.status != Status::Ok)
        std::remove(path.c_str());
    return r;
}

}  // namespace UpdateFetch
