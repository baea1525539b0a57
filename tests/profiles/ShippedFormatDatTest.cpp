// The format.dat that ships in the program folder: it loads cleanly, every profile is usable
// as it stands, and every encoder it names reaches a real FFmpeg encoder through the job builder.
#include "convert/JobBuilder.h"
#include "profiles/FormatDat.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileIcons.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProfileText.h"
#include "support/Fixtures.h"
#include "tasks/TaskRecord.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

// Reads the shipped format.dat once for the whole suite and keeps the sorted records in formats,
// which every test reads; each parse problem counts as a failure of its own.
struct Shipped : ::testing::Test {
    static std::vector<TFormat> formats;
    static void SetUpTestSuite()
    {
        const auto lines = FormatDat::ReadLines(ztest::programDir() + "/format.dat");
        ASSERT_TRUE(lines) << "the build puts format.dat into the program folder";
        auto parsed = FormatDat::Parse(*lines);
        for (const auto& p : parsed.problems)
            ADD_FAILURE() << p;
        // Categories are renumbered before the tests check them for exactly 1, 2 and 3.
        FormatDat::SortAndRenumberCategories(parsed.formats);
        formats = std::move(parsed.formats);
    }
};
std::vector<TFormat> Shipped::formats;

TEST_F(Shipped, ThreeCategoriesInOrderNoneEmpty)
{
    ASSERT_FALSE(formats.empty());
    // Counts profiles per category: there must be exactly three keys, 1 to 3, each with at least
    // one profile.
    std::map<int, int> perCategory;
    for (const auto& f : formats)
        ++perCategory[f.categoryid];
    EXPECT_EQ(perCategory.size(), 3u);
    for (int c : {1, 2, 3})
        EXPECT_GT(perCategory[c], 0) << "category " << c;
    // insert returns false for an Id seen before, which flags the duplicate.
    std::set<int> ids;
    for (const auto& f : formats)
        EXPECT_TRUE(ids.insert(f.Id).second) << "Id " << f.Id << " twice";
}

TEST_F(Shipped, NamesIconsAndExtensionsAreWellFormed)
{
    // A dot followed by one or more letters or digits and nothing else: ".mp4" matches, while
    // "mp4" and ".tar.gz" do not.
    const std::regex extension(R"(\.[A-Za-z0-9]+)");
    std::set<std::string> names;
    for (const auto& f : formats) {
        EXPECT_TRUE(ProfileIcons::IsIconName(f.IconName)) << f.Name << ": " << f.IconName;
        EXPECT_TRUE(std::regex_match(f.Extension, extension)) << f.Name << ": " << f.Extension;
        EXPECT_TRUE(names.insert(f.Name).second) << f.Name << " twice";
        EXPECT_EQ(f.Name.find('&'), std::string::npos) << f.Name;
        EXPECT_FALSE(f.Description.empty()) << f.Name;
        // The job builder sends any profile whose name holds these to the PSP container.
        if (f.Name.find("PSP") != std::string::npos || f.Name.find("PS3") != std::string::npos) {
            EXPECT_TRUE(f.IconName == "ICONPSP" || f.IconName == "ICONPS3") << f.Name;
        }
    }
}

