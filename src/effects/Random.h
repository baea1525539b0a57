#pragma once

#include <chrono>
#include <cstdint>

// The effects' pseudo-random generator: a 32-bit linear congruential generator
// (seed = seed * 0x08088405 + 1; Random(n) = the new seed scaled to 0 .. n - 1).
// The effects reseed it from the high-resolution clock; a test gives it a counter of its own to
// fix the seeds. Each stream of pictures (a task being converted, the effect dialog's preview)
// has its own generator in its effect state, so none steps another's sequence.
class TRandom {
public:
    static constexpr uint32_t Multiplier = 0x08088405u;
    static constexpr uint32_t Increment = 1u;

    static constexpr uint32_t Step(uint32_t seed) { return seed * Multiplier + Increment; }

    // Scales an already advanced seed to 0 .. n - 1 (n >= 1): the second half of Random(n).
    static constexpr uint32_t Scale(uint32_t seed, uint32_t n)
    {
        return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
    }

    // Uniform integer in 0 .. n - 1 (0 when n <= 0); advances the generator by one step.
    int32_t Random(int32_t n)
    {
        state_ = Step(state_);
        return n > 0 ? static_cast<int32_t>(Scale(state_, static_cast<uint32_t>(n))) : 0;
    }

    void SetSeed(uint32_t seed) { state_ = seed; }
    uint32_t Seed() const { return state_; }

    // Read by Reseed instead of the clock when set (tests).
    using TCounter = uint64_t (*)();
    TCounter Counter = nullptr;

    // Sets the seed from the high-resolution counter (or from Counter).
    void Reseed() { state_ = static_cast<uint32_t>(Counter ? Counter() : Ticks()); }

    // The system's high-resolution time counter: the processor's time-stamp counter where there
    // is one (cheap enough to be read once a pixel), the monotonic clock elsewhere.
    static uint64_t Ticks()
    {
#if defined(__x86_64__) || defined(__i386__)
        return __builtin_ia32_rdtsc();
#else
        return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
    }

private:
    uint32_t state_ = 0;
};
