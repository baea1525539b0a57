/*
 * Tests how a conversion task becomes encoder options: BuildOutputOptions, BuildInputOptions,
 * FormatJobNumber and the output-naming helpers OutputNamingFor, FreeOutputName and FitBaseName.
 * Most output cases come from one table. Each case edits a copy of baseTask(), the job settings
 * and the flags. It also edits a copy of baseOutput() into the expected result. One parameterised
 * test then builds the options, compares them field by field and checks that the task kept its
 * source data. The naming tests work in a fresh temporary folder and create files there so that
 * candidate names are already taken.
 */
#include "convert/JobBuilder.h"
#include "media/ReservedName.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileStore.h"
#include "settings/IniFile.h"
#include "support/Fixtures.h"
#include "support/TaskPartPrint.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// A plain task as the profile chooser leaves it: an AVI profile at 320x240 with a fixed aspect,
// so that only what a case changes moves away from the base record below.
TTree baseTask()
{
    TTree t;
    t.FilePath = "/videos/clip.avi";
    t.FileName = "clip.avi";
    // OutputName supplies the base of the output file name. Its last extension is dropped, so
    // "clip.avi" gives "clip".
    t.OutputName = t.FilePath;
    t.ID = 7;
    t.ProfileName = "AVI - Audio-Video Interleaved";
    t.State = TRowState::Ready;
    t.ProfileIndex = 3;
    t.HasAudio = t.HasVideo = true;
    t.SourceWidth = 320;
    t.SourceHeight = 240;
    t.FormatCode = "avi";
    t.Extension = ".avi";
    t.Width = 320;
    t.Height = 240;
    t.AspectRatio = "4:3";
    t.Video_Bitrate = 768000;
    t.Frame_Rate = 25.0;
    t.Sample_Rate = 44100;
    t.Audio_Bitrate = 128000;
    t.Channels = 2;
    t.VideoEncoder = "Default";
    t.AudioEncoder = "Default";
    t.Norm = 0;
    // Volume -1 leaves AudioVolume at its unset default in baseOutput. The
    // NormVolumeAndNumberForms case shows that a real value such as 512 is passed through.
    t.Volume = -1;
    return t;
}

// What baseTask() builds into; everything else stays "not set".
TOutputOptions baseOutput(const std::string& folder)
{
    TOutputOptions o;
    // The folder ends in a slash. In an empty folder the first candidate is free: base "clip",
    // then "_(new)", then the profile's extension.
    o.FileName = folder + "clip_(new).avi";
    o.FileExt = ".avi";
    o.AudioChannels = 2;
    o.AudioSampleRate = 44100;
    o.AudioBitrate = 128000;
    o.FrameRate = "25";
    o.FrameSize = "320x240";
    o.FrameAspectRatio = "4:3";
    o.VideoBitrate = 768000;
    // No case changes this, so every built output is expected to have subtitles disabled.
    o.DisableSubtitle = true;
    o.TVStandard = 0;
    // Tag carries the task's ID (7 in baseTask).
    o.Tag = 7;
    return o;
}

// Each field is checked on its own, and the field name is streamed with the failure, so one run
// reports every differing field. A field left out of this list is checked by no output case.
void expectSameOutput(const TOutputOptions& got, const TOutputOptions& want)
{
#define Z_FIELD(f) EXPECT_EQ(got.f, want.f) << #f
    Z_FIELD(FileName);
    Z_FIELD(FileExt);
    Z_FIELD(FileFormat);
    Z_FIELD(AudioCodec);
    Z_FIELD(AudioVolume);
    Z_FIELD(AudioChannels);
    Z_FIELD(AudioSampleRate);
    Z_FIELD(AudioBitrate);
    Z_FIELD(VideoCodec);
    Z_FIELD(VideoPreset);
    Z_FIELD(DisableVideo);
    Z_FIELD(FrameRate);
    Z_FIELD(FrameSize);
    Z_FIELD(FrameAspectRatio);
    Z_FIELD(PadTop);
    Z_FIELD(PadBottom);
    Z_FIELD(PadLeft);
    Z_FIELD(PadRight);
    Z_FIELD(PadColor);
    Z_FIELD(VideoBitrate);
    Z_FIELD(VideoTag);
    Z_FIELD(DisableSubtitle);
    Z_FIELD(TimeStart);
    Z_FIELD(TimeLength);
    Z_FIELD(TVStandard);
    Z_FIELD(ExtOptions);
    Z_FIELD(CustomHook);
    Z_FIELD(Join);
    Z_FIELD(Tag);
#undef Z_FIELD
}

void setPads(TOutputOptions& o, int top, int bottom, int left, int right)
{
    o.PadTop = top;
    o.PadBottom = bottom;
    o.PadLeft = left;
    o.PadRight = right;
    // Every padding case expects colour 0 together with its bars, so the colour is set here with
    // the sizes.
    o.PadColor = 0;
}

// arrange edits the task, settings and flags before the build. expect turns a fresh copy of
// baseOutput into the wanted result and gets the output folder with its trailing slash.
struct OutputCase {
    const char* name;
    std::function<void(TTree&, TJobSettings&, TJobFlags&)> arrange;
    std::function<void(TOutputOptions&, const std::string& folder)> expect;
};

