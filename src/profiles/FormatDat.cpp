/*
 * Reads the built-in profile table. ReadLines loads a file and SplitLines cuts it into lines
 * without their CR. Parse walks those lines record by record, giving each record a RecordReader
 * that tracks the position, whether the file ran out and the record's first fault. Fields are
 * found by their place in the record, not by tag. The exceptions are the optional encoder-list,
 * encoder, Norm and Formate lines, which are taken only when the next line carries their tag.
 * SortAndRenumberCategories then groups the parsed profiles by category.
 */
#include "profiles/FormatDat.h"

#include "profiles/ProfileText.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace FormatDat {

namespace {

// The text between a line's first '>' and the next '<' (or the end of the line).
std::string tagValue(const std::string& line)
{
    const auto open = line.find('>');
    if (open == std::string::npos)
        return {};
    // For "<Width>640</Width>", open is 6 and close is 10, giving "640"; when no '<' follows, the
    // rest of the line is taken.
    const auto close = line.find('<', open + 1);
    return line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// The texts between the 1st and 2nd, 3rd and 4th … double quote; at most `count` of them.
std::vector<std::string> quotedValues(const std::string& line, size_t count)
{
    std::vector<std::string> values;
    size_t pos = 0;
    while (values.size() < count) {
        const auto open = line.find('"', pos);
        if (open == std::string::npos)
            break;
        const auto close = line.find('"', open + 1);
        if (close == std::string::npos)
            break;
        values.push_back(line.substr(open + 1, close - open - 1));
        // The search resumes after the closing quote, so quotes pair up in order; an unpaired last
        // quote ends the scan.
        pos = close + 1;
    }
    return values;
}

bool contains(const std::string& line, const char* what)
{
    return line.find(what) != std::string::npos;
}

std::string lineName(size_t index)
{
    // Indices count from zero; messages name lines from one.
    return "format.dat, line " + std::to_string(index + 1);
}

// Reads one record starting at `start`. Every access is checked against the end of the file.
class RecordReader {
public:
    RecordReader(const std::vector<std::string>& lines, size_t start) : lines_(lines), pos_(start) {}

    size_t pos() const { return pos_; }
    bool cutShort() const { return cutShort_; }
    const std::string& fault() const { return fault_; }

    // The next line, or nothing at the end of the file (the record is then cut short).
    const std::string* take()
    {
        if (pos_ >= lines_.size()) {
            cutShort_ = true;
            return nullptr;
        }
        return &lines_[pos_++];
    }
    void skip() { take(); }

    std::string text()
    {
        const std::string* l = take();
        return l ? tagValue(*l) : std::string();
    }

    int32_t integer(const char* field)
    {
        // The index is taken before take() advances, so a fault names the line the value was on.
        const size_t at = pos_;
        const std::string* l = take();
        if (!l)
            return 0;
        return number(tagValue(*l), field, at);
    }

    int32_t number(const std::string& value, const char* field, size_t at)
    {
        if (auto n = ProfileText::ParseInt32(value))
            return *n;
        // Only a record's first fault is kept; the field still gets 0 so the remaining fields are
        // read in step.
        if (fault_.empty())
            fault_ = lineName(at) + ": " + field + " \"" + value + "\" is not a whole number.";
        return 0;
    }

    // An optional tag line: "<Tag>" holds the value, "<Tag/>" is an empty value; any other
    // line is left for the next step.
    bool optional(const char* open, const char* empty, std::string& value)
    {
        // At the end of the file this returns false without setting cutShort; the closing-line
        // skips then notice the end.
        if (pos_ >= lines_.size())
            return false;
        const std::string& l = lines_[pos_];
        if (contains(l, open)) {
            value = tagValue(l);
            ++pos_;
            return true;
        }
        if (empty && contains(l, empty)) {
            value.clear();
            ++pos_;
            return true;
        }
        return false;
    }

    void optionalInteger(const char* open, const char* field, int32_t& value)
    {
        const size_t at = pos_;
        std::string text;
        // No empty form is accepted here, so without a "<Norm>"-style line the field keeps its
        // current value.
        if (optional(open, nullptr, text))
            value = number(text, field, at);
    }

    void setFault(std::string f)
    {
        if (fault_.empty())
            fault_ = std::move(f);
    }

private:
    const std::vector<std::string>& lines_;
    size_t pos_;
    bool cutShort_ = false;
    std::string fault_;
};

}  // namespace

std::optional<std::vector<std::string>> ReadLines(const std::string& path)
{
    // The unique_ptr closes the file on every return path.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
        return std::nullopt;
    std::string bytes;
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
        bytes.append(buf, n);
    // A read error gives nothing rather than a partial text.
    if (std::ferror(f.get()))
        return std::nullopt;

    return SplitLines(bytes);
}

std::vector<std::string> SplitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // A last line without '\n' is kept, a trailing '\n' adds no empty line, and empty input gives
    // no lines; one '\r' before each '\n' is dropped.
    while (start < bytes.size()) {
        auto end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        size_t len = end - start;
        if (len > 0 && bytes[start + len - 1] == '\r')
            --len;
        lines.emplace_back(bytes, start, len);
        start = end + 1;
    }
    return lines;
}

