/*
 * Checks MediaLoader through the three components that share it. One engine loaded from the
 * build's LibAV folder serves TFFmpegVCL, TFFPlayer and TAVProbe, and later loads keep that
 * engine. Folders without a working engine are refused with a reason that names what went wrong.
 * CompareVersions names the library whose version differs.
 */
#include "MediaFixtures.h"

#include "media/AVProbe.h"
#include "media/FFPlayer.h"
#include "media/FFmpegVCL.h"
#include "media/MediaLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

TEST(MediaLoader, LoadsTheBuiltEngineOnceForAllThreeComponents)
{
    // A failed attempt first (only visible when this test runs in a fresh process): a reason,
    // nothing loaded, and a later good folder still loads.
    if (!MediaLoader::LibrariesLoaded()) {
        // A failed load must leave every component unloaded, which TFFPlayer's own check confirms
        // across components.
        EXPECT_FALSE(TFFmpegVCL::LoadLibraries("/nonexistent/LibAV"));
        EXPECT_FALSE(TFFPlayer::LibrariesLoaded());
        EXPECT_NE(MediaLoader::LastError().find("/nonexistent/LibAV"), std::string::npos);
        TAVProbe probe;
        EXPECT_FALSE(probe.OpenMedia("/nonexistent.mp4"));
        EXPECT_EQ(probe.LastError(), "The media libraries are not loaded.");
    }
    // The streamed LastError shows the loader's reason if the build's engine cannot be loaded.
    ASSERT_TRUE(TFFmpegVCL::LoadLibraries(mtest::engineFolder())) << MediaLoader::LastError();
    EXPECT_TRUE(TFFmpegVCL::LibrariesLoaded());
    EXPECT_TRUE(TFFPlayer::LibrariesLoaded());
    EXPECT_TRUE(TAVProbe::LibrariesLoaded());
    zengine::IEngine* engine = MediaLoader::Engine();
    ASSERT_NE(engine, nullptr);
    // Loading again, even from elsewhere, keeps the one engine.
    EXPECT_TRUE(TAVProbe::LoadLibraries("/nonexistent/LibAV"));
    EXPECT_TRUE(TFFPlayer::LoadLibraries(mtest::engineFolder() + "/"));
    EXPECT_EQ(MediaLoader::Engine(), engine);
    EXPECT_TRUE(MediaLoader::LastError().empty());
    // Both the versions the engine was built for and those it runs with must equal what the loader
    // expects.
    EXPECT_EQ(engine->BuiltFor(), MediaLoader::ExpectedVersions());
    EXPECT_EQ(engine->Running(), MediaLoader::ExpectedVersions());
    EXPECT_FALSE(engine->SdlVersion().empty());
}

TEST(MediaLoader, RefusesFoldersWithoutAWorkingEngine)
{
    mtest::TempDir dir;
    std::string error;
    struct Case {
        const char* what;
        std::function<void(const std::string& folder)> prepare;
        std::string expected;
    };
    // The engine's real file name is taken from the build folder, so the junk and wrong-library
    // cases sit exactly where the loader looks. The fixed name is used only if no file there
    // matches.
    const std::string engineFile = [] {
        for (const auto& e : fs::directory_iterator(mtest::engineFolder()))
            if (e.path().filename().string().find("zandoval_engine") != std::string::npos)
                return e.path().filename().string();
        return std::string("libzandoval_engine.so");
    }();
    const std::vector<Case> cases = {
        {"missing folder", [](const std::string&) {}, "does not exist"},
        {"empty folder", [](const std::string& f) { fs::create_directories(f); }, "is missing"},
        {"junk under the engine's name",
         [&](const std::string& f) {
             fs::create_directories(f);
             ztest::writeFile(f + "/" + engineFile, "this is not a library");
         },
         "cannot be loaded"},
        {"another library under the engine's name",
         [&](const std::string& f) {
             fs::create_directories(f);
             // A genuine shared library that opens but is not the engine, so the loader gets past
             // loading and must reject it on what it contains.
             fs::copy_file("/lib/x86_64-linux-gnu/libz.so.1", f + "/" + engineFile);
         },
         "is not a media engine"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own subfolder, and the missing-folder case never creates it.
        const std::string folder = dir.file("case" + std::to_string(n++));
        c.prepare(folder);
        // Cleared so the check below sees only this call's message.
        error.clear();
        EXPECT_EQ(MediaLoader::TryOpen(folder, error), nullptr) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
}

TEST(MediaLoader, NamesTheLibraryWhoseMajorVersionDiffers)
{
    const zengine::LibraryVersions expected = MediaLoader::ExpectedVersions();
    // Equal versions give an empty string, whatever the prefix.
    EXPECT_EQ(MediaLoader::CompareVersions(expected, expected, "x"), "");
    zengine::LibraryVersions found = expected;
    found.avcodec += 1;
    // Trace: with expected.avcodec at N, a found version of N+1 gives the prefix followed by
    // "libavcodec version N+1, but version N is required."
    EXPECT_EQ(MediaLoader::CompareVersions(found, expected, "The media engine runs with"),
              "The media engine runs with libavcodec version " + std::to_string(expected.avcodec + 1) +
                  ", but version " + std::to_string(expected.avcodec) + " is required.");
    found = expected;
    found.swresample = 0;
    // A lower version is reported too, and only the library's name is checked.
    EXPECT_NE(MediaLoader::CompareVersions(found, expected, "x").find("libswresample"), std::string::npos);
}

}  // namespace
