#include "convert/RunProgress.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Halves go to the even neighbour, as everywhere in the program's rounding.
int64_t roundEven(double v)
{
    return static_cast<int64_t>(std::nearbyint(v));
}

// One round of shortening the path part of a job line; false when nothing more can go.
bool shortenOnce(QString& path)
{
    const qsizetype root = path.indexOf('/');
    // The marker of the previous round goes, unless it is the one right after the root.
    const qsizetype marker = path.indexOf(QStringLiteral("/.."));
    if (marker >= 0 && marker > root)
        path.remove(marker, 3);

    // From the end: the last separator not preceded by a point, then on toward the start the
    // next one not followed by a point. The folders between them become "..".
    qsizetype last = -1;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (path[i] == '/' && (i == 0 || path[i - 1] != '.')) {
            last = i;
            break;
        }
    }
    if (last < 0)
        return false;
    qsizetype first = -1;
    for (qsizetype i = last - 1; i >= 0; --i) {
        if (path[i] == '/' && (i + 1 >= path.size() || path[i + 1] != '.')) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return false;
    path = path.left(first + 1) + QStringLiteral("..") + path.mid(last);
    return true;
}

}  // namespace

std::string RunTimeText(int64_t microseconds)
{
    const int64_t seconds = std::max<int64_t>(microseconds, 0) / 1000000;
    char text[64];
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

int64_t RemainingTime(int value, int maximum, int64_t elapsed)
{
    if (value <= 0)
        return -1;
    return roundEven(static_cast<double>(maximum - value) / value * static_cast<double>(elapsed));
}

int64_t RunRemainingTime(double workDone, int value, int maximum, int64_t elapsed)
{
    if (!(workDone > 0))
        return RemainingTime(value, maximum, elapsed);
    if (workDone >= 1)
        return 0;
    return roundEven((1 - workDone) / workDone * static_cast<double>(elapsed));
}

std::string RemainingTimeText(int64_t microseconds)
{
    return microseconds < 0 ? std::string("??:??:??") : RunTimeText(microseconds);
}

int TaskPercent(int64_t currentDuration, int64_t totalDuration)
{
    if (totalDuration <= 0)
        return -1;
    const double p = static_cast<double>(currentDuration) / static_cast<double>(totalDuration) * 100.0;
    return static_cast<int>(std::clamp<int64_t>(roundEven(p), 0, 100));
}

int TotalPercent(int percent, int index, int count)
{
    if (count <= 0)
        return std::clamp(percent, 0, 100);
    const double t = static_cast<double>(percent) / count + 100.0 / count * index;
    return static_cast<int>(std::clamp<int64_t>(roundEven(t), 0, 100));
}

int TrayImageIndex(int totalPercent)
{
    return std::clamp(totalPercent, 0, 100) / 10;
}

std::string JobLine(int index, int count, const std::string& outputFile)
{
    const QString prefix = QStringLiteral("Current Clip [%1/%2]: ").arg(index + 1).arg(count);
    QString path = QString::fromStdString(outputFile);
    // Every round takes away at least one folder, so the cap is only a guard.
    for (int round = 0; round < 4096 && prefix.size() + path.size() > kJobLineMax; ++round) {
        if (!shortenOnce(path))
            break;
    }
    QString line = prefix + path;
    if (line.size() > kJobLineMax) {
        qsizetype keep = kJobLineMax;
        if (line[keep - 1].isHighSurrogate())
            --keep;  // never half a character
        line = line.left(keep) + QStringLiteral("..");
    }
    return line.toStdString();
}

std::string RunningTaskText(int index, int count, const std::string& outputFile)
{
    // The folder is the one the job line shows; a line of its own has no room for it.
    const size_t slash = outputFile.find_last_of('/');
    return "[" + std::to_string(index + 1) + "/" + std::to_string(count) + "] " +
           (slash == std::string::npos ? outputFile : outputFile.substr(slash + 1));
}

bool WaitingAnimationRuns(const std::string& gaugeText)
{
    return gaugeText.empty() || gaugeText.find('C') != std::string::npos;
}

std::string ConvertingText(int dotCount)
{
    const int dots = dotCount >= 1 && dotCount <= 3 ? dotCount : 0;
    return "Converting" + std::string(static_cast<size_t>(dots), '.');
}

int NextDotCount(int dotCount)
{
    return dotCount >= 1 && dotCount < 4 ? dotCount + 1 : 1;
}

int NextWaitingGaugeValue(int value)
{
    return value >= 99 || value < 0 ? 1 : value + 1;
}

TRunRect FitRect(const TRunRect& source, const TRunRect& target)
{
    TRunRect r = target;
    if (source.Width() <= 0 || source.Height() <= 0 || target.Width() <= 0 || target.Height() <= 0)
        return r;
    const double a = static_cast<double>(source.Width()) / target.Width();
    const double b = static_cast<double>(source.Height()) / target.Height();
    if (a >= b) {
        const int c = static_cast<int>(roundEven((target.Height() - source.Height() / a) / 2.0));
        r.Top = target.Top + c;
        r.Bottom = target.Bottom - c;
    } else {
        const int c = static_cast<int>(roundEven((target.Width() - source.Width() / b) / 2.0));
        r.Left = target.Left + c;
        r.Right = target.Right - c;
    }
    return r;
}
