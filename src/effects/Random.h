#pragma once

#include <chrono>
#include <cstdint>

// The program's one pseudo-random generator: a 32-bit linear congruential generator
// (seed = seed * 0x08088405 + 1; Random(n) = the new seed scaled to 0 .. n - 1).
// The effects reseed it from the high-resolution clock; tests replace that clock to fix the seeds.
namespace Rand {

inline constexpr uint32_t Multiplier = 0x08088405u;
inline constexpr uint32_t Increment = 1u;

// The generator's state, one for each thread: conversions that run side by side and the
// preview never step each other's sequence.
inline thread_local uint32_t State = 0;

inline uint32_t Step(uint32_t seed) { return seed * Multiplier + Increment; }

// Uniform integer in 0 .. n - 1 (0 when n <= 0); advances the generator by one step.
inline int32_t Random(int32_t n)
{
    State = Step(State);
    return n > 0 ? static_cast<int32_t>((static_cast<uint64_t>(State) * static_cast<uint32_t>(n)) >> 32)
                 : 0;
}

// Scales an already advanced seed to 0 .. n - 1 (n >= 1): the second half of Random(n).
inline uint32_t Scale(uint32_t seed, uint32_t n)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
}

inline void SetSeed(uint32_t seed) { State = seed; }
inline uint32_t Seed() { return State; }

// Tests install a counter that Reseed reads instead of the clock; nullptr restores the clock.
using TCounter = uint64_t (*)();
inline TCounter TestCounter = nullptr;
inline void SetCounterForTesting(TCounter counter) { TestCounter = counter; }

// The system's high-resolution time counter: the processor's time-stamp counter where there is
// one (cheap enough to be read once a pixel), the monotonic clock elsewhere.
inline uint64_t Ticks()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_ia32_rdtsc();
#else
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// Sets the seed from the high-resolution counter (or from the counter a test installed).
inline void Reseed() { State = static_cast<uint32_t>(TestCounter ? TestCounter() : Ticks()); }

}  // namespace Rand