// The first case changes nothing, so it checks that baseTask builds exactly baseOutput.
const OutputCase kOutputCases[] = {
    {"DefaultEncodersOnAviLeaveBothToTheContainer", [](TTree&, TJobSettings&, TJobFlags&) {},
     [](TOutputOptions&, const std::string&) {}},
    {"DefaultEncodersOnWmvGiveWmv2AndWmav2",
     [](TTree& t, TJobSettings&, TJobFlags&) { t.Extension = ".wmv"; },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).wmv";
         o.FileExt = ".wmv";
         // With "Default" encoders a WMV output still names both codecs.
         o.VideoCodec = "wmv2";
         o.AudioCodec = "wmav2";
     }},
    {"WmvTakesTheEncoderNamesUnmapped",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         // An upper-case extension still gives a lower-case FileExt and file name, and the encoder
         // names are only lower-cased. On AVI, wmv3 is mapped to wmv2 (see
         // EncoderMapsWmv3AndMp2a).
         t.Extension = ".WMV";
         t.VideoEncoder = "WMV3";
         t.AudioEncoder = "wma7";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).wmv";
         o.FileExt = ".wmv";
         o.VideoCodec = "wmv3";
         o.AudioCodec = "wma7";
     }},
    {"Mp4WithDefaultVideoLeavesTheAudioToTheContainer",
     [](TTree& t, TJobSettings&, TJobFlags&) { t.Extension = ".mp4"; },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).mp4";
         o.FileExt = ".mp4";
     }},
    {"Mp4WithVideoEncoderGetsFaacWhenAudioIsDefault",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".mp4";
         t.VideoEncoder = "x264";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).mp4";
         o.FileExt = ".mp4";
         // Naming a video encoder is what makes the default audio become libfaac. With both
         // encoders left at "Default" the audio codec stays unset.
         o.VideoCodec = "libx264";
         o.VideoPreset = "libx264-default";
         o.AudioCodec = "libfaac";
     }},
    {"Mp4WithPs3FormatCodeAndDefaultVideoIsWrittenAsPsp",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".mp4";
         // The format code is matched despite its upper case and trailing space.
         t.FormatCode = "PS3 ";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).mp4";
         o.FileExt = ".mp4";
         o.FileFormat = "psp";
         o.VideoCodec = "mpeg4";  // named: the muxer's own default would be H.264
     }},
    {"PspProfileNameWinsOverTheLaterMp4Rows",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".mp4";
         // A built-in profile name containing "PSP" selects the psp muxer. Unlike the plain MP4
         // case with a named encoder, the audio codec is left unset here.
         t.BuiltInProfileName = "Sony PSP Video";
         t.VideoEncoder = "h264";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).mp4";
         o.FileExt = ".mp4";
         o.FileFormat = "psp";
         o.VideoCodec = "libx264";
         o.VideoPreset = "libx264-default";
     }},
    {"ProfileNameTestIsCaseSensitive",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".mp4";
         // The lower-case "psp" does not match, so the ordinary MP4 handling applies and gives
         // libfaac.
         t.BuiltInProfileName = "psp video";
         t.VideoEncoder = "mpeg4";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).mp4";
         o.FileExt = ".mp4";
         o.VideoCodec = "mpeg4";
         o.AudioCodec = "libfaac";
     }},
    {"AUserProfileFromAPspProfileIsWrittenAsPspWhateverItsName",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".mp4";
         // The user's own profile name plays no part. The built-in profile it was saved from
         // decides the muxer.
         t.ProfileName = "Holiday";
         t.BuiltInProfileName = "PSP Video (MPEG-4)";
         t.VideoEncoder = "mpeg4";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).mp4";
         o.FileExt = ".mp4";
         o.FileFormat = "psp";
         o.VideoCodec = "mpeg4";
     }},
    {"AUserNameWithPspDoesNotMakeAnMp4ProfilePsp",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".mp4";
         // The converse: "PSP" in the user's name alone leaves the format unset.
         t.ProfileName = "My PSP copy";
         t.BuiltInProfileName = "MP4 Video (MPEG-4)";
         t.VideoEncoder = "mpeg4";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).mp4";
         o.FileExt = ".mp4";
         o.VideoCodec = "mpeg4";
         o.AudioCodec = "libfaac";
     }},
    {"FlvWith48000IsWrittenAt22050",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".flv";
         // FLV gets 22050 Hz for 48000 and for a missing rate (next case), while 44100 is kept
         // (FlvKeeps44100).
         t.Sample_Rate = 48000;
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).flv";
         o.FileExt = ".flv";
         o.AudioSampleRate = 22050;
     }},
    {"FlvWithoutSampleRateIsWrittenAt22050",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".flv";
         t.Sample_Rate = 0;
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).flv";
         o.FileExt = ".flv";
         o.AudioSampleRate = 22050;
     }},
    {"FlvKeeps44100",
     [](TTree& t, TJobSettings&, TJobFlags&) { t.Extension = ".flv"; },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).flv";
         o.FileExt = ".flv";
     }},
    {"SwfKeeps11025EvenForAPspProfile",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".swf";
         t.Sample_Rate = 11025;
         // Neither the PSP profile name nor the flv rate rule touches SWF. The format stays unset
         // and 11025 is kept.
         t.BuiltInProfileName = "PSP Flash";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).swf";
         o.FileExt = ".swf";
         o.AudioSampleRate = 11025;
     }},
    {"OggStopsTheRulesBeforeThePspRow",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".ogg";
         // A "PS3" profile name does not turn an Ogg output into psp.
         t.BuiltInProfileName = "PS3 Ogg";
         t.VideoEncoder = "libtheora";
         t.AudioEncoder = "libvorbis";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).ogg";
         o.FileExt = ".ogg";
         o.VideoCodec = "libtheora";
         o.AudioCodec = "libvorbis";
     }},
    {"Rm10UsesRv10AndItsOwnFileEnding",
     [](TTree& t, TJobSettings&, TJobFlags&) { t.Extension = ".rm10"; },
     [](TOutputOptions& o, const std::string& f) {
         // The ".rm10" extension becomes the file ending "_rv10.rm", which follows the "(new)"
         // marker.
         o.FileName = f + "clip_(new)_rv10.rm";
         o.FileExt = "_rv10.rm";
         o.VideoCodec = "rv10";
     }},
    {"Rm20UsesRv20AndItsOwnFileEnding",
     [](TTree& t, TJobSettings&, TJobFlags&) { t.Extension = ".RM20"; },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new)_rv20.rm";
         o.FileExt = "_rv20.rm";
         o.VideoCodec = "rv20";
     }},
    {"MkvAlwaysReencodesWithX264",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".mkv";
         // MKV replaces the chosen xvid with libx264 and its preset, while mp3 is only mapped to
         // libmp3lame.
         t.VideoEncoder = "xvid";
         t.AudioEncoder = "mp3";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).mkv";
         o.FileExt = ".mkv";
         o.VideoCodec = "libx264";
         o.VideoPreset = "libx264-default";
         o.AudioCodec = "libmp3lame";
     }},
    {"WmaDropsVideoAndUsesWmav2",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".wma";
         // WMA turns video off and replaces the requested mp3 audio with wmav2.
         t.AudioEncoder = "mp3";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).wma";
         o.FileExt = ".wma";
         o.DisableVideo = true;
         o.AudioCodec = "wmav2";
     }},
    {"AsfKeepsTheMappedEncoders",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".asf";
         // DivX maps to mpeg4 with the fourcc tag DIVX, and wma7 maps to wmav2 (on WMV, wma7 stays
         // as given).
         t.VideoEncoder = "DivX";
         t.AudioEncoder = "wma7";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).asf";
         o.FileExt = ".asf";
         o.VideoCodec = "mpeg4";
         o.VideoTag = "DIVX";
         o.AudioCodec = "wmav2";
     }},
    {"ThreeGpH263At176x144KeepsH263WithSpeechAudio",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".3gp";
         t.VideoEncoder = "h263";
         t.Width = 176;
         t.Height = 144;
         // At the H.263 size 176x144 the audio is forced to mono, 8000 Hz and 12200 bps, and the
         // audio codec stays unset.
         t.AspectRatio = "11:9";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).3gp";
         o.FileExt = ".3gp";
         o.VideoCodec = "h263";
         o.FrameSize = "176x144";
         o.FrameAspectRatio = "11:9";
         o.AudioChannels = 1;
         o.AudioSampleRate = 8000;
         o.AudioBitrate = 12200;
     }},
    {"ThreeGpH263At320x240BecomesMpeg4WithAac",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".3gp";
         t.VideoEncoder = "h263";
         // At 320x240 the H.263 choice becomes mpeg4 with libfaac. The low speech audio values of
         // the task are not used: the output goes back to 128000 bps and 44100 Hz.
         t.Audio_Bitrate = 12200;
         t.Sample_Rate = 8000;
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).3gp";
         o.FileExt = ".3gp";
         o.VideoCodec = "mpeg4";
         o.AudioCodec = "libfaac";
         o.AudioBitrate = 128000;
         o.AudioSampleRate = 44100;
     }},
    {"ThreeG2DefaultVideoAtH263SizeKeepsALowAudioBitrate",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".3g2";
         t.Width = 128;
         t.Height = 96;
         t.Audio_Bitrate = 8000;
         // With default video at 128x96, zero channels becomes 1 and the rate 8000 Hz, while the
         // 8000 bps bitrate is kept.
         t.Channels = 0;
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).3g2";
         o.FileExt = ".3g2";
         o.FrameSize = "128x96";
         o.AudioChannels = 1;
         o.AudioSampleRate = 8000;
         o.AudioBitrate = 8000;
     }},
    {"ThreeGpWithMpeg4AtH263SizeKeepsItsAudio",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".3gp";
         // With mpeg4 named, the H.263 size alone does not force speech audio: the stereo 44100 Hz
         // values stay.
         t.VideoEncoder = "mpeg4";
         t.Width = 176;
         t.Height = 144;
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).3gp";
         o.FileExt = ".3gp";
         o.VideoCodec = "mpeg4";
         o.FrameSize = "176x144";
     }},
    {"MpgWithMpg1FormatCodeIsMpeg1",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".mpg";
         // The format code picks the MPEG version despite its case. In the next case, mpg2
         // overrides the named mpeg4 encoder.
         t.FormatCode = "MPG1";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).mpg";
         o.FileExt = ".mpg";
         o.VideoCodec = "mpeg1video";
     }},
    {"MpgWithMpg2FormatCodeIsMpeg2",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".mpg";
         t.FormatCode = "mpg2";
         t.VideoEncoder = "mpeg4";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).mpg";
         o.FileExt = ".mpg";
         o.VideoCodec = "mpeg2video";
     }},
    {"EncoderMapsAndPassThrough",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.VideoEncoder = "XVID";
         // Encoder names are matched without regard to case: XVID maps to libxvid and AAC to
         // libfaac.
         t.AudioEncoder = "AAC";
     },
     [](TOutputOptions& o, const std::string&) {
         o.VideoCodec = "libxvid";
         o.AudioCodec = "libfaac";
     }},
    {"EncoderMapsWmv3AndMp2a",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.VideoEncoder = "wmv3";
         t.AudioEncoder = "mp2a";
     },
     [](TOutputOptions& o, const std::string&) {
         o.VideoCodec = "wmv2";
         o.AudioCodec = "mp2";
     }},
    {"EncoderMapsAc3FlacAndUnknownNamesUnchanged",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         // An unknown name such as FFV1 is only lower-cased. ac3 passes through as is.
         t.VideoEncoder = "FFV1";
         t.AudioEncoder = "ac3";
     },
     [](TOutputOptions& o, const std::string&) {
         o.VideoCodec = "ffv1";
         o.AudioCodec = "ac3";
     }},
    {"NormVolumeAndNumberForms",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Norm = 2;
         t.Volume = 512;
         // The frame rate becomes the shortest decimal string, so 29.97 gives "29.97" and 25.0
         // gives "25".
         t.Frame_Rate = 29.97;
         t.AudioEncoder = "flac";
     },
     [](TOutputOptions& o, const std::string&) {
         o.TVStandard = 2;
         o.AudioVolume = 512;
         o.FrameRate = "29.97";
         o.AudioCodec = "flac";
     }},
    {"UnknownNormAndZeroRatesStayUnset",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         // Norm 3 is outside the known values and gives TVStandard -1. A zero frame rate gives an
         // empty string and a zero video bitrate gives -1. Values already -1 stay -1.
         t.Norm = 3;
         t.Frame_Rate = 0;
         t.Video_Bitrate = 0;
         t.Audio_Bitrate = -1;
         t.Channels = -1;
         t.Sample_Rate = -1;
     },
     [](TOutputOptions& o, const std::string&) {
         o.TVStandard = -1;
         o.FrameRate.clear();
         o.VideoBitrate = -1;
         o.AudioBitrate = -1;
         o.AudioChannels = -1;
         o.AudioSampleRate = -1;
     }},
    {"AudioOnlyProfileDisablesVideo",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.Extension = ".mp3";
         // No frame size marks an audio-only profile: size and aspect are empty and video is
         // disabled.
         t.Width = t.Height = 0;
         t.AspectRatio.clear();
         t.AudioEncoder = "mp3";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).mp3";
         o.FileExt = ".mp3";
         o.FrameSize.clear();
         o.FrameAspectRatio.clear();
         o.DisableVideo = true;
         o.AudioCodec = "libmp3lame";
     }},
    {"WideSourceGetsBarsTopAndBottom",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         // "Auto" fits the source into the 320x240 frame and writes the frame's own ratio.
         // 1920x1080 fitted to width 320 is 180 high, which leaves 240 - 180 = 60 lines as two
         // bars of 30.
         t.AspectRatio = "Auto";
         t.SourceWidth = 1920;
         t.SourceHeight = 1080;
     },
     [](TOutputOptions& o, const std::string&) {
         o.FrameAspectRatio = "1.33333333333333";
         o.FrameSize = "320x180";
         setPads(o, 30, 30, 0, 0);
     }},
    {"TallSourceGetsBarsLeftAndRight",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         // An empty aspect acts like "Auto". 480x640 fitted to height 240 is 180 wide, which
         // leaves 320 - 180 = 140 columns as two bars of 70.
         t.AspectRatio.clear();
         t.SourceWidth = 480;
         t.SourceHeight = 640;
     },
     [](TOutputOptions& o, const std::string&) {
         o.FrameAspectRatio = "1.33333333333333";
         o.FrameSize = "180x240";
         setPads(o, 0, 0, 70, 70);
     }},
    {"NearlySquareLandscapeSourceGetsSideBars",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.AspectRatio = "Auto";
         t.SourceWidth = 500;
         t.SourceHeight = 480;
     },
     [](TOutputOptions& o, const std::string&) {
         // N = round(320 / 1.0417) = 307 > 240: q = (320 - round(250)) div 4 = 17.
         o.FrameAspectRatio = "1.33333333333333";
         o.FrameSize = "252x240";
         // Each bar is 2q = 34 columns, so the picture keeps 320 - 68 = 252.
         setPads(o, 0, 0, 34, 34);
     }},
    {"NearlySquarePortraitSourceInAPortraitFrameGetsTopBars",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         // A portrait frame of 240x320 writes the ratio 240/320 = 0.75 and puts the bars above and
         // below.
         t.AspectRatio = "Auto";
         t.Width = 240;
         t.Height = 320;
         t.SourceWidth = 480;
         t.SourceHeight = 500;
     },
     [](TOutputOptions& o, const std::string&) {
         // N = round(320 x 0.96) = 307 > 240: q = (320 - round(250)) div 4 = 17.
         o.FrameAspectRatio = "0.75";
         o.FrameSize = "240x252";
         setPads(o, 34, 34, 0, 0);
     }},
    {"SquareSourceCountsAsPortrait",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.AspectRatio = "Auto";
         // A square source takes the portrait branch and is fitted by height: 240x240 with bars of
         // (320 - 240) / 2 = 40 on each side.
         t.SourceWidth = t.SourceHeight = 100;
     },
     [](TOutputOptions& o, const std::string&) {
         o.FrameAspectRatio = "1.33333333333333";
         o.FrameSize = "240x240";
         setPads(o, 0, 0, 40, 40);
     }},
    {"FittingRoundsHalvesToEven",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.AspectRatio = "Auto";
         t.SourceWidth = 640;
         t.SourceHeight = 361;  // 320 / M = 180.5 -> 180 (181 would give bars of 28)
     },
     [](TOutputOptions& o, const std::string&) {
         o.FrameAspectRatio = "1.33333333333333";
         o.FrameSize = "320x180";
         setPads(o, 30, 30, 0, 0);
     }},
    {"SourceWithoutPictureSizeGetsNoBars",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.AspectRatio = "Auto";
         // Without a source size there is nothing to fit. Only the aspect string is written, and
         // the size and pads stay as in baseOutput.
         t.SourceWidth = t.SourceHeight = 0;
     },
     [](TOutputOptions& o, const std::string&) { o.FrameAspectRatio = "1.33333333333333"; }},
    {"CropTravelsAsLinesAndTheFittingUsesTheCroppedSize",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         t.AspectRatio = "Auto";
         t.SourceWidth = 640;
         t.SourceHeight = 480;
         t.CropOn = true;
         // CropRight and CropBottom are edge positions. They become lines removed from each edge:
         // 640 - 630 = 10 and 480 - 460 = 20. ExtOptions receives them as CRLF-ended key=value
         // lines.
         t.CropLeft = 10;
         t.CropRight = 630;
         t.CropTop = 20;
         t.CropBottom = 460;
     },
     [](TOutputOptions& o, const std::string&) {
         o.ExtOptions = "croptop=20\r\ncropbottom=20\r\ncropleft=10\r\ncropright=10\r\n";
         // 620x440: N = round(320 / 1.40909) = 227; q = (240 - 227) div 4 = 3.
         o.FrameAspectRatio = "1.33333333333333";
         o.FrameSize = "320x228";
         // The bars are 2q = 6 lines each, so the picture is 240 - 12 = 228 lines high.
         setPads(o, 6, 6, 0, 0);
     }},
    {"CropSettingsAreIgnoredWhileCropIsOff",
     [](TTree& t, TJobSettings&, TJobFlags&) {
         // These values are ignored while CropOn is false, so nothing changes.
         t.CropLeft = 10;
         t.CropRight = 630;
     },
     [](TOutputOptions&, const std::string&) {}},
    {"ClipInAccuracyModeCutsOnTheOutputSide",
     [](TTree& t, TJobSettings& s, TJobFlags&) {
         s.ClipAccuracy = true;
         t.ClipOn = true;
         t.ClipStart = 10000000;
         // In accuracy mode the output side gets the start and the length End - Start = 25000000 -
         // 10000000 = 15000000.
         t.ClipEnd = 25000000;
     },
     [](TOutputOptions& o, const std::string&) {
         o.TimeStart = 10000000;
         o.TimeLength = 15000000;
     }},
    {"ClipInSpeedModeGivesOnlyTheLength",
     [](TTree& t, TJobSettings& s, TJobFlags&) {
         // In speed mode only the length goes to the output. The start seeks the input instead
         // (see ClipStartSeeksTheInputOnlyInSpeedMode).
         s.ClipAccuracy = false;
         t.ClipOn = true;
         t.ClipStart = 10000000;
         t.ClipEnd = 25000000;
     },
     [](TOutputOptions& o, const std::string&) { o.TimeLength = 15000000; }},
    {"EffectsTurnOnTheHook",
     [](TTree& t, TJobSettings&, TJobFlags&) { t.EffectOn = true; },
     [](TOutputOptions& o, const std::string&) { o.CustomHook = true; }},
    {"FinalPassSetsTheAspectFromTheFrameAndNoHook",
     [](TTree& t, TJobSettings&, TJobFlags& f) {
         // On the final pass an aspect of "1" is replaced by the frame's ratio, JoinInputs becomes
         // Join, effects set no hook, and "copy" encoders pass through.
         f.FinalPass = true;
         f.JoinInputs = true;
         t.EffectOn = true;
         t.AspectRatio = "1";
         t.VideoEncoder = t.AudioEncoder = "copy";
     },
     [](TOutputOptions& o, const std::string&) {
         o.FrameAspectRatio = "1.33333333333333";
         o.Join = true;
         o.VideoCodec = o.AudioCodec = "copy";
     }},
    {"FinalPassOfAnAudioProfileSetsNoAspect",
     [](TTree& t, TJobSettings&, TJobFlags& f) {
         f.FinalPass = true;
         t.Extension = ".mp3";
         t.Width = t.Height = 0;
         // Without a frame size the final pass leaves the aspect "1" as given, and the output is
         // audio-only.
         t.AspectRatio = "1";
     },
     [](TOutputOptions& o, const std::string& f) {
         o.FileName = f + "clip_(new).mp3";
         o.FileExt = ".mp3";
         o.FrameSize.clear();
         o.FrameAspectRatio = "1";
         o.DisableVideo = true;
     }},
    {"MergeRowsWriteNumberedPiecesIntoTheMergeFolder",
     [](TTree& t, TJobSettings& s, TJobFlags&) {
         // A merge row writes a numbered Merge_Temp piece into the merge folder. OutputFolder is
         // pointed at a path that does not exist to show that the output folder is not used.
         t.IsMerge = true;
         t.FilePath = t.OutputName = "Merged Item 1";
         s.OutputFolder = "/nonexistent-output";
     },
     [](TOutputOptions& o, const std::string& f) { o.FileName = f + "Merge/Merge_Temp_(new).avi"; }},
};

