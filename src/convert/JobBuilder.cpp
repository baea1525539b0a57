#include "convert/JobBuilder.h"

#include "media/ReservedName.h"

#include "platform/ProgramFolder.h"
#include "profiles/ProfileText.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>

namespace fs = std::filesystem;

namespace {

std::string asciiLower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Rounds to the nearest integer, halves to the even neighbour, independent of the FPU mode.
int64_t roundHalfEven(double x)
{
    const double f = std::floor(x);
    const double diff = x - f;
    double r = f;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0))
        r = f + 1.0;
    return static_cast<int64_t>(r);
}

// Bit rates and sample rates are 64-bit in the task but 32-bit in the options: a value too big
// to fit is held at the largest one instead of wrapping to a negative number.
int32_t toInt32(int64_t v)
{
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v > hi ? hi : v);
}

int32_t toInt32Checked(int64_t v)
{
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    return v < lo ? static_cast<int32_t>(lo) : toInt32(v);
}

std::string sizeText(int64_t w, int64_t h)
{
    return std::to_string(w) + "x" + std::to_string(h);
}

bool isOneOf(std::string_view v, std::initializer_list<std::string_view> set)
{
    for (std::string_view s : set)
        if (v == s)
            return true;
    return false;
}

void mapVideoEncoder(const std::string& enc, TOutputOptions& o)
{
    if (enc == "divx") {
        o.VideoCodec = "mpeg4";
        o.VideoTag = "DIVX";
    } else if (enc == "xvid") {
        o.VideoCodec = "libxvid";
    } else if (enc == "wmv3") {
        o.VideoCodec = "wmv2";
    } else if (enc == "x264" || enc == "h264") {
        o.VideoCodec = "libx264";
        o.VideoPreset = "libx264-default";
    } else {
        o.VideoCodec = enc;
    }
}

std::string mapAudioEncoder(const std::string& enc)
{
    if (enc == "aac")
        return "libfaac";
    if (enc == "mp3")
        return "libmp3lame";
    if (enc == "mp2a")
        return "mp2";
    if (enc == "wma7")
        return "wmav2";
    return enc;  // "ac3", "flac" and any other name pass unchanged
}

// H.263 takes only five picture sizes; anything else goes to MPEG-4 with AAC. What stays
// H.263 (or the container's default) carries narrow-band speech audio.
void apply3gpRule(TOutputOptions& o)
{
    if (o.VideoCodec != "mpeg4" &&
        !isOneOf(o.FrameSize, {"128x96", "176x144", "352x288", "704x576", "1408x1152"})) {
        o.VideoCodec = "mpeg4";
        o.AudioCodec = "libfaac";
        o.AudioBitrate = 128000;
        o.AudioSampleRate = 44100;
    }
    if (o.VideoCodec != "mpeg4") {
        o.AudioChannels = 1;
        o.AudioSampleRate = 8000;
        if (o.AudioBitrate > 12200)
            o.AudioBitrate = 12200;
    }
}

// Container rules: the first matching row applies, the others are skipped.
void applyContainerRules(const TTree& task, std::string& ext, TOutputOptions& o)
{
    if (ext == ".flv" || ext == ".swf") {
        const int32_t r = o.AudioSampleRate;
        if (r != 11025 && r != 22050 && r != 44100)
            o.AudioSampleRate = 22050;
    } else if (ext == ".ogg") {
    } else if (task.BuiltInProfileName.find("PSP") != std::string::npos ||
               task.BuiltInProfileName.find("PS3") != std::string::npos) {
        // What the profile is, not what a user called his copy of it.
        o.FileFormat = "psp";
    } else if (ext == ".mp4" && task.VideoEncoder.empty()) {
        if (task.FormatCode == "PS3 ") {
            o.FileFormat = "psp";
            // The container's video of old, MPEG-4; this FFmpeg's psp muxer would pick H.264.
            o.VideoCodec = "mpeg4";
        }
    } else if (ext == ".rm10") {
        o.VideoCodec = "rv10";
        ext = "_rv10.rm";
    } else if (ext == ".rm20") {
        o.VideoCodec = "rv20";
        ext = "_rv20.rm";
    } else if (ext == ".mp4" && task.AudioEncoder.empty()) {
        o.AudioCodec = "libfaac";
    } else if (ext == ".wmv") {
        o.VideoCodec = task.VideoEncoder.empty() ? "wmv2" : task.VideoEncoder;
        o.AudioCodec = task.AudioEncoder.empty() ? "wmav2" : task.AudioEncoder;
    } else if (ext == ".mkv") {
        o.VideoCodec = "libx264";
        o.VideoPreset = "libx264-default";
    } else if (ext == ".wma") {
        o.DisableVideo = true;
        o.AudioCodec = "wmav2";
    } else if (ext == ".asf") {
    } else if (ext == ".3gp" || ext == ".3g2") {
        apply3gpRule(o);
    } else if (ext == ".mpg") {
        if (task.FormatCode == "mpg1" || task.FormatCode == "MPG1")
            o.VideoCodec = "mpeg1video";
        else if (task.FormatCode == "mpg2" || task.FormatCode == "MPG2")
            o.VideoCodec = "mpeg2video";
    }
}

