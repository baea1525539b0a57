// Times the effect chain on a 1280x720 picture, single thread: the whole chain with every effect
// at its maximum level except Old Film, each effect alone, and one plain memory pass (memcpy of
// the picture) as the yardstick. Times are the thread's processor time (the machine is shared, so
// wall-clock medians wander with the load); the best wall-clock run is printed beside it.
//
//   effects_bench [iterations]

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "effects/EffectState.h"
#include "effects/Effects.h"
#include "effects/OldFilm.h"
#include "effects/Random.h"
#include "tasks/TaskRecord.h"

namespace {

constexpr int W = 1280, H = 720;

// Builds a w x h picture of 3 bytes a pixel: a horizontal, a vertical and a diagonal ramp, each
// mixed with bits of a linear congruential sequence. The sequence always starts from the same
// seed, so every run of the program times the same pixels.
TFastDIB MakePicture(int w, int h)
{
    TFastDIB p;
    p.SetSize(w, h, 3);
    uint32_t s = 12345;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = p.Row(y);
        for (int x = 0; x < w; ++x) {
            // The first byte adds the top 4 bits of s (0..15) to the ramp, e.g. x = 640 of 1280
            // gives 127..142; the second adds the top 8 bits and wraps through & 255; the third
            // XORs in the top 3 bits.
            s = s * 1664525u + 1013904223u;
            row[3 * x] = static_cast<uint8_t>((x * 255 / w + (s >> 28)) & 255);
            row[3 * x + 1] = static_cast<uint8_t>((y * 255 / h + (s >> 24)) & 255);
            row[3 * x + 2] = static_cast<uint8_t>(((x + y) * 255 / (w + h)) ^ (s >> 29));
        }
    }
    return p;
}

// A texture that hands out the same light frame again and again.
class StillTexture : public TTextureSource {
public:
    // A 320x240 picture with each byte mapped to 200 + b % 56, which lies in 200..255, so the
    // texture is light. Decoding and seeking always succeed and AtEnd never reports an end, so the
    // texture never runs out however many frames the Old Film step asks for.
    StillTexture() { frame_ = MakePicture(320, 240); for (auto& b : frame_.Bits) b = static_cast<uint8_t>(200 + b % 56); }
    bool DecodeNextFrame() override { return true; }
    bool AtEnd() override { return false; }
    bool SeekMedia(int64_t) override { return true; }
    bool CopyFrameTo(TFastDIB& bitmap) override { bitmap = frame_; return true; }

private:
    TFastDIB frame_;
};

// cpu holds the median of the thread's processor times and wall holds the fastest wall-clock run,
// both in milliseconds.
struct Result {
    std::string name;
    double cpu = 0, wall = 0;
};

