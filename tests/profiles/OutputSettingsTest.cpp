/*
 * Tests the helpers that turn a chosen profile into a task's output settings and back again.
 * EstimateSize and the item-text functions format numbers for display, and ApplyProfileToTask
 * copies a TFormat into a TTree row. FillOutputCombos builds the option lists for a task with the
 * task's values selected, and SelectedTexts with ApplyOutputChange writes edited list texts back
 * into the task. Most tests follow that path in order: apply a profile, fill the lists, edit their
 * texts, apply the change and check the row. FillOutputCombos can write into the profile table, so
 * each fixture test starts from a fresh pair of profiles.
 */
#include "profiles/OutputSettings.h"

#include "tasks/TaskRecord.h"

#include <gtest/gtest.h>

using namespace OutputSettings;

namespace {

// Duration is in microseconds, so seconds are scaled by a million.
TTree task(int64_t seconds, int64_t videoBps, int64_t audioBps)
{
    TTree t;
    t.Duration = seconds * 1000000;
    t.Video_Bitrate = videoBps;
    t.Audio_Bitrate = audioBps;
    return t;
}

TEST(EstimateSize, SecondsTimesKilobytesPerSecondOverAThousand)
{
    struct Case {
        int64_t micros, video, audio;
        const char* want;
    };
    // The size rule: convert microseconds to seconds, divide each bit rate by 8000 to get
    // kilobytes per second, multiply, divide by 1000 and show two decimals in MB. For example, 60
    // s at 1000000 and 128000 bps gives 60 x (125 + 16) / 1000 = 8.46.
    const Case cases[] = {
        {60000000, 1000000, 128000, "8.46 MB"},        // 60 x (125 + 16) / 1000
        {180000000, 0, 128000, "2.88 MB"},             // 180 x 16 / 1000
        {5400000000, 2000000, 192000, "1479.60 MB"},   // 5400 x (250 + 24) / 1000
        {1000000, 1000000, 0, "0.13 MB"},              // 0.125: half rounds up
        {1500000, 0, 12200, "0.00 MB"},                // 1.5 x 1.525 / 1000
        {0, 1000000, 128000, "0.00 MB"},
        {60000000, -1, -1, "0.00 MB"},                 // a user profile's missing values
        {2500000, 768000, 96000, "0.27 MB"},           // 2.5 x (96 + 12) / 1000 = 0.27
    };
    for (const auto& c : cases) {
        // The duration is passed to EstimateSize on its own, so the row's Duration of 0 plays no
        // part here.
        TTree t = task(0, c.video, c.audio);
        EXPECT_EQ(EstimateSize(c.micros, t), c.want) << c.micros << " " << c.video << " " << c.audio;
    }
}

TEST(OutputSettings, ItemTexts)
{
    EXPECT_EQ(SizeText(320, 240), "320*240");
    EXPECT_EQ(VideoBitrateText(1500000), "1500 kbps");
    // Bit rate texts are cut rather than rounded, so 1500999 shows as 1500 kbps.
    EXPECT_EQ(VideoBitrateText(1500999), "1500 kbps");
    // An audio rate keeps one decimal when it is not a whole number of kbps.
    EXPECT_EQ(AudioBitrateText(12200), "12.2 kbps");
    EXPECT_EQ(AudioBitrateText(128000), "128 kbps");
    EXPECT_EQ(FrameRateText(29.97), "29.97 fps");
    EXPECT_EQ(FrameRateText(25), "25 fps");
    EXPECT_EQ(SampleRateText(44100), "44100 Hz");
    EXPECT_EQ(ChannelsText(1), "1 Channel Mono");
    EXPECT_EQ(ChannelsText(2), "2 Channels Stereo");
    EXPECT_EQ(ChannelsText(6), "6 Channels");
    // Only 1, 2 and 6 channels get words; 4 shows as the bare number.
    EXPECT_EQ(ChannelsText(4), "4");
}

// The size list starts with "Keep Original", encoder names are mixed case, and AudioEnclist is
// left empty, which the encoder-list test relies on.
TFormat videoProfile()
{
    TFormat f;
    f.Name = "MP4 Video";
    f.Extension = ".mp4";
    f.FormatCode = "MP4 ";
    f.SizeList = "Keep Original,320*240,640*480";
    f.FrameRateList = "23.976 fps,25 fps,29.97 fps";
    f.VideoBitrateList = "768 kbps,1500 kbps";
    f.AudioBitrateList = "12.2 kbps,128 kbps";
    f.SampleRateList = "22050 Hz,44100 Hz";
    f.ChannelsList = "1 Channel Mono,2 Channels Stereo,6 Channels";
    f.VideoEnclist = "x264,XviD";
    f.Width = 640;
    f.Height = 480;
    f.Video_Bitrate = 1500000;
    f.Frame_Rate = 29.97;
    f.Sample_Rate = 44100;
    f.Audio_Bitrate = 128000;
    f.Channels = 2;
    f.Interpolation = 1;
    f.ResizeStyle = 2;
    f.Zoom = 3;
    f.VideoEncoder = "x264";
    f.Norm = 2;
    f.Formate = 5;
    return f;
}

// Video lists, encoders and Video_Bitrate are left at TFormat's defaults.
TFormat audioProfile()
{
    TFormat f;
    f.Name = "MP3 Audio";
    f.Extension = ".mp3";
    f.AudioBitrateList = "128 kbps,192 kbps";
    f.SampleRateList = "44100 Hz";
    f.ChannelsList = "2 Channels Stereo";
    f.AudioEnclist = "mp3";
    f.Sample_Rate = 44100;
    f.Audio_Bitrate = 192000;
    f.Channels = 2;
    f.AudioEncoder = "mp3";
    return f;
}

// A row as it is after adding a file, before any profile: no profile index, placeholder texts,
// volume -1, and a 1280*720 source lasting 60 seconds; video decides whether the row has a video
// stream.
TTree fileRow(bool video)
{
    TTree t;
    t.ProfileIndex = -1;
    t.ProfileName = "---";
    t.EstimatedSize = "---";
    t.Volume = -1;
    t.HasAudio = true;
    t.HasVideo = video;
    t.SourceWidth = 1280;
    t.SourceHeight = 720;
    t.Duration = 60000000;
    return t;
}

TEST(ApplyProfileToTask, CopiesTheProfileButNotAspectOrVolume)
{
    TTree t = fileRow(true);
    t.AspectRatio = "16:9";
    t.Volume = 150;
    ASSERT_TRUE(ApplyProfileToTask(t, 3, videoProfile()));
    EXPECT_EQ(t.ProfileIndex, 3);
    EXPECT_EQ(t.ProfileName, "MP4 Video");
    EXPECT_EQ(t.Extension, ".mp4");
    EXPECT_EQ(t.FormatCode, "MP4 ");
    EXPECT_EQ(t.Width, 640);
    EXPECT_EQ(t.Height, 480);
    EXPECT_DOUBLE_EQ(t.Frame_Rate, 29.97);
    EXPECT_EQ(t.VideoEncoder, "x264");
    EXPECT_EQ(t.AudioEncoder, "");
    EXPECT_EQ(t.Interpolation, 1);
    EXPECT_EQ(t.ResizeStyle, 2);
    EXPECT_EQ(t.Zoom, 3);
    EXPECT_EQ(t.Norm, 2);
    EXPECT_EQ(t.Formate, 5);
    // Applying a profile marks the row Ready and sets EstimatedSize from the profile's rates and
    // the row's 60-second duration.
    EXPECT_EQ(t.State, TRowState::Ready);
    EXPECT_EQ(t.EstimatedSize, "12.21 MB");  // 60 x (187.5 + 16) / 1000 = 12.21
    // AspectRatio and Volume belong to the row and survive the apply.
    EXPECT_EQ(t.AspectRatio, "16:9");
    EXPECT_EQ(t.Volume, 150);
}

TEST(ApplyProfileToTask, AVideoProfileSkipsAnAudioOnlyRow)
{
    TTree audio = fileRow(false);
    const TTree before = audio;
    // A video profile is refused for a row without video, and the row's index and state stay as
    // they were.
    EXPECT_FALSE(ApplyProfileToTask(audio, 0, videoProfile()));
    EXPECT_EQ(audio.ProfileIndex, before.ProfileIndex);
    EXPECT_EQ(audio.State, before.State);
    EXPECT_TRUE(ApplyProfileToTask(audio, 1, audioProfile()));
    TTree video = fileRow(true);
    // An audio profile is accepted for both kinds of row, and the expected size counts only its
    // 192000 audio rate.
    EXPECT_TRUE(ApplyProfileToTask(video, 1, audioProfile()));
    EXPECT_EQ(video.EstimatedSize, "1.44 MB");  // 60 x 24 / 1000
}

// formats[0] is the video profile and formats[1] the audio one; applied() builds a row, applies
// formats[p] under index p and fails the test if the apply is refused.
struct Fixture : ::testing::Test {
    std::vector<TFormat> formats{videoProfile(), audioProfile()};
    TTree applied(int p, bool video = true)
    {
        TTree t = fileRow(video);
        EXPECT_TRUE(ApplyProfileToTask(t, p, formats[p]));
        return t;
    }
};

using FillOutputCombosTest = Fixture;

TEST_F(FillOutputCombosTest, SelectsTheTasksValues)
{
    // After the apply, the row's values are changed to ones the lists hold in other positions or
    // spellings, to see which item each list selects.
    TTree t = applied(0);
    t.Audio_Bitrate = 12200;
    t.Channels = 6;
    t.VideoEncoder = "xvid";  // the job builder stores encoders in lower case
    const Lists l = FillOutputCombos(t, formats);
    ASSERT_TRUE(l.hasProfile);
    EXPECT_EQ(l.Video_size.items, (std::vector<std::string>{"Keep Original", "320*240", "640*480"}));
    EXPECT_EQ(l.Video_size.text(), "640*480");
    EXPECT_EQ(l.video_quality.text(), "1500 kbps");
    EXPECT_EQ(l.Video_FrameRate.text(), "29.97 fps");
    // The lower-case "xvid" selects the list's "XviD", so encoder matching ignores case.
    EXPECT_EQ(l.Video_Encoder.text(), "XviD");
    EXPECT_EQ(l.audio_quality.text(), "12.2 kbps");
    EXPECT_EQ(l.Audio_SampleRate.text(), "44100 Hz");
    EXPECT_EQ(l.Channels.text(), "6 Channels");
    // The row never had an aspect ratio set, and its volume is -1, which shows as the
    // keep-original item.
    EXPECT_EQ(l.AspectRatio.text(), "Auto");
    EXPECT_EQ(l.Audio_Volume.text(), "Keep original volume");
}

TEST_F(FillOutputCombosTest, AMissingFrameSizeSelectsTheLastItemAndKeepsTheTask)
{
    TTree t = applied(0);
    t.Width = 720;
    t.Height = 576;
    t.Frame_Rate = 30;
    t.Video_Bitrate = 999000;
    const Lists l = FillOutputCombos(t, formats);
    // 720*576 is not in the size list, so the last item is selected while Width and Height keep
    // 720 and 576.
    EXPECT_EQ(l.Video_size.text(), "640*480");
    EXPECT_EQ(t.Width, 720);
    EXPECT_EQ(t.Height, 576);
    EXPECT_EQ(l.Video_FrameRate.selected, -1);  // other missing values select nothing
    EXPECT_EQ(l.video_quality.selected, -1);
}

TEST_F(FillOutputCombosTest, EmptyEncoderListsBecomeDefaultInProfileAndTask)
{
    TTree t = applied(0);
    EXPECT_EQ(formats[0].AudioEnclist, "");
    const Lists l = FillOutputCombos(t, formats);
    // FillOutputCombos writes "Default" into both the profile table passed to it and the row's
    // AudioEncoder, so later reads of the table see the change.
    EXPECT_EQ(formats[0].AudioEnclist, "Default");
    EXPECT_EQ(t.AudioEncoder, "Default");
    EXPECT_EQ(l.Audio_Encoder.items, std::vector<std::string>{"Default"});
    EXPECT_EQ(l.Audio_Encoder.text(), "Default");
    EXPECT_EQ(formats[0].VideoEnclist, "x264,XviD");  // a list with items stays
    EXPECT_EQ(t.VideoEncoder, "x264");
}

TEST_F(FillOutputCombosTest, AudioProfileEmptiesTheVideoLists)
{
    TTree t = applied(1, false);
    const Lists l = FillOutputCombos(t, formats);
    EXPECT_TRUE(l.hasProfile);
    EXPECT_TRUE(l.Video_size.items.empty());
    EXPECT_EQ(l.Video_size.selected, -1);
    EXPECT_TRUE(l.video_quality.items.empty());
    EXPECT_TRUE(l.Video_FrameRate.items.empty());
    EXPECT_TRUE(l.Video_Encoder.items.empty());
    EXPECT_EQ(l.audio_quality.text(), "192 kbps");
    // After filling with an audio profile, the row's VideoEncoder is empty.
    EXPECT_EQ(t.VideoEncoder, "");
}

TEST_F(FillOutputCombosTest, NoProfileOrAnIndexOutsideTheTableEmptiesEverything)
{
    // -1 means no profile, 2 equals the table size and 1000 is far past it; all three must give
    // hasProfile false and empty lists.
    for (int p : {-1, 2, 1000}) {
        TTree t = fileRow(true);
        t.ProfileIndex = p;
        const Lists l = FillOutputCombos(t, formats);
        EXPECT_FALSE(l.hasProfile);
        EXPECT_TRUE(l.Video_size.items.empty());
        EXPECT_TRUE(l.audio_quality.items.empty());
        EXPECT_TRUE(l.Audio_Encoder.items.empty());
    }
}

// Changing a setting of one task never carries over another task's aspect ratio or volume:
// the lists show each task's own.
TEST_F(FillOutputCombosTest, AspectAndVolumeAreEachTasksOwn)
{
    TTree a = applied(0);
    a.AspectRatio = "16:9";
    a.Volume = 150;
    TTree b = applied(0);
    const Lists la = FillOutputCombos(a, formats);
    EXPECT_EQ(la.AspectRatio.text(), "16:9");
    EXPECT_EQ(la.Audio_Volume.text(), "150");
    // b's texts come from b's own lists, so applying them under Changed::Other writes back "Auto"
    // and -1 rather than a's 16:9 and 150.
    Texts tb = SelectedTexts(FillOutputCombos(b, formats));
    tb.Video_FrameRate = "25 fps";
    ApplyOutputChange(b, Changed::Other, tb);
    EXPECT_DOUBLE_EQ(b.Frame_Rate, 25);
    EXPECT_EQ(b.AspectRatio, "Auto");
    EXPECT_EQ(b.Volume, -1);
}

// One change: the changed list's text and what the task holds afterwards.
struct ChangeCase {
    const char* what;
    // Names the list that was edited; edit changes the texts and check asserts the row afterwards.
    Changed changed;
    void (*edit)(Texts&);
    void (*check)(const TTree&);
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }

class ApplyOutputChangeTest : public Fixture, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ApplyOutputChangeTest, WritesTheChangeIntoTheTask)
{
    // The row starts as Done with a stale size, so every case also checks that a change resets it
    // to Ready and recomputes the size from its duration.
    TTree t = applied(0);
    t.State = TRowState::Done;
    t.EstimatedSize = "stale";
    // The texts start from the row's own selected items, so only what edit touches differs from
    // the row.
    Texts texts = SelectedTexts(FillOutputCombos(t, formats));
    GetParam().edit(texts);
    ApplyOutputChange(t, GetParam().changed, texts);
    EXPECT_EQ(t.State, TRowState::Ready) << GetParam().what;
    EXPECT_EQ(t.EstimatedSize, EstimateSize(t.Duration, t)) << GetParam().what;
    GetParam().check(t);
}

