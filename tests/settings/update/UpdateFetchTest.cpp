/*
 * Exercises the update downloader against a local HTTPS test server. Each test starts a server and
 * places bodies with Put. It marks paths with Shape so the server redirects, omits the length,
 * sends huge or endless bodies, or stalls. It then checks the status that FetchText or FetchFile
 * returns. FetchText must leave its output empty on any failure, and FetchFile must leave no file
 * behind when it does not succeed.
 */
#include "settings/UpdateFetch.h"
#include "UpdateServer.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using UpdateFetch::Status;

namespace {

// The bound defaults to 64 KiB, the test authority file makes the test server's certificate
// verify, and the 2-second stall limit keeps the stall cases short.
UpdateFetch::Options options(int64_t maxBytes = 64 * 1024)
{
    UpdateFetch::Options o;
    o.userAgent = "Zandoval/2.0";
    o.caFile = ztest::TestCaFile();
    o.connectSeconds = 5;
    o.stallSeconds = 2;
    o.maxBytes = maxBytes;
    return o;
}

TEST(UpdateFetch, OnlyVerifiedHttpsAndBoundedBodiesAreTaken)
{
    ztest::HttpsServer server;
    ASSERT_TRUE(server.Running());
    const std::string big(5000, 'x');  // longer than one block of 1024 bytes
    server.Put("/up.txt", big);
    // One byte past the default 64 KiB bound, so the size limit is hit right at its edge.
    server.Put("/over.txt", std::string(64 * 1024 + 1, 'y'));
    server.Put("/nolength.txt", "2.0\n");
    server.Shape("/nolength.txt", "nolength");
    server.Shape("/moved.txt", "302", server.Url("/up.txt"));
    server.Shape("/plain.txt", "302", "http://" + server.Host() + "/up.txt");
    // Builds a chain from /loop0 to /loop6 in which each path redirects to the next: starting at
    // /loop1 takes five redirects (1 to 6), starting at /loop0 takes six.
    for (int i = 0; i < 6; ++i)
        server.Shape("/loop" + std::to_string(i), "302", server.Url("/loop" + std::to_string(i + 1)));
    server.Put("/loop6", "end");
    server.Shape("/huge.txt", "huge");
    server.Shape("/endless.txt", "endless");
    server.Shape("/stall.txt", "stall");

    const struct {
        std::string url;
        Status status;
        const char* what;
    } cases[] = {
        {server.Url("/up.txt"), Status::Ok, "a text over 1024 bytes is read whole"},
        {server.Url("/moved.txt"), Status::Ok, "a redirect to HTTPS is followed"},
        {server.Url("/plain.txt"), Status::Failed, "a redirect to HTTP is refused"},
        {server.Url("/loop1"), Status::Ok, "five redirects are followed"},
        {server.Url("/loop0"), Status::Failed, "a sixth is not"},
        {server.Url("/missing.txt"), Status::Failed, "404"},
        {"http://" + server.Host() + "/up.txt", Status::Failed, "plain HTTP"},
        {server.Url("/over.txt"), Status::TooLarge, "a text over 64 KiB"},
        {server.Url("/huge.txt"), Status::TooLarge, "a huge body is cut before it is read"},
        {server.Url("/endless.txt"), Status::NoLength, "an endless body without a length"},
        {server.Url("/nolength.txt"), Status::NoLength, "no Content-Length"},
        {server.Url("/stall.txt"), Status::Failed, "a stalled server times out"},
    };
    for (const auto& c : cases) {
        std::string body;
        const auto r = UpdateFetch::FetchText(c.url, options(), body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.error;
        // A failed fetch must leave body empty, not partly filled.
        if (c.status == Status::Ok)
            EXPECT_FALSE(body.empty()) << c.what;
        else
            EXPECT_TRUE(body.empty()) << c.what;
    }
    std::string body;
    // The body must match byte for byte, so everything past the first 1024 bytes must arrive in
    // order too.
    ASSERT_EQ(UpdateFetch::FetchText(server.Url("/up.txt"), options(), body).status, Status::Ok);
    EXPECT_EQ(body, big);
}

TEST(UpdateFetch, AServerWithAnUntrustedCertificateIsRefused)
{
    // false serves the stranger certificate and key instead of the server's, and these must fail
    // verification against the test authority.
    ztest::HttpsServer stranger(false);
    ASSERT_TRUE(stranger.Running());
    stranger.Put("/up.txt", "3.0\n");
    std::string body;
    const auto r = UpdateFetch::FetchText(stranger.Url("/up.txt"), options(), body);
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_TRUE(body.empty());
    // Without the test authority even the trusted test server is a stranger.
    ztest::HttpsServer server;
    server.Put("/up.txt", "3.0\n");
    auto system = options();
    system.caFile.clear();
    EXPECT_EQ(UpdateFetch::FetchText(server.Url("/up.txt"), system, body).status, Status::Failed);
}

TEST(UpdateFetch, FilesHoldExactlyTheirLengthOrAreRemoved)
{
    ztest::HttpsServer server;
    ASSERT_TRUE(server.Running());
    const std::string bytes(300000, 'z');
    server.Put("/f.bin", bytes);
    server.Shape("/stall.bin", "stall");
    QTemporaryDir tmp;
    const std::string path = tmp.path().toStdString() + "/f.bin";

    int64_t seen = 0;
    int calls = 0;
    // The progress callback must report the full length on every call and a received count that
    // never goes down; returning true lets the download go on.
    const auto r = UpdateFetch::FetchFile(server.Url("/f.bin"), options(1 << 20), path,
                                          [&](int64_t received, int64_t length) {
                                              EXPECT_EQ(length, 300000);
                                              EXPECT_GE(received, seen);
                                              seen = received;
                                              ++calls;
                                              return true;
                                          });
    ASSERT_EQ(r.status, Status::Ok) << r.error;
    EXPECT_EQ(ztest::readFile(path), bytes);
    EXPECT_EQ(seen, 300000);
    // More than one call shows that progress is reported during the transfer, not only once at the
    // end.
    EXPECT_GT(calls, 1);

    // Too large for the bound, cancelled half-way, stalled: no file is left behind.
    EXPECT_EQ(UpdateFetch::FetchFile(server.Url("/f.bin"), options(1000), path, {}).status, Status::TooLarge);
    EXPECT_FALSE(fs::exists(path));
    // Returning false once 1000 bytes have arrived cancels the download part-way.
    EXPECT_EQ(UpdateFetch::FetchFile(server.Url("/f.bin"), options(1 << 20), path,
                                     [](int64_t received, int64_t) { return received < 1000; })
                  .status,
              Status::Cancelled);
    EXPECT_FALSE(fs::exists(path));
    // With the flag already set, a stalled fetch reports Cancelled, whereas the same request
    // without the flag runs into the stall limit and reports Failed.
    std::atomic<bool> cancel{true};
    EXPECT_EQ(UpdateFetch::FetchFile(server.Url("/stall.bin"), options(1 << 20), path, {}, &cancel).status,
              Status::Cancelled);
    EXPECT_EQ(UpdateFetch::FetchFile(server.Url("/stall.bin"), options(1 << 20), path, {}).status, Status::Failed);
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
