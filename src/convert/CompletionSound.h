#pragma once

#include <atomic>
#include <string>
#include <vector>

// The sound that marks a finished task: a WAVE file played through SDL2 without waiting for it.
// Each call opens an output device of its own, so sounds of tasks that end close together play
// over each other; devices whose sound is over are closed at the next call and at the end.
// A missing, unreadable or broken file, or no sound output at all, plays nothing and says
// nothing.
class TCompletionSound {
public:
    TCompletionSound();
    ~TCompletionSound();
    TCompletionSound(const TCompletionSound&) = delete;
    TCompletionSound& operator=(const TCompletionSound&) = delete;

    // Starts playing `wavPath`; returns at once. True when the sound started.
    bool Play(const std::string& wavPath);

    // How many sounds have started in this process (tests count them).
    static int Started() { return started_.load(); }

private:
    void closeFinished(bool all);

    bool audioReady_ = false;
    struct Form {
        int freq = 0;
        unsigned short format = 0;
        unsigned char channels = 0;
    } wavFormat_;
    std::vector<unsigned> devices_;
    static std::atomic<int> started_;
};