// Lets gtest print a case by its name.
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class OutputCases : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputCases, BuildsExactlyTheseFields)
{
    // A fresh folder per case keeps candidate 0 free, so every expected name ends in "_(new)".
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    // The merge folder must exist for the merge case to place its piece in it.
    fs::create_directory(folder + "Merge");
    TTree task = baseTask();
    TJobSettings settings{folder, folder + "Merge/", true, {}};
    TJobFlags flags;
    GetParam().arrange(task, settings, flags);
    // This copy is taken after arrange and before the build, so the comparison below sees only
    // what BuildOutputOptions changed.
    const TTree before = task;

    TOutputOptions want = baseOutput(folder);
    GetParam().expect(want, folder);
    TOutputOptions got;
    // A false return means nothing was built, so the comparison would be meaningless and the case
    // stops here.
    ASSERT_TRUE(BuildOutputOptions(task, settings, flags, got));
    expectSameOutput(got, want);

    // Only the encoder names change in the task, and only to their normal form.
    EXPECT_EQ(task.Source(), before.Source());
    // "Default" is always replaced, by an empty name (see NormalisesTheTaskEncodersInPlace), and
    // no upper-case letter remains.
    EXPECT_NE(task.VideoEncoder, "Default");
    EXPECT_NE(task.AudioEncoder, "Default");
    for (const std::string* enc : {&task.VideoEncoder, &task.AudioEncoder})
        for (char c : *enc)
            EXPECT_FALSE(c >= 'A' && c <= 'Z') << *enc;
}