// Fits the source picture (sw x sh) into the profile frame (w x h) with black bars, so the
// output frame stays w x h while the picture keeps its shape. FrameSize is the picture
// without its bars.
void fitPicture(int64_t w, int64_t h, int64_t sw, int64_t sh, TOutputOptions& o)
{
    if (w > 0 && h > 0)
        o.FrameAspectRatio = FormatJobNumber(static_cast<double>(w) / static_cast<double>(h));
    // Without a source picture size (an audio-only member of a merge group, say) there is
    // nothing to fit: the picture is scaled to the frame as it is.
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return;
    const double m = static_cast<double>(sw) / static_cast<double>(sh);
    int64_t q = 0;
    int64_t padX = 0, padY = 0;
    if (sw > sh) {
        const int64_t n = roundHalfEven(static_cast<double>(w) / m);
        if (n > h) {
            q = (w - roundHalfEven(static_cast<double>(h) * m)) / 4;
            padX = 2 * q;
            w -= 4 * q;
        } else {
            q = (h - n) / 4;
            padY = 2 * q;
            h -= 4 * q;
        }
    } else {
        const int64_t n = roundHalfEven(static_cast<double>(h) * m);
        if (n > w) {
            q = (h - roundHalfEven(static_cast<double>(w) / m)) / 4;
            padY = 2 * q;
            h -= 4 * q;
        } else {
            q = (w - n) / 4;
            padX = 2 * q;
            w -= 4 * q;
        }
    }
    o.PadLeft = o.PadRight = toInt32Checked(padX);
    o.PadTop = o.PadBottom = toInt32Checked(padY);
    o.PadColor = 0x000000;
    if (w > 0 && h > 0)
        o.FrameSize = sizeText(w, h);
}

}  // namespace

std::string FormatJobNumber(double value)
{
    // Frame rates travel in the same form as the profiles write them.
    return ProfileText::RealToText(value);
}

std::string DefaultMergeFolder()
{
    const std::string base = ProgramFolder::settingsDir();
    const std::string dir = base + "Merge/";
    if (base != ProgramFolder::programDir()) {
        std::error_code ec;
        fs::create_directories(dir, ec);
    }
    return dir;
}

TInputOptions BuildInputOptions(const TTree& task, bool clipAccuracy)
{
    TInputOptions in;
    in.FileName = task.FilePath;
    in.FileFormat.clear();

    // Audio files may carry cover pictures as video streams; they are not converted.
    std::string ext = fs::path(task.FilePath).extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    ext = asciiLower(ext);
    static constexpr std::string_view kAudioExts = "aac ac3 mp2 mp3 wav wma mka au aiff flac";
    if (!ext.empty() && kAudioExts.find(ext) != std::string_view::npos)
        in.ExtOptions = "vn=1";

    if (task.ClipOn && !clipAccuracy)
        in.TimeStart = task.ClipStart;
    return in;
}