ParseResult Parse(const std::vector<std::string>& lines)
{
    ParseResult result;
    size_t at = 1;  // line 0 is never examined
    while (true) {
        // Running out of lines between records means the closing line is missing; the records read
        // so far are kept.
        if (at >= lines.size()) {
            result.problems.push_back("format.dat ends without its closing \"</Product>\" line.");
            break;
        }
        if (contains(lines[at], "</Product>"))
            break;

        // A fresh reader per record keeps one record's fault from carrying into the next.
        RecordReader r(lines, at);
        TFormat f;
        const size_t head = r.pos();
        // Cannot be null: `at` was checked against lines.size() above.
        const std::string* headLine = r.take();
        const auto q = quotedValues(*headLine, 5);
        if (q.size() < 5) {
            // The record is still read line by line so that the position lands on the next record.
            r.setFault(lineName(head) + ": the profile line lacks its five quoted values.");
        } else {
            f.Id = r.number(q[0], "Id", head);
            f.Extension = q[1];
            f.FormatCode = q[2];
            f.IconName = q[3];
            f.categoryid = r.number(q[4], "categoryid", head);
        }
        f.Name = r.text();
        f.BuiltInName = f.Name;
        // Skipped lines are consumed unread, keeping later fields at their fixed offsets.
        r.skip();
        f.Description = r.text();
        f.SizeList = r.text();
        f.FrameRateList = r.text();
        f.VideoBitrateList = r.text();
        f.AudioBitrateList = r.text();
        f.SampleRateList = r.text();
        f.ChannelsList = r.text();
        r.optional("<AudioEnclist>", "<AudioEnclist/>", f.AudioEnclist);
        r.optional("<VideoEnclist>", "<VideoEnclist/>", f.VideoEnclist);
        r.skip();
        f.Width = r.integer("Width");
        r.skip();
        f.Height = r.integer("Height");
        f.Video_Bitrate = r.integer("Video_Bitrate");
        // The stored rate is in thousandths: 29970 becomes 29.97.
        f.Frame_Rate = r.integer("Frame_Rate") / 1000.0;
        f.Sample_Rate = r.integer("Sample_Rate");
        f.Audio_Bitrate = r.integer("Audio_Bitrate");
        f.Channels = r.integer("Channels");
        f.Interpolation = r.integer("Interpolation");
        f.ResizeStyle = r.integer("ResizeStyle");
        f.Zoom = r.integer("Zoom");
        // Checked before the optional lines, which never set cutShort; a record ending inside its
        // fixed part is dropped and reading stops.
        if (r.cutShort()) {
            result.problems.push_back("format.dat ends inside the profile that starts on line " +
                                      std::to_string(head + 1) + ".");
            break;
        }
        r.optional("<AudioEncoder>", "<AudioEncoder/>", f.AudioEncoder);
        r.optional("<VideoEncoder>", "<VideoEncoder/>", f.VideoEncoder);
        r.optionalInteger("<Norm>", "Norm", f.Norm);
        r.optionalInteger("<Formate>", "Formate", f.Formate);
        r.skip();  // the two closing lines of the record
        r.skip();

        // A faulty record is reported but its lines were consumed, so the next record still starts
        // at r.pos().
        if (r.fault().empty())
            result.formats.push_back(std::move(f));
        else
            result.problems.push_back(r.fault() + " The profile is left out.");
        at = r.pos();
        // Here cutShort means the closing skips ran past the end, so no "</Product>" line can
        // follow.
        if (r.cutShort()) {
            result.problems.push_back("format.dat ends without its closing \"</Product>\" line.");
            break;
        }
    }
    return result;
}

void SortAndRenumberCategories(std::vector<TFormat>& formats)
{
    std::stable_sort(formats.begin(), formats.end(),
                     [](const TFormat& a, const TFormat& b) { return a.categoryid < b.categoryid; });
    int32_t counter = 1;
    int32_t remembered = 0;
    // The original ids are copied because entries are overwritten as the loop goes, and each is
    // compared with the already renumbered entry before it.
    std::vector<int32_t> stored;
    stored.reserve(formats.size());
    for (const auto& f : formats)
        stored.push_back(f.categoryid);
    for (size_t i = 1; i < formats.size(); ++i) {
        // For 1,1,3,3,7, i=2 sees 3 against 1 and counts 2. i=3 sees 3 against the renumbered 2,
        // but it equals remembered, so there is no new count. i=4 sees 7 and counts 3, giving
        // 1,1,2,2,3.
        if (stored[i] != formats[i - 1].categoryid && stored[i] != remembered) {
            remembered = stored[i];
            ++counter;
        }
        if (stored[i] == remembered)
            formats[i].categoryid = counter;
    }
}

}  // namespace FormatDat
