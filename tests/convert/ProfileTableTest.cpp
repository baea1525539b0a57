// Every built-in profile of the shipped format.dat converts a tiny clip through zandoval-cli
// (the job builder and conversion component the program uses), and the output is what the
// profile promises, as ffprobe reads it.

#include "profiles/FormatDat.h"
#include "support/Fixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr double kSourceSeconds = 0.6;
constexpr int kSourceRate = 44100;

struct ProfileCase {
    TFormat format;
    std::string testName;
};

void PrintTo(const ProfileCase& c, std::ostream* os) { *os << '"' << c.format.Name << '"'; }

// A gtest name from a profile name: letters and digits kept, everything else one '_'.
std::string TestName(const std::string& name)
{
    std::string out;
    for (const char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    return out.empty() ? "unnamed" : out;
}

std::vector<ProfileCase> BuiltInProfiles()
{
    std::vector<ProfileCase> cases;
    const auto lines = FormatDat::ReadLines(ztest::programDir() + "/format.dat");
    if (!lines)
        return cases;
    std::set<std::string> names;
    for (TFormat& f : FormatDat::Parse(*lines).formats) {
        std::string name = TestName(f.Name);
        for (int n = 2; !names.insert(name).second; ++n)
            name = TestName(f.Name) + "_" + std::to_string(n);
        cases.push_back({std::move(f), name});
    }
    return cases;
}

// What ffprobe calls the container a file extension of format.dat stands for.
std::string ContainerOf(const std::string& ext)
{
    static const std::map<std::string, std::string> names = {
        {".mp4", "mov,mp4,m4a,3gp,3g2,mj2"}, {".mov", "mov,mp4,m4a,3gp,3g2,mj2"},
        {".f4v", "mov,mp4,m4a,3gp,3g2,mj2"}, {".3gp", "mov,mp4,m4a,3gp,3g2,mj2"},
        {".3g2", "mov,mp4,m4a,3gp,3g2,mj2"}, {".m4a", "mov,mp4,m4a,3gp,3g2,mj2"},
        {".avi", "avi"},   {".mkv", "matroska,webm"}, {".mka", "matroska,webm"},
        {".flv", "flv"},   {".swf", "swf"},           {".wmv", "asf"},
        {".asf", "asf"},   {".wma", "asf"},           {".mpg", "mpeg"},
        {".vob", "mpeg"},  {".ts", "mpegts"},         {".rm10", "rm"},
        {".rm20", "rm"},   {".ogg", "ogg"},           {".mp3", "mp3"},
        {".mp2", "mp3"},   {".aac", "aac"},           {".ac3", "ac3"},
        {".flac", "flac"}, {".wav", "wav"},           {".aiff", "aiff"},
    };
    const auto it = names.find(ext);
    return it == names.end() ? "(no expectation for " + ext + ")" : it->second;
}

// The brand an MPEG-4 family file carries: which of the related muxers wrote it.
std::string BrandOf(const TFormat& f)
{
    if (f.Name.find("PSP") != std::string::npos || f.Name.find("PS3") != std::string::npos ||
        f.FormatCode == "PS3 ")
        return "MSNV";
    static const std::map<std::string, std::string> brands = {
        {".mp4", "isom"}, {".mov", "qt"}, {".f4v", "f4v"}, {".3gp", "3gp4"}, {".3g2", "3g2a"}, {".m4a", "M4A"}};
    const auto it = brands.find(f.Extension);
    return it == brands.end() ? "" : it->second;
}

// The codec ffprobe names for a profile's encoder; an empty encoder is the container's default.
std::string VideoCodecOf(const TFormat& f)
{
    static const std::map<std::string, std::string> codecs = {
        {"x264", "h264"},     {"h264", "h264"},   {"mpeg4", "mpeg4"}, {"divx", "mpeg4"},
        {"xvid", "mpeg4"},    {"flv", "flv1"},    {"wmv2", "wmv2"},   {"wmv3", "wmv2"},
        {"h263", "h263"},     {"rv10", "rv10"},   {"rv20", "rv20"},   {"libtheora", "theora"},
        {"mpeg1video", "mpeg1video"}, {"mpeg2video", "mpeg2video"},
    };
    if (f.Extension == ".mkv")
        return "h264";
    if (f.VideoEncoder.empty() && f.Extension == ".mp4") {
        // The PS3 format code alone names MPEG-4, as the psp container had it.
        const bool pspByName = f.Name.find("PSP") != std::string::npos || f.Name.find("PS3") != std::string::npos;
        if (!pspByName && f.FormatCode == "PS3 ")
            return "mpeg4";
        return BrandOf(f) == "MSNV" ? "h264" : "mpeg4";  // the psp and mp4 writers' defaults
    }
    const auto it = codecs.find(f.VideoEncoder);
    return it == codecs.end() ? "(no expectation for " + f.VideoEncoder + ")" : it->second;
}

std::string AudioCodecOf(const TFormat& f)
{
    static const std::map<std::string, std::string> codecs = {
        {"aac", "aac"},   {"mp3", "mp3"},   {"ac3", "ac3"},   {"wma7", "wmav2"}, {"wmav2", "wmav2"},
        {"mp2a", "mp2"},  {"flac", "flac"}, {"libvorbis", "vorbis"},
        {"pcm_s16le", "pcm_s16le"}, {"pcm_s16be", "pcm_s16be"},
    };
    if (f.AudioEncoder.empty() && f.Extension == ".mp4")
        return "aac";
    const auto it = codecs.find(f.AudioEncoder);
    return it == codecs.end() ? "(no expectation for " + f.AudioEncoder + ")" : it->second;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);)
        if (!l.empty())
            lines.push_back(l);
    return lines;
}

