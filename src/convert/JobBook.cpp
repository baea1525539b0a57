#include "convert/JobBook.h"

#include "media/FFmpegVCL.h"

#include <algorithm>
#include <filesystem>

void TJobBook::Clear()
{
    Queue.Jobs.clear();
    MergeRows.clear();
    PieceFiles.clear();
}

int AddJobInput(TFFmpegVCL& ffvcl, int index, const TInputOptions& input, bool newTask)
{
    if (newTask)
        return ffvcl.AddTask(input.FileName, input);
    ffvcl.AddInputFile(index, input.FileName, input);
    return index;
}

namespace {

bool queuedOutput(const TJobBook& book, const std::string& name)
{
    return std::any_of(book.Queue.Jobs.begin(), book.Queue.Jobs.end(),
                       [&name](const TQueuedJob& job) { return job.Output == name; });
}

// A checked job: the component sets it up on a file in the check folder, so the options it
// would really use are known while nothing exists under the name the job would write. Names
// of jobs queued before it are skipped, as the files a run creates would make them skipped.
bool checkJobOutput(TFFmpegVCL& ffvcl, const TJobBook& book, const TJobSettings& settings, int index,
                    TOutputOptions& output, const TTree& task)
{
    const TOutputNaming naming = OutputNamingFor(task, settings, output.FileExt);
    for (int n = 0; queuedOutput(book, output.FileName); ++n)
        if (const std::string c = naming.Candidate(n); !queuedOutput(book, c) && !OutputNameTaken(c))
            output.FileName = c;
    const std::string extension = std::filesystem::path(output.FileName).extension().string();
    std::string trial;
    for (int n = index;; ++n) {
        trial = settings.CheckFolder + "/job" + std::to_string(n) + extension;
        if (!OutputNameTaken(trial))
            break;
    }
    TOutputOptions checked = output;
    return ffvcl.SetOutputFile(index, trial, checked);
}

// The name was free when it was chosen. If another writer creates that very file before the
// component does, the exclusive creation fails (the component creates nothing when it fails,
// so a file there now is someone else's) and the next free name is taken.
bool createJobOutput(TFFmpegVCL& ffvcl, const TJobSettings& settings, int index, TOutputOptions& output,
                     const TTree& task)
{
    constexpr int kMaxRaces = 8;
    bool ok = ffvcl.SetOutputFile(index, output.FileName, output);
    for (int race = 0; !ok && race < kMaxRaces && OutputNameTaken(output.FileName); ++race) {
        const std::string next = FreeOutputName(OutputNamingFor(task, settings, output.FileExt));
        if (next == output.FileName)
            break;
        output.FileName = next;
        ok = ffvcl.SetOutputFile(index, output.FileName, output);
    }
    return ok;
}

}  // namespace

bool AddJobOutput(TFFmpegVCL& ffvcl, TJobBook& book, const TJobSettings& settings, int index,
                  TOutputOptions& output, const TTree& task)
{
    const bool checkOnly = !settings.CheckFolder.empty();
    const bool ok = checkOnly ? checkJobOutput(ffvcl, book, settings, index, output, task)
                              : createJobOutput(ffvcl, settings, index, output, task);
    if (!ok) {
        book.LastError = ffvcl.LastError();
        ffvcl.RemoveTask(index);
        return false;
    }
    // A checked piece is a name only: nothing of it is there to remove.
    if (task.IsMerge && !checkOnly)
        book.PieceFiles.push_back(output.FileName);
    if (!book.FinalPass) {
        TQueuedJob job;
        job.RowID = task.ID;
        job.Source = task.FilePath;
        if (task.IsMerge)
            job.Pieces = {output.FileName};
        job.Output = output.FileName;
        book.Queue.Jobs.push_back(std::move(job));
    }
    return true;
}

TJobResult AddTaskJob(TFFmpegVCL& ffvcl, TJobBook& book, const TJobSettings& settings,
                      TTree& task)
{
    const int index = AddJobInput(ffvcl, -1, BuildInputOptions(task, settings.ClipAccuracy), true);
    if (index < 0) {
        book.LastError = ffvcl.LastError();
        return TJobResult::InputFailed;
    }
    TOutputOptions output;
    if (!BuildOutputOptions(task, settings, book.Flags(), output)) {
        // A task with an input but no output would convert to nowhere.
        ffvcl.RemoveTask(index);
        return TJobResult::NotConverted;
    }
    return AddJobOutput(ffvcl, book, settings, index, output, task) ? TJobResult::Added
                                                                    : TJobResult::OutputFailed;
}