// The case name becomes the test name, so each must be a valid gtest identifier.
INSTANTIATE_TEST_SUITE_P(JobBuilder, OutputCases, ::testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

// User profiles saved from the shipped ones: the container follows the profile each was saved
// from, whatever the user called it.
TEST(JobBuilder, AUserProfileTakesTheContainerOfTheProfileItWasSavedFrom)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    // The shipped profile list is read from format.dat beside the program. The first store gets
    // user and setup files that do not exist, so only built-in profiles are loaded.
    const std::string formatDat = ztest::programDir() + "/format.dat";
    ProfileStore builtIn({formatDat, folder + "none.ini", folder + "none.ini"});
    ASSERT_TRUE(builtIn.LoadProfiles());
    // Looks up a built-in profile's position by its exact name. A missing name fails the test and
    // returns -1.
    auto indexOf = [&](const std::string& name) {
        for (size_t i = 0; i < builtIn.Formats.size(); ++i)
            if (builtIn.Formats[i].Name == name)
                return static_cast<int32_t>(i);
        ADD_FAILURE() << name;
        return -1;
    };
    IniFile user(folder + "User.ini");
    // Two saved user profiles refer to built-in profiles by index and carry their own names. Only
    // the first is saved from the PSP profile.
    ASSERT_TRUE(user.WriteEntries({{"Save_1", "Index", std::to_string(indexOf("PSP Video (MPEG-4)"))},
                                   {"Save_1", "Name", "Holiday"},
                                   {"Save_1", "VideoEncoder", "mpeg4"},
                                   {"Save_2", "Index", std::to_string(indexOf("MP4 Video (MPEG-4)"))},
                                   {"Save_2", "Name", "My PSP copy"},
                                   {"Save_2", "VideoEncoder", "mpeg4"}}));
    ProfileStore store({formatDat, folder + "User.ini", folder + "Setup.ini"});
    ASSERT_TRUE(store.LoadProfiles());
    const struct {
        int section;
        const char* format;
    } cases[] = {{1, "psp"}, {2, ""}};
    for (const auto& c : cases) {
        // Sections are numbered from 1 in the INI file, hence the -1. The section's profile index
        // then selects the entry in store.Formats.
        const int32_t p = store.UserSections().at(static_cast<size_t>(c.section - 1)).profile;
        TTree task = baseTask();
        ASSERT_TRUE(OutputSettings::ApplyProfileToTask(task, p, store.Formats[static_cast<size_t>(p)]));
        TOutputOptions out;
        ASSERT_TRUE(BuildOutputOptions(task, {folder, folder, true, {}}, {}, out));
        // Only the profile saved from the PSP one gets psp; the one named "My PSP copy" gets no
        // format.
        EXPECT_EQ(out.FileFormat, c.format) << task.ProfileName;
    }
}