double Rational(const std::string& text)
{
    const size_t slash = text.find('/');
    if (slash == std::string::npos)
        return std::atof(text.c_str());
    const double den = std::atof(text.c_str() + slash + 1);
    return den == 0 ? 0 : std::atof(text.substr(0, slash).c_str()) / den;
}

struct Stream {
    std::string type, codec;
    int width = 0, height = 0, channels = 0;
    int64_t sampleRate = 0;
    double frameRate = 0;
};

// What ffprobe reads in an output, with one run: the container, the streams, and the decoded
// frames counted.
struct Probed {
    std::string container, brand;
    std::map<int, Stream> streams;  // by index (a transport stream lists its streams twice)
    int64_t videoFrames = 0;
    int64_t audioSamples = 0;
    int64_t audioFrameSize = 0;     // the largest decoded audio frame

    int count(const std::string& type) const
    {
        int n = 0;
        for (const auto& [index, s] : streams)
            n += s.type == type;
        return n;
    }
    const Stream& first(const std::string& type) const
    {
        for (const auto& [index, s] : streams)
            if (s.type == type)
                return s;
        static const Stream none;
        return none;
    }
};

Probed Probe(const std::string& path)
{
    Probed p;
    Stream* stream = nullptr;
    bool audioFrame = false;
    const std::string text = ztest::probeEntries(
        path, "",
        "frame=media_type,nb_samples:stream=index,codec_type,codec_name,width,height,r_frame_rate,"
        "sample_rate,channels:format=format_name:format_tags=major_brand");
    for (const std::string& line : Lines(text)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "media_type") {
            audioFrame = value == "audio";
            p.videoFrames += value == "video";
        } else if (key == "nb_samples" && audioFrame) {
            p.audioSamples += std::atoll(value.c_str());
            p.audioFrameSize = std::max<int64_t>(p.audioFrameSize, std::atoll(value.c_str()));
        } else if (key == "index") {
            stream = &p.streams[std::atoi(value.c_str())];
        } else if (key == "format_name") {
            p.container = value;
        } else if (key == "TAG:major_brand") {
            p.brand = value;
        } else if (stream && key == "codec_type") {
            stream->type = value;
        } else if (stream && key == "codec_name") {
            stream->codec = value;
        } else if (stream && key == "width") {
            stream->width = std::atoi(value.c_str());
        } else if (stream && key == "height") {
            stream->height = std::atoi(value.c_str());
        } else if (stream && key == "r_frame_rate") {
            stream->frameRate = Rational(value);
        } else if (stream && key == "sample_rate") {
            stream->sampleRate = std::atoll(value.c_str());
        } else if (stream && key == "channels") {
            stream->channels = std::atoi(value.c_str());
        }
    }
    return p;
}

class ProfileTable : public ::testing::TestWithParam<ProfileCase> {};

