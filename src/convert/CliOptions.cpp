/*
 * Reads the converter's argument list into a CliOptions record in one pass and returns the first
 * problem as a sentence, leaving the record partly filled when it does. Whole numbers go through
 * from_chars, and decimals through scaledDecimal, so that 0.5 seconds becomes exactly 500 ms.
 * Effect names and ranges come from the effect level table. The checks that involve more than one
 * option run only after the whole list has been read.
 */
#include "convert/CliOptions.h"

#include "editors/ClipMarkers.h"
#include "editors/EffectEdit.h"

#include <charconv>
#include <limits>

const char* const kCliUsageText =
    "Usage: zandoval-cli [options] FILE...\n"
    "       zandoval-cli [options] --watch DIR\n"
    "Converts each FILE with an output profile of Zandoval into the output folder.\n"
    "\n"
    "  --list-profiles          list the profiles (index, category, extension, name) and exit\n"
    "  --profile NAME|INDEX     the output profile (default: the program's current profile)\n"
    "  --output DIR             the output folder (default: the program's output folder)\n"
    "  --size WxH               frame size instead of the profile's\n"
    "  --video-bitrate KBPS     video bit rate in kilobits per second\n"
    "  --audio-bitrate KBPS     audio bit rate in kilobits per second\n"
    "  --clip START END         convert only this part; seconds (12.5) or [hh:]mm:ss[.fff]\n"
    "  --clip-mode accuracy|speed\n"
    "                           cut on the output side or seek the input (default: the\n"
    "                           program's preference)\n"
    "  --crop L T R B           keep the picture from column L and row T up to the right\n"
    "                           edge R and bottom edge B (source pixels)\n"
    "  --effect NAME=LEVEL      a picture effect over the whole frame; repeat for several.\n"
    "                           Brightness, Contrast, Saturation, Red, Green, Blue -255..255;\n"
    "                           Mosaic 0..30, Blur, Sharpen, Emboss 0..10, Noise 0..255,\n"
    "                           OldFilm 0..30 (names in any case)\n"
    "  --merge[=NAME]           join all FILEs, in the order given, into one output named\n"
    "                           NAME (default \"Merged Item 1\"): each is converted with the\n"
    "                           profile into a temporary piece, then the pieces are joined\n"
    "  --jobs N                 convert up to N files at once (0: one per processor core;\n"
    "                           default 1); outputs are still printed in the order given\n"
    "  --watch DIR              convert each media file that appears in DIR (not its\n"
    "                           subfolders) once it is complete: unchanged for the settle\n"
    "                           time and no longer open for writing. Runs until Ctrl+C or\n"
    "                           SIGTERM; a conversion going on is stopped and leaves no\n"
    "                           output. What was converted or failed is remembered in\n"
    "                           Watched.json in the settings folder and left alone by later\n"
    "                           runs until the file changes; a file that fails is reported\n"
    "                           once\n"
    "  --settle SECONDS         how long a watched file stays unchanged before it is\n"
    "                           converted (default 2)\n"
    "  --settings DIR           the folder of User.ini and Setup.ini\n"
    "  --dry-run                print each job's input and output options, convert nothing\n"
    "  --help                   show this text\n"
    "\n"
    "Each finished output is printed on a line of its own; progress goes to standard error.\n"
    "Exit status: 0 when every file was converted, 1 when one failed, 2 for a usage error.\n";