TJobResult AddMergeJobs(TFFmpegVCL& ffvcl, TJobBook& book, const TJobSettings& settings,
                        TTree& mergeRow, const std::vector<const TTree*>& children)
{
    if (mergeRow.ProfileName == "---" || mergeRow.State == TRowState::Done)
        return TJobResult::NotConverted;
    book.MergeRows.push_back(mergeRow.ID);
    TJobResult result = TJobResult::Added;
    // When any member has sound, every piece has sound as long as its pictures (silence for
    // a member without any), so the joined sound never runs ahead of its pictures.
    bool sound = false;
    for (const TTree* member : children)
        sound = sound || (member->FileName != "Effect" && member->HasAudio);
    for (const TTree* member : children) {
        if (member->FileName == "Effect")
            continue;
        const int index =
            AddJobInput(ffvcl, -1, BuildInputOptions(*member, settings.ClipAccuracy), true);
        // Each piece is fitted to its own member's picture shape.
        mergeRow.SourceWidth = member->SourceWidth;
        mergeRow.SourceHeight = member->SourceHeight;
        mergeRow.SourceSarNum = member->SourceSarNum;
        mergeRow.SourceSarDen = member->SourceSarDen;
        if (index < 0)
            continue;
        TOutputOptions output;
        BuildOutputOptions(mergeRow, settings, book.Flags(), output);  // the row was checked above
        output.FillSound = sound;
        if (!AddJobOutput(ffvcl, book, settings, index, output, mergeRow)) {
            result = TJobResult::OutputFailed;
            break;
        }
        if (!book.FinalPass)
            book.Queue.Jobs.back().Source = member->FilePath;
    }
    return result;
}

TTree JoinRecord(const TTree& row, int32_t id)
{
    TTree join;
    join.ID = id;
    join.FilePath = row.FilePath;
    join.OutputName = row.OutputName;
    join.Container() = row.Container();
    join.Output() = row.Output();
    join.Volume = row.Volume;
    join.State = TRowState::Ready;
    join.AspectRatio = "1";
    join.VideoEncoder = "copy";
    join.AudioEncoder = "copy";
    return join;
}

bool AddJoinJobs(TFFmpegVCL& ffvcl, TJobBook& book, const TJobSettings& settings,
                 const std::function<const TTree*(int id)>& findRow, int& nextTaskId,
                 std::vector<int32_t>* unjoined)
{
    std::vector<TQueuedJob> joined;  // the join tasks' jobs, in task order
    bool ok = true;
    for (const int32_t rowId : book.MergeRows) {
        const std::vector<std::string> pieces = book.Queue.PiecesOf(rowId);
        // The group's task is made by the first piece that opens; a piece that cannot be
        // opened is left out of the join.
        int index = -1;
        for (const std::string& file : pieces) {
            TTree piece;
            piece.ID = nextTaskId++;
            piece.FilePath = file;
            const int got = AddJobInput(ffvcl, index, BuildInputOptions(piece, settings.ClipAccuracy), index < 0);
            if (index < 0 && got >= 0)
                index = got;
        }
        book.JoinInputs = true;
        book.FinalPass = true;
        // A group none of whose pieces exist has nothing to join; its row stays unfinished.
        if (index < 0) {
            if (unjoined)
                unjoined->push_back(rowId);
            continue;
        }
        const TTree* row = findRow(rowId);
        TOutputOptions output;
        if (row) {
            TTree join = JoinRecord(*row, nextTaskId - 1);
            if (BuildOutputOptions(join, settings, book.Flags(), output) &&
                AddJobOutput(ffvcl, book, settings, index, output, join)) {
                TQueuedJob job;
                job.RowID = rowId;
                job.Pieces = pieces;
                job.Output = output.FileName;
                joined.push_back(std::move(job));
                continue;
            }
        } else {
            ffvcl.RemoveTask(index);
        }
        ok = false;
        break;
    }
    if (ok)
        book.Queue.Jobs = std::move(joined);
    return ok;
}