TEST(ProfileTableSource, TheShippedTableIsReadWhole)
{
    const auto lines = FormatDat::ReadLines(ztest::programDir() + "/format.dat");
    ASSERT_TRUE(lines.has_value());
    const FormatDat::ParseResult r = FormatDat::Parse(*lines);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(r.formats.size(), BuiltInProfiles().size());
    EXPECT_GE(r.formats.size(), 91u);
}

TEST_P(ProfileTable, ConvertsATinyClipAsTheProfileSays)
{
    const TFormat& f = GetParam().format;
    const bool video = f.Width > 0 && f.Height > 0;
    ztest::ClipSpec shape;
    shape.seconds = kSourceSeconds;
    shape.sampleRate = kSourceRate;
    shape.video = video;
    const std::string source = ztest::sharedClip(video ? "av.mp4" : "tone.wav", shape);
    ASSERT_TRUE(fs::exists(source));

    QTemporaryDir dir;
    const std::string outDir = dir.path().toStdString() + "/out";
    fs::create_directory(outDir);
    QProcess p;
    p.start(QString::fromStdString(ztest::programDir() + "/zandoval-cli"),
            {"--settings", dir.path(), "--profile", QString::fromStdString(f.Name), "--output",
             QString::fromStdString(outDir), QString::fromStdString(source)});
    ASSERT_TRUE(p.waitForFinished(300000));
    const std::string err = p.readAllStandardError().toStdString();
    ASSERT_EQ(p.exitCode(), 0) << err;
    const auto outputs = Lines(p.readAllStandardOutput().toStdString());
    ASSERT_EQ(outputs.size(), 1u) << err;
    const std::string out = outputs.front();
    ASSERT_TRUE(fs::exists(out)) << out;

    const Probed o = Probe(out);
    EXPECT_EQ(o.container, ContainerOf(f.Extension));
    if (const std::string brand = BrandOf(f); !brand.empty()) {
        EXPECT_EQ(o.brand, brand);
    }
    ASSERT_EQ(o.count("video"), video ? 1 : 0) << out;
    ASSERT_EQ(o.count("audio"), 1) << out;
    EXPECT_EQ(o.streams.size(), video ? 2u : 1u) << out;

    // Pictures: codec, the whole frame with its bars, rate, and as many frames as the source
    // lasts, give or take one.
    if (video) {
        const Stream& v = o.first("video");
        EXPECT_EQ(v.codec, VideoCodecOf(f));
        EXPECT_EQ(v.width, f.Width);
        EXPECT_EQ(v.height, f.Height);
        EXPECT_NEAR(v.frameRate, f.Frame_Rate, f.Frame_Rate * 0.0005);
        ASSERT_GT(v.frameRate, 0);
        EXPECT_NEAR(o.videoFrames / v.frameRate, kSourceSeconds, 1.0 / v.frameRate + 1e-9)
            << o.videoFrames << " frames at " << v.frameRate << " per second";
    }

    // Sound: codec, rate, channels, and as long as the source. Where the container cannot say
    // how much of the start to drop, the decoder gives back the encoder's start delay and its
    // flush on top of the last frame rounded up: up to three of the codec's frames more; a
    // decoder that swallows its first frame gives up to one less.
    const Stream& a = o.first("audio");
    EXPECT_EQ(a.codec, AudioCodecOf(f));
    EXPECT_EQ(a.sampleRate, f.Sample_Rate);
    EXPECT_EQ(a.channels, f.Channels);
    ASSERT_GT(a.sampleRate, 0);
    ASSERT_GT(o.audioFrameSize, 0);
    const int64_t expected = std::llround(kSourceSeconds * static_cast<double>(a.sampleRate));
    EXPECT_GE(o.audioSamples, expected - o.audioFrameSize)
        << " in frames of " << o.audioFrameSize << " at " << a.sampleRate << " Hz";
    EXPECT_LE(o.audioSamples, expected + 3 * o.audioFrameSize)
        << " in frames of " << o.audioFrameSize << " at " << a.sampleRate << " Hz";
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, ProfileTable, ::testing::ValuesIn(BuiltInProfiles()),
                         [](const ::testing::TestParamInfo<ProfileCase>& info) { return info.param.testName; });

}  // namespace