TEST(JobBuilder, NormalisesTheTaskEncodersInPlace)
{
    TTree task = baseTask();
    task.VideoEncoder = "Default";
    task.AudioEncoder = "MP3";
    TOutputOptions out;
    ASSERT_TRUE(BuildOutputOptions(task, {"/tmp/", "/tmp/Merge/", true, {}}, {}, out));
    // In the task, "Default" becomes an empty name and the rest are only lower-cased. Mapping to
    // library names such as libxvid happens only in the output.
    EXPECT_EQ(task.VideoEncoder, "");
    EXPECT_EQ(task.AudioEncoder, "mp3");
    task.VideoEncoder = "XviD";
    task.AudioEncoder = "Default";
    ASSERT_TRUE(BuildOutputOptions(task, {"/tmp/", "/tmp/Merge/", true, {}}, {}, out));
    EXPECT_EQ(task.VideoEncoder, "xvid");
    EXPECT_EQ(task.AudioEncoder, "");
}

TEST(JobBuilder, TasksWithoutProfileOrAlreadyDoneBuildNothing)
{
    // The unary plus turns both captureless lambdas into plain function pointers, so one
    // initializer list can hold them.
    for (auto arrange : {+[](TTree& t) { t.ProfileName = "---"; }, +[](TTree& t) { t.State = TRowState::Done; }}) {
        TTree task = baseTask();
        arrange(task);
        TOutputOptions out;
        out.FileName = "untouched";
        out.VideoBitrate = 42;
        // A row without a profile ("---") or one already done is refused. The output and the task
        // stay exactly as they were.
        EXPECT_FALSE(BuildOutputOptions(task, {"/tmp/", "/tmp/Merge/", true, {}}, {}, out));
        EXPECT_EQ(out.FileName, "untouched");
        EXPECT_EQ(out.VideoBitrate, 42);
        EXPECT_EQ(out.FrameSize, "");
        EXPECT_EQ(task.VideoEncoder, "Default");  // not even normalised
    }
}

