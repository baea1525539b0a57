// Converts one file with the conversion component, for timing against the ffmpeg command line.
// Usage: zandoval_convert_bench INPUT OUTPUT [Field=value ...]
//   Fields: VideoCodec AudioCodec VideoPreset FrameSize FrameRate VideoBitrate AudioBitrate
//           AudioSampleRate AudioChannels FileFormat
// The output file must not exist. Prints the task's result; exit status 0 when it finished.

#include "media/FFmpegVCL.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT [Field=value ...]\n", argv[0]);
        return 2;
    }
    // Exits 1 before any option is read when the media libraries under the program folder's LibAV
    // cannot be loaded.
    if (!TFFmpegVCL::LoadLibraries(std::string(ZANDOVAL_PROGRAM_DIR) + "/LibAV")) {
        std::fprintf(stderr, "media libraries: %s\n", TFFmpegVCL::LibrariesLoaded() ? "" : "cannot be loaded");
        return 1;
    }
    TOutputOptions o;
    // Each argument after OUTPUT is split at its first '='. An argument with no '=' becomes a name
    // with an empty value. Numeric fields go through atoi, so a value that is not a number becomes
    // 0. An unknown name exits with status 2.
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq), value = eq == std::string::npos ? "" : arg.substr(eq + 1);
        if (name == "VideoCodec") o.VideoCodec = value;
        else if (name == "AudioCodec") o.AudioCodec = value;
        else if (name == "VideoPreset") o.VideoPreset = value;
        else if (name == "FrameSize") o.FrameSize = value;
        else if (name == "FrameRate") o.FrameRate = value;
        else if (name == "FileFormat") o.FileFormat = value;
        else if (name == "VideoBitrate") o.VideoBitrate = std::atoi(value.c_str());
        else if (name == "AudioBitrate") o.AudioBitrate = std::atoi(value.c_str());
        else if (name == "AudioSampleRate") o.AudioSampleRate = std::atoi(value.c_str());
        else if (name == "AudioChannels") o.AudioChannels = std::atoi(value.c_str());
        else {
            std::fprintf(stderr, "unknown field %s\n", name.c_str());
            return 2;
        }
    }
    TFFmpegVCL c;
    // A negative index means the input could not be added; either failure prints the component's
    // last error.
    const int task = c.AddTask(argv[1], TInputOptions());
    if (task < 0 || !c.SetOutputFile(task, argv[2], o)) {
        std::fprintf(stderr, "%s\n", c.LastError().c_str());
        return 1;
    }
    // Stays 1 unless the task reports that it finished.
    int status = 1;
    // A non-negative TaskIndex reports the task's own end and sets the exit status. A negative
    // index is taken as the end of the whole run and quits the event loop, which lets main return.
    c.OnTerminate = [&status](TFFmpegVCL*, const TTerminateInfo& t) {
        if (t.TaskIndex >= 0) {
            status = t.Finished ? 0 : 1;
            if (!t.ErrorText.empty())
                std::fprintf(stderr, "%s\n", t.ErrorText.c_str());
        } else {
            QCoreApplication::quit();
        }
    };
    if (!c.StartTask(1)) {
        std::fprintf(stderr, "%s\n", c.LastError().c_str());
        return 1;
    }
    // Blocks until the quit in OnTerminate.
    app.exec();
    return status;
}
