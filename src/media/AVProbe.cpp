/*
 * Wraps an engine probe that is created on first open from the shared media loader's engine and
 * then kept. Every query forwards to it; until it exists, each query returns failure, a zero
 * count, empty text or -1, and AtEnd reports true. error_ is set only by a failed engine lookup or
 * by the last open, and LastError prefers the engine probe's own message when that is not empty.
 */
#include "media/AVProbe.h"

#include "media/MediaLoader.h"

TAVProbe::TAVProbe() = default;
TAVProbe::~TAVProbe() = default;

bool TAVProbe::LibrariesLoaded() { return MediaLoader::LibrariesLoaded(); }
bool TAVProbe::LoadLibraries(const std::string& folder) { return MediaLoader::LoadLibraries(folder); }

bool TAVProbe::ensureProbe()
{
    // Once created, the probe is reused for every later open.
    if (probe_)
        return true;
    zengine::IEngine* engine = MediaLoader::Engine();
    if (!engine) {
        error_ = "The media libraries are not loaded.";
        return false;
    }
    probe_ = engine->CreateProbe();
    return probe_ != nullptr;
}

bool TAVProbe::OpenMedia(const std::string& path, const std::string& formatName)
{
    if (!ensureProbe())
        return false;
    const bool ok = probe_->Open(path, formatName);
    // A successful open clears the stored error; a failed one copies the engine's message.
    error_ = ok ? std::string() : probe_->LastError();
    return ok;
}

void TAVProbe::CloseMedia()
{
    if (probe_)
        probe_->Close();
}

bool TAVProbe::IsOpen() const { return probe_ && probe_->IsOpen(); }

std::string TAVProbe::LastError() const
{
    if (probe_ && !probe_->LastError().empty())
        return probe_->LastError();
    return error_;
}

std::string TAVProbe::InfoText() const { return probe_ ? probe_->InfoText() : std::string(); }

bool TAVProbe::GetFileInfo(TFileStreamInfo& info) const
{
    // The record is reset first, so a missing probe or a failed query leaves default values.
    info = {};
    return probe_ && probe_->FileInfo(info);
}

bool TAVProbe::GetVideoInfo(TVideoStreamInfo& info) const
{
    info = {};
    return probe_ && probe_->VideoInfo(info);
}

bool TAVProbe::GetAudioInfo(TAudioStreamInfo& info) const
{
    info = {};
    return probe_ && probe_->AudioInfo(info);
}

bool TAVProbe::GetTracksInfo(TTracksInfo& info) const
{
    info = {};
    return probe_ && probe_->TracksInfo(info);
}

int TAVProbe::AudioStreamCount() const { return probe_ ? probe_->AudioStreamCount() : 0; }
int TAVProbe::VideoStreamCount() const { return probe_ ? probe_->VideoStreamCount() : 0; }
bool TAVProbe::DecodeNextFrame() { return probe_ && probe_->DecodeNextFrame(); }
// Reporting the end when there is no probe lets a loop that waits for AtEnd stop.
bool TAVProbe::AtEnd() const { return !probe_ || probe_->AtEnd(); }
bool TAVProbe::SeekMedia(int64_t positionUs) { return probe_ && probe_->Seek(positionUs); }
bool TAVProbe::CopyFrameTo(TFastDIB& bitmap) { return probe_ && probe_->CopyFrameTo(bitmap); }
int64_t TAVProbe::FramePosition() const { return probe_ ? probe_->FramePosition() : -1; }