struct InputCase {
    const char* path;
    bool audioOnly;
};

TEST(JobBuilder, AudioInputsIgnoreTheirPictureStreams)
{
    // Audio extensions count without regard to case. Only the last part of the path is looked at,
    // so "/m.mp3/video" is not audio, and a trailing dot is no extension.
    const InputCase cases[] = {
        {"/m/song.MP3", true},   {"/m/song.mp3", true},    {"/m/video.mp4", false},
        {"/m/noext", false},     {"/m/x.au", true},        {"/m/x.aif", true},
        {"/m/x.aiff", true},     {"/m/x.flac", true},      {"/m/x.mka", true},
        {"/m/x.mkv", false},     {"/m/x.avi", false},      {"/m/x.wav", true},
        {"/m.mp3/video", false}, {"/m/trailing.", false},
    };
    for (const InputCase& c : cases) {
        TTree task;
        task.FilePath = c.path;
        // With accuracy mode on, the input never gets a start time. The file name passes through
        // and only audio inputs get "vn=1".
        const TInputOptions in = BuildInputOptions(task, true);
        EXPECT_EQ(in.FileName, c.path);
        EXPECT_EQ(in.FileFormat, "");
        EXPECT_EQ(in.ExtOptions, c.audioOnly ? "vn=1" : "") << c.path;
        EXPECT_EQ(in.TimeStart, kNoTime);
    }
}

