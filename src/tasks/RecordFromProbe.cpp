/*
 * Builds the record of a new file row by opening the source on the media probe, gathering its
 * facts and closing the probe again, whether or not it opened. An unreadable file still gets a
 * record, built from default facts, with the probe's error kept beside it.
 */
#include "tasks/RecordFromProbe.h"

#include "media/AVProbe.h"
#include "tasks/FileAdding.h"

ProbedRecord RecordFromProbe(TAVProbe& probe, const std::string& path, int32_t id)
{
    ProbedRecord out;
    FileAdding::ProbeFacts facts;
    out.readable = probe.OpenMedia(path);
    if (out.readable) {
        facts.infoText = probe.InfoText();
        TFileStreamInfo file;
        if (probe.GetFileInfo(file))
            facts.duration = file.Duration;
        facts.hasAudio = probe.AudioStreamCount() > 0;
        TTracksInfo tracks;
        if (probe.GetTracksInfo(tracks)) {
            out.record.Tracks = std::move(tracks.Tracks);
            out.record.ChapterCount = static_cast<int32_t>(tracks.Chapters.size());
            out.record.MediaTitle = std::move(tracks.Title);
        }
        facts.hasVideo = probe.VideoStreamCount() > 0;
        TVideoStreamInfo video;
        // Size and pixel shape are read only when a video stream exists and its info could be
        // read; otherwise they stay 0.
        if (facts.hasVideo && probe.GetVideoInfo(video)) {
            facts.width = video.Width;
            facts.height = video.Height;
            facts.sarNum = video.SampleAspectNum;
            facts.sarDen = video.SampleAspectDen;
        }
    } else {
        out.error = probe.LastError();
    }
    probe.CloseMedia();
    // NewFileRecord replaces the whole record, so its track part is taken out first and put back
    // after.
    TTrackPart tracks = out.record.Track();
    out.record = FileAdding::NewFileRecord(path, id, facts);
    out.record.Track() = std::move(tracks);
    out.infoText = std::move(facts.infoText);
    return out;
}