// Applying a profile selects its own values in every list: the lists and the values agree.
TEST_F(Shipped, EveryProfileShowsItsOwnValuesInItsLists)
{
    // FillOutputCombos gets the whole table, and each profile is applied under its own index i.
    std::vector<TFormat> table = formats;
    for (size_t i = 0; i < table.size(); ++i) {
        const TFormat& f = formats[i];
        TTree t;
        t.HasVideo = true;
        t.Volume = -1;
        t.Duration = 60000000;
        ASSERT_TRUE(OutputSettings::ApplyProfileToTask(t, static_cast<int32_t>(i), f));
        const auto l = OutputSettings::FillOutputCombos(t, table);
        // A non-zero Width marks a video profile; Width 0 is audio-only and must have no height,
        // no bitrate, no size list and no video encoder list.
        if (f.Width != 0) {
            EXPECT_GT(f.Width, 0) << f.Name;
            EXPECT_GT(f.Height, 0) << f.Name;
            // Both sides must be even: 320*240 gives 0 + 0, while 321*240 would give 1.
            EXPECT_EQ(f.Width % 2 + f.Height % 2, 0) << f.Name << ": odd frame size";
            EXPECT_GT(f.Video_Bitrate, 0) << f.Name;
            EXPECT_GT(f.Frame_Rate, 0) << f.Name;
            // The size list shows the profile's own size as its text, and each video list has an
            // entry selected.
            EXPECT_EQ(l.Video_size.text(), OutputSettings::SizeText(f.Width, f.Height)) << f.Name;
            EXPECT_GE(l.video_quality.selected, 0) << f.Name;
            EXPECT_GE(l.Video_FrameRate.selected, 0) << f.Name;
            EXPECT_GE(l.Video_Encoder.selected, 0) << f.Name;
            // Every size offered must be W*H with even numbers, except "Keep Original".
            for (const auto& size : l.Video_size.items) {
                if (size == "Keep Original")
                    continue;
                const auto star = size.find('*');
                ASSERT_NE(star, std::string::npos) << f.Name << ": " << size;
                const auto w = ProfileText::ParseInt32(size.substr(0, star));
                const auto h = ProfileText::ParseInt32(size.substr(star + 1));
                ASSERT_TRUE(w && h) << f.Name << ": " << size;
                EXPECT_EQ(*w % 2 + *h % 2, 0) << f.Name << ": " << size;
            }
        } else {
            EXPECT_EQ(f.Height, 0) << f.Name;
            EXPECT_EQ(f.Video_Bitrate, 0) << f.Name;
            EXPECT_TRUE(f.SizeList.empty() && f.VideoEnclist.empty()) << f.Name;
        }
        // The audio lists must have a selection for every profile, video or not.
        EXPECT_GE(l.audio_quality.selected, 0) << f.Name;
        EXPECT_GE(l.Audio_SampleRate.selected, 0) << f.Name;
        EXPECT_GE(l.Channels.selected, 0) << f.Name;
        EXPECT_GE(l.Audio_Encoder.selected, 0) << f.Name;
        // FLV and SWF profiles may offer only 11025, 22050 or 44100 Hz.
        if (f.Extension == ".flv" || f.Extension == ".swf") {
            for (const auto& rate : l.Audio_SampleRate.items) {
                EXPECT_TRUE(rate == "11025 Hz" || rate == "22050 Hz" || rate == "44100 Hz")
                    << f.Name << ": " << rate;
            }
        }
    }
}

// The media layer serves the names FFmpeg no longer has with their successors.
std::string servedBy(const std::string& encoder)
{
    // Any other name is looked up unchanged.
    return encoder == "libfaac" ? "aac" : encoder;
}

// Every encoder a profile offers goes through the job builder and names an encoder the FFmpeg
// libraries have, in a container FFmpeg can write.
TEST_F(Shipped, EveryEncoderReachesARealEncoder)
{
    // Builds output options for every pair of a profile's video and audio encoders, and checks
    // each codec and container against the linked FFmpeg.
    QTemporaryDir out;
    TJobSettings settings;
    settings.OutputFolder = out.path().toStdString();
    // Gathered across all profiles, for the coverage checks after the loop.
    std::set<std::string> extensions, codes;
    for (size_t i = 0; i < formats.size(); ++i) {
        const TFormat& f = formats[i];
        extensions.insert(f.Extension);
        codes.insert(f.FormatCode);
        // An empty encoder list stands for the single entry "Default".
        auto videoEncoders = ProfileText::SplitList(f.VideoEnclist.empty() ? "Default" : f.VideoEnclist);
        auto audioEncoders = ProfileText::SplitList(f.AudioEnclist.empty() ? "Default" : f.AudioEnclist);
        // An audio-only profile gets one empty video encoder, so the loops run once per audio
        // encoder.
        if (f.Width == 0)
            videoEncoders = {""};
        for (const auto& venc : videoEncoders) {
            for (const auto& aenc : audioEncoders) {
                TTree t;
                t.FilePath = t.OutputName = "/media/clip.avi";
                t.HasVideo = true;
                t.HasAudio = true;
                t.SourceWidth = 640;
                t.SourceHeight = 480;
                t.Volume = -1;
                ASSERT_TRUE(OutputSettings::ApplyProfileToTask(t, static_cast<int32_t>(i), f));
                t.VideoEncoder = venc;
                t.AudioEncoder = aenc;
                TOutputOptions o;
                ASSERT_TRUE(BuildOutputOptions(t, settings, TJobFlags{}, o)) << f.Name;
                const std::string what = f.Name + " with " + venc + "/" + aenc;
                // A video codec is looked up only when it is named and not disabled.
                if (!o.VideoCodec.empty() && !o.DisableVideo) {
                    // The codec must exist and also be of the right media type.
                    const AVCodec* c = avcodec_find_encoder_by_name(servedBy(o.VideoCodec).c_str());
                    EXPECT_TRUE(c && c->type == AVMEDIA_TYPE_VIDEO) << what << ": " << o.VideoCodec;
                }
                if (!o.AudioCodec.empty()) {
                    const AVCodec* c = avcodec_find_encoder_by_name(servedBy(o.AudioCodec).c_str());
                    EXPECT_TRUE(c && c->type == AVMEDIA_TYPE_AUDIO) << what << ": " << o.AudioCodec;
                }
                // With no FileFormat, FFmpeg picks the muxer from the extension of the output file
                // name.
                const AVOutputFormat* muxer = av_guess_format(
                    o.FileFormat.empty() ? nullptr : o.FileFormat.c_str(), o.FileName.c_str(), nullptr);
                EXPECT_NE(muxer, nullptr) << what << ": " << o.FileName;
            }
        }
    }
    // Every container rule of the job builder has a profile that takes it.
    for (const char* ext : {".avi", ".mp4", ".mkv", ".mov", ".flv", ".swf", ".wmv", ".asf", ".mpg",
                            ".vob", ".3gp", ".3g2", ".rm10", ".rm20", ".ogg", ".wma", ".mp3",
                            ".aac", ".m4a", ".ac3", ".flac", ".wav", ".mka", ".aiff"})
        EXPECT_TRUE(extensions.count(ext)) << ext;
    // The codes are four characters long, so "PS3 " ends in a blank.
    for (const char* code : {"mpg1", "MPG2", "PS3 "})
        EXPECT_TRUE(codes.count(code)) << '"' << code << '"';
}

