#include "convert/CompletionSound.h"

#include <SDL.h>

#include <algorithm>

std::atomic<int> TCompletionSound::started_{0};

TCompletionSound::TCompletionSound() = default;

TCompletionSound::~TCompletionSound()
{
    closeFinished(true);
    if (audioReady_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void TCompletionSound::closeFinished(bool all)
{
    for (auto it = devices_.begin(); it != devices_.end();) {
        if (all || SDL_GetQueuedAudioSize(*it) == 0) {
            SDL_CloseAudioDevice(*it);
            it = devices_.erase(it);
        } else {
            ++it;
        }
    }
}

bool TCompletionSound::Play(const std::string& wavPath)
{
    if (!audioReady_) {
        // The program answers the ending signals itself; SDL's own handlers would swallow them.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The subsystem is counted by SDL, so the preview player's use of it is not disturbed.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        audioReady_ = true;
    }
    closeFinished(false);

    SDL_AudioSpec wav{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(wavPath.c_str(), &wav, &buffer, &length))
        return false;
    wav.callback = nullptr;
    wav.userdata = nullptr;
    // A file that claims an absurd rate (1 Hz) would make SDL's device thread sleep for minutes
    // per buffer, and closing the device waits for it: such a sound plays at a real rate.
    wav.freq = std::clamp(wav.freq, 8000, 192000);
    // A device still playing a sound of the same form takes the next one after it; some
    // outputs offer a single device only.
    SDL_AudioDeviceID device = 0;
    if (!devices_.empty() && wav.freq == wavFormat_.freq && wav.format == wavFormat_.format &&
        wav.channels == wavFormat_.channels) {
        device = devices_.back();
    } else {
        device = SDL_OpenAudioDevice(nullptr, 0, &wav, nullptr, 0);
        if (device == 0) {
            SDL_FreeWAV(buffer);
            return false;
        }
        devices_.push_back(device);
        wavFormat_ = {wav.freq, wav.format, wav.channels};
    }
    // The device keeps its own copy of the queued samples.
    const int queued = SDL_QueueAudio(device, buffer, length);
    SDL_FreeWAV(buffer);
    if (queued != 0)
        return false;
    SDL_PauseAudioDevice(device, 0);
    ++started_;
    return true;
}
