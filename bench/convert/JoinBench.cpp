// The join step alone: the given pieces joined by stream copy into one output, as the program's
// join step does it for a merge row (run by bench/merge_join.sh beside the ffmpeg command
// line's concat; not run by CTest).
// Usage: zandoval_join_bench <output-folder> <extension> <piece>...
// Prints the output's name; exit status 0 when the join finished.
#include "media/MediaStartup.h"
#include "convert/JobBook.h"
#include "convert/MergeGroups.h"
#include "media/FFmpegVCL.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <output-folder> <extension> <piece>...\n", argv[0]);
        return 2;
    }
    if (!LoadMediaLibraries(std::string(ZANDOVAL_PROGRAM_DIR) + "/LibAV")) {
        std::fprintf(stderr, "the media engine cannot be loaded\n");
        return 2;
    }
    TJobSettings settings;
    settings.OutputFolder = argv[1];
    TTree row = NewMergeRecord("joined", 1);
    row.ProfileName = "bench";
    row.State = TRowState::Ready;
    row.Extension = argv[2];
    // A frame size, as every merge row with pictures has: without one the join drops the video.
    row.Width = 1280;
    row.Height = 720;
    TJobBook book;
    book.MergeRows.push_back(1);
    for (int i = 3; i < argc; ++i) {
        TQueuedJob piece;
        piece.RowID = 1;
        piece.Pieces = {argv[i]};
        book.Queue.Jobs.push_back(std::move(piece));
    }
    int nextId = 2;
    TFFmpegVCL ffvcl;
    if (!AddJoinJobs(ffvcl, book, settings, [&row](int) { return &row; }, nextId) || ffvcl.TaskCount() != 1) {
        std::fprintf(stderr, "the join cannot be set up: %s\n", ffvcl.LastError().c_str());
        return 1;
    }
    bool finished = false;
    QEventLoop loop;
    ffvcl.OnTerminate = [&](TFFmpegVCL*, const TTerminateInfo& info) {
        if (info.TaskIndex < 0)
            loop.quit();
        else
            finished = info.Finished;
    };
    if (!ffvcl.StartTask(1))
        return 1;
    loop.exec();
    std::printf("%s\n", ffvcl.GetOutputOptions(0).FileName.c_str());
    return finished ? 0 : 1;
}
