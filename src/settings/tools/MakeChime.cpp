// Writes the default completion sound: a short two-note bell chime, 16-bit PCM mono WAV.
// Runs at build time; the output is the same on every run.
//
//   zandoval_make_chime <output.wav>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kSeconds = 0.95;
constexpr double kPi = 3.14159265358979323846;

// One struck bell note: a few partials, the higher ones dying away faster.
double bell(double t, double freq)
{
    if (t < 0)
        return 0;
    struct Partial { double ratio, gain, decay; };
    constexpr Partial partials[] = {
        {1.0, 1.0, 3.2}, {2.0, 0.38, 5.5}, {3.0, 0.12, 8.0}, {4.16, 0.06, 12.0},
    };
    double v = 0;
    for (const Partial& p : partials)
        v += p.gain * std::exp(-p.decay * t) * std::sin(2 * kPi * freq * p.ratio * t);
    // A 4 ms rise keeps the strike from clicking.
    const double attack = std::min(1.0, t / 0.004);
    return v * attack;
}

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.wav>\n", argv[0]);
        return 2;
    }
    const int frames = static_cast<int>(kRate * kSeconds);
    std::vector<double> mix(static_cast<size_t>(frames));
    double peak = 0;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // G5 then C6, a rising fourth.
        double v = 0.8 * bell(t, 783.99) + 0.9 * bell(t - 0.14, 1046.50);
        // The last 150 ms fade to silence so the sound ends without a click.
        const double left = kSeconds - t;
        if (left < 0.15)
            v *= std::max(0.0, left / 0.15);
        mix[static_cast<size_t>(i)] = v;
        peak = std::max(peak, std::fabs(v));
    }
    const double scale = peak > 0 ? 0.7 * 32767.0 / peak : 0;

    std::vector<uint8_t> wav;
    const uint32_t dataBytes = static_cast<uint32_t>(frames) * 2;
    putTag(wav, "RIFF");
    put32(wav, 36 + dataBytes);
    putTag(wav, "WAVE");
    putTag(wav, "fmt ");
    put32(wav, 16);
    put16(wav, 1);         // PCM
    put16(wav, 1);         // mono
    put32(wav, kRate);
    put32(wav, kRate * 2); // bytes a second
    put16(wav, 2);         // bytes a frame
    put16(wav, 16);        // bits a sample
    putTag(wav, "data");
    put32(wav, dataBytes);
    for (double v : mix) {
        const long s = std::lround(v * scale);
        put16(wav, static_cast<uint16_t>(static_cast<int16_t>(std::max(-32768L, std::min(32767L, s)))));
    }

    // Written under a temporary name and renamed, so a broken build never leaves a truncated
    // file that looks finished.
    const std::string out = argv[1];
    const std::string tmp = out + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        std::perror(tmp.c_str());
        return 1;
    }
    const bool ok = std::fwrite(wav.data(), 1, wav.size(), f) == wav.size();
    if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::perror(out.c_str());
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