bool BuildOutputOptions(TTree& task, const TJobSettings& settings, const TJobFlags& flags,
                        TOutputOptions& out)
{
    if (task.ProfileName == "---" || task.State == TRowState::Done)
        return false;

    TOutputOptions o;
    o.Join = flags.JoinInputs;
    o.Tag = task.ID;
    std::string ext = asciiLower(task.Extension);

    if (task.Norm >= 0 && task.Norm <= 2)
        o.TVStandard = task.Norm;
    if (task.Channels > 0)
        o.AudioChannels = task.Channels;
    if (task.Volume != -1)
        o.AudioVolume = task.Volume;
    if (task.Sample_Rate > 0)
        o.AudioSampleRate = toInt32(task.Sample_Rate);
    if (task.Width > 0 && task.Height > 0)
        o.FrameSize = sizeText(task.Width, task.Height);
    if (task.Frame_Rate > 0)
        o.FrameRate = FormatJobNumber(task.Frame_Rate);
    const bool autoAspect = task.AspectRatio.empty() || task.AspectRatio == "Auto";
    if (!autoAspect)
        o.FrameAspectRatio = task.AspectRatio;
    if (task.Video_Bitrate > 0)
        o.VideoBitrate = toInt32(task.Video_Bitrate);
    if (task.Audio_Bitrate > 0)
        o.AudioBitrate = toInt32(task.Audio_Bitrate);

    if (task.VideoEncoder == "Default")
        task.VideoEncoder.clear();
    if (task.AudioEncoder == "Default")
        task.AudioEncoder.clear();
    task.VideoEncoder = asciiLower(task.VideoEncoder);
    task.AudioEncoder = asciiLower(task.AudioEncoder);
    if (!task.VideoEncoder.empty())
        mapVideoEncoder(task.VideoEncoder, o);
    if (!task.AudioEncoder.empty())
        o.AudioCodec = mapAudioEncoder(task.AudioEncoder);

    applyContainerRules(task, ext, o);

    // Crop travels as four option lines built from integers only; the picture fitting below
    // works with the cropped size. The task's own source size is not touched.
    int64_t sw = task.SourceWidth;
    int64_t sh = task.SourceHeight;
    if (task.CropOn) {
        o.ExtOptions = "croptop=" + std::to_string(int64_t{task.CropTop}) + "\r\n" +
                       "cropbottom=" + std::to_string(sh - task.CropBottom) + "\r\n" +
                       "cropleft=" + std::to_string(int64_t{task.CropLeft}) + "\r\n" +
                       "cropright=" + std::to_string(sw - task.CropRight) + "\r\n";
        sw = int64_t{task.CropRight} - task.CropLeft;
        sh = int64_t{task.CropBottom} - task.CropTop;
    }

    // The picture is fitted by the shape it is shown with: pixels that are not square (DVD and
    // broadcast video) make it wider or narrower than its stored size.
    if (task.SourceSarNum > 0 && task.SourceSarDen > 0 && task.SourceSarNum != task.SourceSarDen)
        sw = std::max<int64_t>(1, roundHalfEven(static_cast<double>(sw) * task.SourceSarNum / task.SourceSarDen));

    if (int64_t{task.Width} + task.Height == 0)
        o.DisableVideo = true;
    else if (autoAspect)
        fitPicture(task.Width, task.Height, sw, sh, o);

    o.FileExt = ext;
    o.FileName = FreeOutputName(OutputNamingFor(task, settings, ext));

    if (task.ClipOn) {
        if (settings.ClipAccuracy)
            o.TimeStart = task.ClipStart;
        o.TimeLength = task.ClipEnd - task.ClipStart;
    }
    o.DisableSubtitle = true;

    if (flags.FinalPass) {
        if (task.Width > 0 && task.Height > 0)
            o.FrameAspectRatio = FormatJobNumber(static_cast<double>(task.Width) / task.Height);
        o.CustomHook = false;
    } else {
        o.CustomHook = task.EffectOn;
    }

    out = std::move(o);
    return true;
}

std::string TOutputNaming::Candidate(int n) const
{
    const std::string tail = (n <= 0 ? std::string("_(new)") : "_(new_" + std::to_string(n) + ")") + Ext;
    // Room is kept for the hidden name that holds the output's name while it is written.
    return Folder + FitBaseName(Base, tail.size() + kReservedNameExtraBytes) + tail;
}

std::string FitBaseName(const std::string& base, size_t tailBytes)
{
    if (tailBytes >= kMaxFileNameBytes || base.size() + tailBytes <= kMaxFileNameBytes)
        return base;
    size_t keep = kMaxFileNameBytes - tailBytes;
    // Back to the first byte of a character: continuation bytes are 10xxxxxx.
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
        --keep;
    return base.substr(0, keep);
}

TOutputNaming OutputNamingFor(const TTree& task, const TJobSettings& settings,
                              const std::string& ext)
{
    TOutputNaming n;
    n.Ext = ext;
    if (task.IsMerge) {
        n.Folder = settings.MergeFolder;
        n.Base = "Merge_Temp";
    } else {
        n.Folder = task.OutputFolder.empty() ? settings.OutputFolder : task.OutputFolder;
        n.Base = fs::path(task.OutputName).filename().stem().string();
    }
    if (!n.Folder.empty() && n.Folder.back() != '/')
        n.Folder += '/';
    return n;
}

std::string FreeOutputName(const TOutputNaming& naming)
{
    int n = 0;
    std::string name = naming.Candidate(n);
    while (OutputNameTaken(name) && n < std::numeric_limits<int>::max())
        name = naming.Candidate(++n);
    return name;
}

bool OutputNameTaken(const std::string& path)
{
    std::error_code ec;
    // A name held for an output still being written is as taken as a file there.
    return fs::exists(fs::symlink_status(path, ec)) || fs::exists(fs::symlink_status(ReservedNameOf(path), ec));
}