// "Keep Original" takes the 1280*720 source size. In "wide*176" each half is read on its own, so
// the width stays 640 while the height becomes 176. A size text under Changed::Other leaves Width
// alone, and empty or unreadable bit rates keep 1500000 and 128000. "25fps" reads as 25 but "25f"
// keeps 29.97. Encoders keep the case shown, and an empty norm text keeps 2.
INSTANTIATE_TEST_SUITE_P(
    OutputSettings, ApplyOutputChangeTest,
    ::testing::Values(
        ChangeCase{"keep original", Changed::Video_size, [](Texts& x) { x.Video_size = "Keep Original"; },
                   [](const TTree& t) { EXPECT_EQ(t.Width, 1280); EXPECT_EQ(t.Height, 720); }},
        ChangeCase{"a size", Changed::Video_size, [](Texts& x) { x.Video_size = "320*240"; },
                   [](const TTree& t) { EXPECT_EQ(t.Width, 320); EXPECT_EQ(t.Height, 240); }},
        ChangeCase{"a size that is no number", Changed::Video_size, [](Texts& x) { x.Video_size = "wide*176"; },
                   [](const TTree& t) { EXPECT_EQ(t.Width, 640); EXPECT_EQ(t.Height, 176); }},
        ChangeCase{"the size text counts only for its own list", Changed::Other, [](Texts& x) { x.Video_size = "320*240"; },
                   [](const TTree& t) { EXPECT_EQ(t.Width, 640); }},
        ChangeCase{"1500 kbps", Changed::video_quality, [](Texts& x) { x.video_quality = "768 kbps"; },
                   [](const TTree& t) { EXPECT_EQ(t.Video_Bitrate, 768000); }},
        ChangeCase{"empty video bit rate", Changed::video_quality, [](Texts& x) { x.video_quality = ""; },
                   [](const TTree& t) { EXPECT_EQ(t.Video_Bitrate, 1500000); }},
        ChangeCase{"video bit rate no number", Changed::video_quality, [](Texts& x) { x.video_quality = "fast kbps"; },
                   [](const TTree& t) { EXPECT_EQ(t.Video_Bitrate, 1500000); }},
        ChangeCase{"12.2 kbps", Changed::audio_quality, [](Texts& x) { x.audio_quality = "12.2 kbps"; },
                   [](const TTree& t) { EXPECT_EQ(t.Audio_Bitrate, 12200); }},
        ChangeCase{"empty audio bit rate", Changed::audio_quality, [](Texts& x) { x.audio_quality = ""; },
                   [](const TTree& t) { EXPECT_EQ(t.Audio_Bitrate, 128000); }},
        ChangeCase{"29.97 fps", Changed::Other, [](Texts& x) { x.Video_FrameRate = "29.97 fps"; },
                   [](const TTree& t) { EXPECT_DOUBLE_EQ(t.Frame_Rate, 29.97); }},
        ChangeCase{"25fps without a blank", Changed::Other, [](Texts& x) { x.Video_FrameRate = "25fps"; },
                   [](const TTree& t) { EXPECT_DOUBLE_EQ(t.Frame_Rate, 25); }},
        ChangeCase{"only the last character cut: no number", Changed::Other, [](Texts& x) { x.Video_FrameRate = "25f"; },
                   [](const TTree& t) { EXPECT_DOUBLE_EQ(t.Frame_Rate, 29.97); }},
        ChangeCase{"23.976 fps", Changed::Other, [](Texts& x) { x.Video_FrameRate = "23.976 fps"; },
                   [](const TTree& t) { EXPECT_DOUBLE_EQ(t.Frame_Rate, 23.976); }},
        ChangeCase{"6 channels", Changed::Other, [](Texts& x) { x.Channels = "6 Channels"; },
                   [](const TTree& t) { EXPECT_EQ(t.Channels, 6); }},
        ChangeCase{"mono", Changed::Other, [](Texts& x) { x.Channels = "1 Channel Mono"; },
                   [](const TTree& t) { EXPECT_EQ(t.Channels, 1); }},
        ChangeCase{"22050 Hz", Changed::Other, [](Texts& x) { x.Audio_SampleRate = "22050 Hz"; },
                   [](const TTree& t) { EXPECT_EQ(t.Sample_Rate, 22050); }},
        ChangeCase{"encoders are taken as shown", Changed::Other, [](Texts& x) { x.Video_Encoder = "XviD"; x.Audio_Encoder = "mp3"; },
                   [](const TTree& t) { EXPECT_EQ(t.VideoEncoder, "XviD"); EXPECT_EQ(t.AudioEncoder, "mp3"); }},
        ChangeCase{"aspect and volume", Changed::Other, [](Texts& x) { x.AspectRatio = "4:3"; x.Audio_Volume = "50"; },
                   [](const TTree& t) { EXPECT_EQ(t.AspectRatio, "4:3"); EXPECT_EQ(t.Volume, 50); }},
        ChangeCase{"keep original volume", Changed::Other, [](Texts& x) { x.Audio_Volume = "Keep original volume"; },
                   [](const TTree& t) { EXPECT_EQ(t.Volume, -1); }},
        ChangeCase{"an empty norm list keeps the norm", Changed::Other, [](Texts& x) { x.Norm = ""; },
                   [](const TTree& t) { EXPECT_EQ(t.Norm, 2); }},
        ChangeCase{"a norm", Changed::Other, [](Texts& x) { x.Norm = "1"; },
                   [](const TTree& t) { EXPECT_EQ(t.Norm, 1); }}));

}  // namespace