// The PS3 profile without a video encoder takes the PSP container by its format code alone.
TEST_F(Shipped, FormatCodeAloneChoosesThePspContainer)
{
    int found = 0;
    for (size_t i = 0; i < formats.size(); ++i) {
        const TFormat& f = formats[i];
        // Keeps only profiles with format code "PS3 ", no video encoder and no "PS3" in the name,
        // so the name rule cannot be what picks the container.
        if (f.FormatCode != "PS3 " || !f.VideoEncoder.empty() || f.Name.find("PS3") != std::string::npos)
            continue;
        ++found;
        TTree t;
        t.FilePath = t.OutputName = "/media/clip.avi";
        t.HasVideo = true;
        t.SourceWidth = 640;
        t.SourceHeight = 480;
        t.Volume = -1;
        ASSERT_TRUE(OutputSettings::ApplyProfileToTask(t, static_cast<int32_t>(i), f));
        TOutputOptions o;
        ASSERT_TRUE(BuildOutputOptions(t, TJobSettings{"/tmp/", "/tmp/", true, {}}, TJobFlags{}, o));
        // The format code alone must lead to the psp container, with mpeg4 chosen as its video
        // codec.
        EXPECT_EQ(o.FileFormat, "psp") << f.Name;
        EXPECT_EQ(o.VideoCodec, "mpeg4") << f.Name;
    }
    // Fails if the filter matched nothing, which would otherwise let the loop pass without
    // checking anything.
    EXPECT_GT(found, 0);
}

TEST_F(Shipped, TheStoreLoadsItFromTheProgramFolder)
{
    QTemporaryDir settings;
    // Loads through ProfileStore, with User.ini and Setup.ini in an empty folder.
    ProfileStore s({ztest::programDir() + "/format.dat", settings.filePath("User.ini").toStdString(),
                    settings.filePath("Setup.ini").toStdString()});
    ASSERT_TRUE(s.LoadProfiles());
    EXPECT_TRUE(s.LoadProblems.empty());
    // Every profile loaded is a built-in: BuiltInHigh + 1 equals the suite's count, since no
    // User.ini adds to it.
    EXPECT_EQ(s.BuiltInHigh + 1, static_cast<int32_t>(formats.size()));
    // With no Setup.ini the store starts on profile 0, which must be a video profile in category
    // 1.
    EXPECT_EQ(s.CurrentProfile, 0);
    EXPECT_EQ(s.Formats[0].categoryid, 1);
    EXPECT_GT(s.Formats[0].Width, 0);
}

}  // namespace