namespace {

// Accepts only a string that is one number from end to end and within T's range: "12" passes,
// while "", "12x", " 12", "+12" and a value beyond T's limits give nullopt.
template <typename T>
std::optional<T> wholeNumber(const std::string& s)
{
    T v{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

// A non-negative decimal "123" or "123.456" scaled by 10^digits, exactly (no binary rounding);
// further fraction digits are cut off.
std::optional<int64_t> scaledDecimal(const std::string& s, int digits)
{
    // For example, ("1.5", 3) splits into whole "1" and fraction "5", pads the fraction to "500"
    // and returns 1500. "2.34567" is cut to fraction "345" and gives 2345. ".5", "5." and "-1" are
    // refused.
    const size_t dot = s.find('.');
    const std::string whole = s.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    if (whole.empty() || (dot != std::string::npos && frac.empty()))
        return std::nullopt;
    for (char c : whole + frac)
        if (c < '0' || c > '9')
            return std::nullopt;
    // resize pads short fractions with zeros and truncates long ones, so the fraction always has
    // exactly `digits` digits.
    frac.resize(static_cast<size_t>(digits), '0');
    const auto w = wholeNumber<int64_t>(whole);
    const auto f = wholeNumber<int64_t>(frac);
    if (!w || !f)
        return std::nullopt;
    int64_t scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    // The check is w*scale + f <= max, rearranged so that nothing overflows before the test is
    // made.
    if (*w > (std::numeric_limits<int64_t>::max() - *f) / scale)
        return std::nullopt;
    return *w * scale + *f;
}

std::optional<int64_t> kilobits(const std::string& s)
{
    // Turns kilobits into bits: "128" gives 128000 and "0.5" gives 500; zero and any result above
    // the int32 maximum are refused.
    const auto v = scaledDecimal(s, 3);
    if (!v || *v <= 0 || *v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return v;
}

// Lowers ASCII letters only, so effect names compare the same in every locale.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// "Brightness=40" into `levels`; an empty string, or what is wrong.
std::string parseEffect(const std::string& text, TEffectLevels& levels)
{
    // The text is split at the first '='. Each slider's name that does not match is added to the
    // list shown in the message when no name matches.
    const size_t eq = text.find('=');
    if (eq == std::string::npos)
        return "--effect needs NAME=LEVEL, such as Brightness=40, not \"" + text + "\"";
    const std::string name = text.substr(0, eq), value = text.substr(eq + 1);
    std::string names;
    for (int slider = 0; slider < EffectLevelCount; ++slider) {
        if (lower(CliEffectName(slider)) != lower(name)) {
            names += (names.empty() ? "" : ", ") + CliEffectName(slider);
            continue;
        }
        const TLevelControl& c = LevelControl(slider);
        // A leading '+' is stripped when something follows it, because from_chars does not accept
        // one: "+40" reads as 40, while a lone "+" stays and fails.
        const auto level = wholeNumber<int32_t>(value.size() > 1 && value[0] == '+' ? value.substr(1) : value);
        if (!level || *level < c.Min || *level > c.Max)
            return "--effect " + CliEffectName(slider) + " needs a whole number from " + std::to_string(c.Min) +
                   " to " + std::to_string(c.Max) + ", not \"" + value + "\"";
        SetLevelAt(levels, slider, *level);
        return {};
    }
    return "--effect: unknown effect \"" + name + "\" (one of " + names + ")";
}

}  // namespace

std::string CliEffectName(int slider)
{
    std::string name;
    // Blanks are dropped, so a two-word caption becomes a single word.
    for (const char* c = LevelControl(slider).TabCaption; *c; ++c)
        if (*c != ' ')
            name += *c;
    return name;
}

std::string ParseCliOptions(const std::vector<std::string>& args, CliOptions& o)
{
    // i is shared with value(), which moves it onto the option's value; the loop's ++i then steps
    // past that value to the next argument.
    size_t i = 0;
    // Takes the next argument as the value of the current option.
    auto value = [&](std::string& out) -> bool {
        // Fails when the option is the last argument, and leaves i unchanged.
        if (i + 1 >= args.size())
            return false;
        out = args[++i];
        return true;
    };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        // "--" ends option parsing: every later argument is an input, even one that starts with
        // '-'.
        if (a == "--") {
            o.inputs.insert(o.inputs.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        }
        // An empty argument and a lone "-" count as input names, not as options.
        if (a.empty() || a[0] != '-' || a == "-") {
            o.inputs.push_back(a);
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--list-profiles") {
            o.listProfiles = true;
        } else if (a == "--dry-run") {
            o.dryRun = true;
        } else if (a == "--merge") {
            // A repeated --merge or --merge=NAME keeps only the last one given.
            o.merge = "Merged Item 1";
        } else if (a.rfind("--merge=", 0) == 0) {
            // 8 is the length of "--merge=".
            o.merge = a.substr(8);
            if (o.merge->empty())
                return "--merge=NAME needs a name after \"=\" (or --merge alone for \"Merged Item 1\")";
            if (o.merge->find('/') != std::string::npos)
                return "--merge=NAME needs a name without \"/\"";
        } else if (a == "--profile") {
            if (!value(v) || v.empty())
                return "--profile needs a profile name or index";
            o.profile = v;
        } else if (a == "--output") {
            if (!value(v) || v.empty())
                return "--output needs a folder";
            o.output = v;
        } else if (a == "--jobs" || a == "-j") {
            if (!value(v))
                return "--jobs needs a number of files to convert at once";
            // 0 stands for one job per processor core, so it is allowed; negatives and values over
            // 1024 are refused.
            const auto n = wholeNumber<int>(v);
            if (!n || *n < 0 || *n > 1024)
                return "--jobs needs a whole number from 0 (one per processor core) to 1024, not \"" + v + "\"";
            o.jobs = *n;
        } else if (a == "--watch") {
            if (!value(v) || v.empty())
                return "--watch needs a folder";
            o.watch = v;
        } else if (a == "--settle") {
            // Seconds become milliseconds: "2" gives 2000 and "0.5" gives 500, with at most a day
            // (86,400,000 ms). A missing value falls through to the same message.
            const auto ms = value(v) ? scaledDecimal(v, 3) : std::nullopt;
            if (!ms || *ms > 86'400'000)
                return "--settle needs a number of seconds such as 2 or 0.5";
            o.settleMs = *ms;
        } else if (a == "--settings") {
            if (!value(v) || v.empty())
                return "--settings needs a folder";
            o.settings = v;
        } else if (a == "--size") {
            if (!value(v))
                return "--size needs a frame size such as 640x480";
            // Either 'x' or '*' separates the two numbers: "640x480" and "640*480" both give 640
            // and 480, while in "640x480x2" the height part "480x2" fails.
            const size_t x = v.find_first_of("x*");
            const auto w = x == std::string::npos ? std::nullopt : wholeNumber<int32_t>(v.substr(0, x));
            const auto h = x == std::string::npos ? std::nullopt : wholeNumber<int32_t>(v.substr(x + 1));
            if (!w || !h || *w <= 0 || *h <= 0 || *w > 16384 || *h > 16384)
                return "--size needs a frame size such as 640x480, not \"" + v + "\"";
            o.size = std::array<int32_t, 2>{*w, *h};
        } else if (a == "--video-bitrate" || a == "--audio-bitrate") {
            if (!value(v))
                return a + " needs a bit rate in kilobits per second";
            const auto bits = kilobits(v);
            if (!bits)
                return a + " needs a bit rate in kilobits per second, not \"" + v + "\"";
            (a == "--video-bitrate" ? o.videoBitrate : o.audioBitrate) = *bits;
        } else if (a == "--clip") {
            std::string s, e;
            // Both times are taken before either is parsed, so a missing end fails here.
            if (!value(s) || !value(e))
                return "--clip needs a start and an end time";
            const auto start = ClipMarkers::ParseTime(s);
            const auto end = ClipMarkers::ParseTime(e);
            if (!start || !end)
                return "--clip needs times such as 12.5 or 00:01:02.5, not \"" + s + "\" \"" + e + "\"";
            // An end equal to the start would be an empty clip, so it is refused too.
            if (*end <= *start)
                return "--clip needs an end after its start";
            o.clip = std::array<int64_t, 2>{*start, *end};
        } else if (a == "--clip-mode") {
            // Only the lower-case words are accepted, unlike effect names, which ignore case.
            if (!value(v) || (v != "accuracy" && v != "speed"))
                return "--clip-mode needs \"accuracy\" or \"speed\"";
            o.clipAccuracy = v == "accuracy";
        } else if (a == "--crop") {
            std::array<int32_t, 4> c{};
            // Each edge takes the next argument; a missing or negative one stops with the same
            // message, so "--crop 0 0 640" fails.
            for (int32_t& edge : c) {
                std::optional<int32_t> n;
                if (value(v))
                    n = wholeNumber<int32_t>(v);
                if (!n || *n < 0)
                    return "--crop needs four pixel numbers: left, top, right and bottom";
                edge = *n;
            }
            // Right and bottom are edges, not sizes: "10 10 650 490" keeps a 640 x 480 picture.
            if (c[2] <= c[0] || c[3] <= c[1])
                return "--crop needs its right edge after its left and its bottom below its top";
            // Colour is stored for 2x2 pixels in most video: a narrower picture cannot be made.
            if (int64_t{c[2]} - c[0] < 2 || int64_t{c[3]} - c[1] < 2)
                return "--crop needs a rectangle at least 2 pixels wide and 2 pixels high";
            o.crop = c;
        } else if (a == "--effect") {
            if (!value(v))
                return "--effect needs NAME=LEVEL, such as Brightness=40";
            // The first --effect starts the record from TEffectLevels{}; later ones set their own
            // slider in the same record, and a slider named twice keeps its last level.
            if (!o.effects)
                o.effects = TEffectLevels{};
            if (std::string e = parseEffect(v, *o.effects); !e.empty())
                return e;
        } else {
            return "unknown option " + a + " (see --help)";
        }
    }
    // These checks follow the loop so that the order of the options on the line does not matter.
    if (o.watch && !o.inputs.empty())
        return "--watch takes no FILE: it converts the files that appear in its folder";
    if (o.watch && (o.merge || o.dryRun))
        return std::string("--watch cannot be used with ") + (o.merge ? "--merge" : "--dry-run");
    // A settle time is meaningful only while watching, so giving it alone is a usage error rather
    // than being ignored.
    if (o.settleMs && !o.watch)
        return "--settle applies only to --watch";
    return {};
}