// CLOCK_THREAD_CPUTIME_ID counts only the calling thread's processor time, so other load on the
// machine is left out; seconds and nanoseconds are both converted to milliseconds.
double ThreadMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs op iterations + 2 times. The two runs with i = -2 and -1 warm the caches and are not
// recorded. iterations must be at least 1, or the sorted vector is empty when it is indexed.
Result Time(const std::string& name, const TFastDIB& source, int iterations,
            const std::function<void(TFastDIB&)>& op)
{
    TFastDIB pic;
    std::vector<double> cpu, wall;
    for (int i = -2; i < iterations; ++i) {
        pic = source;  // every run starts from the same picture; the copy is not timed
        const double c0 = ThreadMs();
        const auto t0 = std::chrono::steady_clock::now();
        op(pic);
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = ThreadMs();
        if (i >= 0) {
            cpu.push_back(c1 - c0);
            wall.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    std::sort(cpu.begin(), cpu.end());
    // Takes the element at size / 2 after sorting: the true middle for an odd count, and the upper
    // of the two middles for an even one (50 runs give index 25).
    return {name, cpu[cpu.size() / 2], *std::min_element(wall.begin(), wall.end())};
}

}  // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number, and max raises that to 1, so Time always records
    // at least one run.
    const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const TFastDIB source = MakePicture(W, H);
    TEffectState state;
    // A fixed seed makes the Noise and Old Film randomness the same sequence on every run of the
    // program. The state still advances from one timed run to the next.
    state.Random.SetSeed(1);

    TEffectLevels max;
    max.Brightness = 255;
    max.Mosaic = 30;
    max.Contrast = 255;
    max.Saturation = 255;
    max.Blur = 10;
    max.Sharpen = 10;
    max.Emboss = 10;
    max.Noise = 255;
    max.Red = max.Green = max.Blue = 255;

    std::vector<Result> rows;
    // The static target is copied from source on the first call only, so its allocation falls in a
    // warm-up run. Later calls time just the memcpy of the picture's bytes.
    rows.push_back(Time("memory pass (memcpy of the picture)", source, iterations, [&](TFastDIB& p) {
        static TFastDIB target = source;
        std::memcpy(target.Bits.data(), p.Bits.data(), p.Bits.size());
    }));
    // The baseline for the last printed column: every row's median processor time is divided by
    // this one.
    const double pass = rows.back().cpu;

    rows.push_back(Time("whole chain, every level at its maximum but Old Film", source, iterations,
                        [&](TFastDIB& p) { RunEffectChain(p, max, state); }));
    rows.push_back(Time("Brightness 255", source, iterations, [](TFastDIB& p) {
        // The table is built inside the timed operation, so its cost is part of the row.
        const TByteTable t = LightnessTable(255);
        ApplyChannelTables(p, t, t, t);
    }));
    rows.push_back(Time("Brightness -100", source, iterations, [](TFastDIB& p) {
        const TByteTable t = LightnessTable(-100);
        ApplyChannelTables(p, t, t, t);
    }));
    rows.push_back(Time("Mosaic 30", source, iterations, [](TFastDIB& p) { Mosaic(p, 30); }));
    rows.push_back(Time("Contrast 255", source, iterations, [](TFastDIB& p) {
        const TByteTable t = ContrastTable(255);
        ApplyChannelTables(p, t, t, t);
    }));
    rows.push_back(Time("Saturation 255", source, iterations, [](TFastDIB& p) { Saturate(p, 511); }));
    rows.push_back(Time("Blur 10 (10 passes)", source, iterations, [](TFastDIB& p) {
        for (int r = 1; r <= 10; ++r)
            BlurPass(p, r);
    }));
    rows.push_back(Time("Sharpen 10", source, iterations,
                        [](TFastDIB& p) { Convolve5(p, 10, SharpenWeights); }));
    rows.push_back(Time("Emboss 10", source, iterations,
                        [](TFastDIB& p) { Convolve5(p, 10, EmbossWeights); }));
    rows.push_back(Time("Noise 255", source, iterations, [&](TFastDIB& p) { AddNoise(p, 255, state.Random); }));
    rows.push_back(Time("Red 255, Green -255, Blue 100 (one pass)", source, iterations, [](TFastDIB& p) {
        ApplyChannelTables(p, LightnessTable(255), LightnessTable(-255), LightnessTable(100));
    }));
    // Identity tables for green and blue show what one changed channel costs next to the
    // three-table pass above.
    rows.push_back(Time("Red 255 alone", source, iterations, [](TFastDIB& p) {
        ApplyChannelTables(p, LightnessTable(255), IdentityTable(), IdentityTable());
    }));

    // For information: the Old Film step (lines, break-up with one clock reseed per pixel,
    // texture scaled from 320x240 and multiplied in) and ApplyEffects on a whole frame.
    StillTexture texture;
    // The texture must be attached and the lines reset for width W before the Old Film row. It is
    // detached again before the ApplyEffects row, which runs without a texture.
    state.Texture = &texture;
    ResetOldFilmLines(state, 30, W);
    rows.push_back(Time("Old Film 30 alone (info)", source, iterations, [&](TFastDIB& p) {
        TEffectLevels l;
        l.OldFilm = 30;
        RunEffectChain(p, l, state);
    }));
    state.Texture = nullptr;
    rows.push_back(Time("ApplyEffects, whole 1280x720 frame, maxima but Old Film", source, iterations,
                        [&](TFastDIB& p) {
                            // The task record is filled inside the timed operation on every run,
                            // so its setup is part of the time. It copies the same maxima as the
                            // chain row so the two rows can be compared.
                            TTree task;
                            task.EffectWholeFrame = true;
                            task.Brightness = max.Brightness;
                            task.Mosaic = max.Mosaic;
                            task.Contrast = max.Contrast;
                            task.Saturation = max.Saturation;
                            task.Blur = max.Blur;
                            task.Sharpen = max.Sharpen;
                            task.Emboss = max.Emboss;
                            task.Noise = max.Noise;
                            task.Red = task.Green = task.Blue = 255;
                            ApplyEffects(p, task, state);
                        }));

    std::printf("effects_bench: %dx%d, 3 bytes a pixel, single thread, %d timed runs each\n", W, H,
                iterations);
    std::printf("%-58s %13s %13s %14s\n", "what", "cpu ms median", "wall ms best",
                "x memory pass");
    // The memory pass row divides by itself and prints 1.0.
    for (const Result& r : rows)
        std::printf("%-58s %13.3f %13.3f %14.1f\n", r.name.c_str(), r.cpu, r.wall, r.cpu / pass);
    return 0;
}