TEST(JobBuilder, ClipStartSeeksTheInputOnlyInSpeedMode)
{
    TTree task = baseTask();
    task.ClipOn = true;
    task.ClipStart = 10000000;
    task.ClipEnd = 25000000;
    // Only speed mode (false) seeks the input to the clip start, and only while ClipOn is set.
    EXPECT_EQ(BuildInputOptions(task, false).TimeStart, 10000000);
    EXPECT_EQ(BuildInputOptions(task, true).TimeStart, kNoTime);
    task.ClipOn = false;
    EXPECT_EQ(BuildInputOptions(task, false).TimeStart, kNoTime);
}

TEST(JobBuilder, NumbersUseAPointAndAtMostFifteenDigits)
{
    EXPECT_EQ(FormatJobNumber(25.0), "25");
    EXPECT_EQ(FormatJobNumber(29.97), "29.97");
    EXPECT_EQ(FormatJobNumber(23.976), "23.976");
    // At most 15 significant digits are kept and trailing zeros are dropped. This is also why 0.1
    // + 0.2 prints as "0.3".
    EXPECT_EQ(FormatJobNumber(30000.0 / 1001.0), "29.97002997003");
    EXPECT_EQ(FormatJobNumber(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(FormatJobNumber(0.1 + 0.2), "0.3");
    EXPECT_EQ(FormatJobNumber(16.0 / 9.0), "1.77777777777778");
}

// --- output naming ---------------------------------------------------------------------------

struct NamingTest : ::testing::Test {
    QTemporaryDir dir;
    std::string folder() const { return dir.path().toStdString() + "/"; }
    // The output folder is given without a trailing slash. Naming still produces folder() with its
    // slash (see BaseIsTheFileNameWithoutItsLastExtension).
    TJobSettings settings() const { return {dir.path().toStdString(), folder() + "Merge/", true, {}}; }
    // Any existing file takes a name, whatever its content.
    static void touch(const std::string& path) { ztest::writeFile(path, "x"); }
};

TEST_F(NamingTest, TakesTheFirstNumberThatIsFree)
{
    touch(folder() + "clip_(new).avi");
    touch(folder() + "clip_(new_1).avi");
    touch(folder() + "clip_(new_3).avi");
    TTree task = baseTask();
    TOutputOptions out;
    ASSERT_TRUE(BuildOutputOptions(task, settings(), {}, out));
    // Numbers 0, 1 and 3 are taken, so the lowest free number, 2, is chosen, not the one after the
    // highest.
    EXPECT_EQ(out.FileName, folder() + "clip_(new_2).avi");
}

TEST_F(NamingTest, TwoTasksWithOneBaseNameInOneStartGetTwoNames)
{
    // The component creates each output when its job is added, so the second task sees the
    // first one's file.
    TTree a = baseTask();
    TTree b = baseTask();
    // The other folder and extension do not matter. Only the base "clip" and the profile's ".avi"
    // make the name, so the two tasks collide.
    b.FilePath = b.OutputName = "/other/folder/clip.mkv";
    TOutputOptions outA, outB;
    ASSERT_TRUE(BuildOutputOptions(a, settings(), {}, outA));
    touch(outA.FileName);
    ASSERT_TRUE(BuildOutputOptions(b, settings(), {}, outB));
    EXPECT_EQ(outA.FileName, folder() + "clip_(new).avi");
    EXPECT_EQ(outB.FileName, folder() + "clip_(new_1).avi");
}

TEST_F(NamingTest, ADanglingLinkOrAFolderHoldsTheName)
{
    // A dangling symlink and a folder both take their names, so the free search goes on to 2.
    fs::create_symlink(folder() + "gone", folder() + "clip_(new).avi");
    fs::create_directory(folder() + "clip_(new_1).avi");
    EXPECT_EQ(FreeOutputName(OutputNamingFor(baseTask(), settings(), ".avi")),
              folder() + "clip_(new_2).avi");
}

TEST_F(NamingTest, BaseIsTheFileNameWithoutItsLastExtension)
{
    TTree task = baseTask();
    task.OutputName = "/in/My.Holiday 2009.v2.mov";
    // The tail passed in follows the marker in full. Candidate 0 has the marker "_(new)", and
    // candidate n has "_(new_n)".
    const TOutputNaming n = OutputNamingFor(task, settings(), "_rv10.rm");
    EXPECT_EQ(n.Folder, folder());
    EXPECT_EQ(n.Base, "My.Holiday 2009.v2");
    EXPECT_EQ(n.Candidate(0), folder() + "My.Holiday 2009.v2_(new)_rv10.rm");
    EXPECT_EQ(n.Candidate(12), folder() + "My.Holiday 2009.v2_(new_12)_rv10.rm");
}

TEST_F(NamingTest, OnlyTheFileNameOfOutputNameCounts)
{
    TTree task = baseTask();
    // Folder parts of OutputName are dropped, so only "passwd" is used and the file stays in the
    // output folder.
    task.OutputName = "../../etc/passwd";
    EXPECT_EQ(OutputNamingFor(task, settings(), ".avi").Candidate(0), folder() + "passwd_(new).avi");
}

TEST(OutputNaming, ALongBaseIsCutToFitTheFileNameLimitOnACharacterBoundary)
{
    const std::string e = "\xC3\xA9";  // é, two bytes
    struct Case {
        std::string base;
        size_t tail;
        std::string want;
    } cases[] = {
        {"short", 10, "short"},
        {std::string(245, 'a'), 10, std::string(245, 'a')},  // exactly 255 bytes: fits
        {std::string(300, 'a'), 10, std::string(245, 'a')},
        {std::string(244, 'a') + e + "bbb", 10, std::string(244, 'a')},  // é would be cut in two
        {std::string(243, 'a') + e + "bbb", 10, std::string(243, 'a') + e},
        {std::string(300, 'a'), 300, std::string(300, 'a')},  // the tail alone is too long
    };
    // The base is cut so that base + tail is at most 255 bytes. A multi-byte letter is never
    // split, and the base is kept whole when the tail alone is too long.
    for (const Case& c : cases)
        EXPECT_EQ(FitBaseName(c.base, c.tail), c.want) << c.base.size() << " + " << c.tail;
}

TEST_F(NamingTest, AnOutputForAVeryLongSourceNameCanBeCreated)
{
    // 250 bytes of base name (125 two-byte letters): "_(new).avi" pushes it over the limit.
    std::string base;
    // 125 two-byte letters give 250 bytes of base.
    for (int i = 0; i < 125; ++i)
        base += "\xC3\xA9";
    TTree task = baseTask();
    task.OutputName = "/videos/" + base + ".avi";
    TOutputOptions out;
    ASSERT_TRUE(BuildOutputOptions(task, settings(), {}, out));
    const std::string name = fs::path(out.FileName).filename().string();
    // 234 bytes of whole letters, then "_(new).avi": room is kept for the hidden name that
    // holds it while it is written.
    EXPECT_EQ(name.size(), 244u);
    EXPECT_EQ(name.substr(name.size() - 10), "_(new).avi");
    touch(out.FileName);
    ASSERT_TRUE(fs::exists(out.FileName));
    // The next name of the same source also fits.
    ASSERT_TRUE(BuildOutputOptions(task, settings(), {}, out));
    // The 12-byte tail "_(new_1).avi" leaves 232 bytes for the base, still on a letter boundary.
    EXPECT_EQ(fs::path(out.FileName).filename().string().substr(232), "_(new_1).avi");
    // The name must still fit within 255 bytes after the extra bytes of the hidden name are added.
    EXPECT_LE(fs::path(out.FileName).filename().string().size() + kReservedNameExtraBytes, 255u);
}

TEST_F(NamingTest, RetryAfterALostRaceSkipsTheNameJustTaken)
{
    const TOutputNaming n = OutputNamingFor(baseTask(), settings(), ".avi");
    // FreeOutputName checks the folder on each call, so after the file is created the same naming
    // gives the next number.
    const std::string first = FreeOutputName(n);
    touch(first);  // another writer created it between choosing and creating
    EXPECT_EQ(FreeOutputName(n), folder() + "clip_(new_1).avi");
}

}  // namespace
