#include "convert/cli/CliRun.h"

#include "convert/cli/CliWatch.h"

#include "media/MediaStartup.h"
#include "convert/JobBook.h"
#include "convert/JobText.h"
#include "convert/MergeGroups.h"
#include "convert/PieceFolders.h"
#include "convert/CliOptions.h"
#include "convert/ConversionRun.h"
#include "convert/WatchFolder.h"
#include "editors/EffectEdit.h"
#include "effects/Effects.h"
#include "effects/OldFilmFile.h"
#include "media/AVProbe.h"
#include "media/FFmpegVCL.h"
#include "media/MediaLoader.h"
#include "platform/ProgramFolder.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileStore.h"
#include "settings/IniFile.h"
#include "settings/SetupIni.h"
#include "tasks/RecordFromProbe.h"
#include "tasks/TaskModel.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// How often the join is tried while the component winds the first pass down.
constexpr int kJoinRetryMs = 20;

void say(const std::string& text) { std::fprintf(stderr, "zandoval-cli: %s\n", text.c_str()); }

std::string withSlash(std::string dir)
{
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

const char* categoryCaption(int32_t c)
{
    switch (c) {
    case 1: return "Common Video";
    case 2: return "Common Audio";
    case 3: return "YouTube Video";
    case 4: return "User Defined";
    default: return "-";
    }
}

// A profile by index, by exact name, or by a name that matches one profile regardless of case.
int32_t findProfile(const ProfileStore& store, const std::string& wanted)
{
    if (wanted.empty())
        return store.CurrentProfile;
    if (wanted.find_first_not_of("0123456789") == std::string::npos && wanted.size() < 10) {
        const int32_t p = std::stoi(wanted);
        return store.IsProfile(p) ? p : -1;
    }
    for (size_t i = 0; i < store.Formats.size(); ++i)
        if (store.Formats[i].Name == wanted)
            return static_cast<int32_t>(i);
    int32_t found = -1;
    for (size_t i = 0; i < store.Formats.size(); ++i)
        if (lower(store.Formats[i].Name) == lower(wanted)) {
            if (found >= 0)
                return -1;
            found = static_cast<int32_t>(i);
        }
    return found;
}

std::string outputFolderProblem(const std::string& dir)
{
    std::error_code ec;
    const fs::file_status st = fs::status(dir, ec);
    if (!fs::exists(st))
        return "the output folder " + dir + " does not exist";
    if (!fs::is_directory(st))
        return "the output folder " + dir + " is not a folder";
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return "cannot write to the output folder " + dir;
    return {};
}

// A file row for `path` as adding a file makes it: source facts from the probe, no profile yet.
bool probeTask(TAVProbe& probe, const std::string& path, int32_t id, TTree& task, std::string& error)
{
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) {
        error = path + ": no such file";
        return false;
    }
    if (fs::is_directory(st)) {
        error = path + ": is a folder, not a media file";
        return false;
    }
    if (::access(path.c_str(), R_OK) != 0) {
        error = path + ": cannot be read (no permission)";
        return false;
    }
    ProbedRecord probed = RecordFromProbe(probe, path, id);
    if (!probed.readable) {
        error = path + ": cannot be read as media (" + probed.error + ")";
        return false;
    }
    task = std::move(probed.record);
    return true;
}

// Applies the profile and the command line's own settings to a probed task.
bool prepareTask(TTree& task, int32_t p, const TFormat& f, const CliOptions& o, std::string& error)
{
    if (!OutputSettings::ApplyProfileToTask(task, p, f)) {
        error = task.FilePath + ": has no video stream for the video profile \"" + f.Name + "\"";
        return false;
    }
    if (f.Width == 0 && !task.HasAudio) {
        error = task.FilePath + ": has no audio stream for the audio profile \"" + f.Name + "\"";
        return false;
    }
    if (o.size) {
        task.Width = (*o.size)[0];
        task.Height = (*o.size)[1];
    }
    if (o.videoBitrate)
        task.Video_Bitrate = *o.videoBitrate;
    if (o.audioBitrate)
        task.Audio_Bitrate = *o.audioBitrate;
    if (o.clip) {
        if (task.Duration > 0 && (*o.clip)[0] >= task.Duration) {
            error = task.FilePath + ((*o.clip)[0] == task.Duration
                                         ? ": the clip starts at the end of the file"
                                         : ": the clip starts after the end of the file");
            return false;
        }
        task.ClipOn = true;
        task.ClipStart = (*o.clip)[0];
        task.ClipEnd = (*o.clip)[1];
    }
    if (o.crop) {
        const auto& c = *o.crop;
        if (!task.HasVideo) {
            error = task.FilePath + ": has no picture to crop";
            return false;
        }
        if (c[2] > task.SourceWidth || c[3] > task.SourceHeight) {
            error = task.FilePath + ": the crop rectangle lies outside its " +
                    std::to_string(task.SourceWidth) + "x" + std::to_string(task.SourceHeight) +
                    " picture";
            return false;
        }
        task.CropOn = true;
        task.CropLeft = c[0];
        task.CropTop = c[1];
        task.CropRight = c[2];
        task.CropBottom = c[3];
    }
    if (o.effects) {
        // As the effect dialog leaves a task whose band covers the whole picture.
        task.EffectOn = true;
        task.EffectWholeFrame = true;
        task.Levels() = *o.effects;
    }
    return true;
}

void printEffects(const TTree& task)
{
    if (!task.EffectOn)
        return;
    std::printf("task.EffectOn=true\ntask.EffectWholeFrame=%s\n", task.EffectWholeFrame ? "true" : "false");
    const TEffectLevels& levels = task.Levels();
    for (int slider = 0; slider < EffectLevelCount; ++slider)
        if (const int32_t level = LevelAt(levels, slider); level != 0)
            std::printf("task.%s=%d\n", CliEffectName(slider).c_str(), level);
}

// Ctrl+C, termination and a closed terminal end the run through the event loop, so that
// unfinished outputs can be removed before the program ends. A reader of the output names that
// went away (`zandoval-cli ... | head -1`) is noticed when a name cannot be written, not by a
// signal that would end the program on the spot.
int g_signalPipe[2] = {-1, -1};

extern "C" void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

void catchSignals()
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

bool signalled()
{
    char c;
    return g_signalPipe[0] >= 0 && ::read(g_signalPipe[0], &c, 1) == 1;
}

void sayJobFailure(TJobResult result, const std::string& input, const std::string& profile,
                   const std::string& reason)
{
    const std::string why = reason.empty() ? std::string() : " (" + reason + ")";
    if (result == TJobResult::InputFailed)
        say(input + ": cannot be opened for conversion" + why);
    else
        say(input + ": the output cannot be made with the profile \"" + profile + "\"" + why);
}

int listProfiles(const ProfileStore& store)
{
    for (size_t i = 0; i < store.Formats.size(); ++i) {
        const TFormat& f = store.Formats[i];
        std::printf("%zu\t%s\t%s\t%s\n", i, categoryCaption(f.categoryid), f.Extension.c_str(),
                    f.Name.c_str());
    }
    return kCliOk;
}

// What a finished output lacks of the streams its job makes: the pictures of a video profile
// (a clip shorter than one picture has none) or the sound of an audio profile. Empty when
// nothing is missing. Such an output does not count as converted.
std::string missingStream(const std::string& output, const TOutputOptions& out)
{
    TAVProbe probe;
    if (!probe.OpenMedia(output))
        return "the output cannot be read back (" + probe.LastError() + ")";
    TVideoStreamInfo video;
    const bool pictures = probe.VideoStreamCount() > 0 && probe.GetVideoInfo(video);
    const bool sound = probe.AudioStreamCount() > 0;
    probe.CloseMedia();
    if (!out.DisableVideo && !pictures)
        return out.TimeLength != kNoTime ? "the output has no pictures (is the clip shorter than one picture?)"
                                         : "the output has no pictures";
    if (out.DisableVideo && !sound)
        return "the output has no sound";
    return {};
}

// What a run through the conversion run left: how many of its jobs converted to their end.
struct Pass {
    bool started = false;
    bool interrupted = false;
    int firstPassJobs = 0, firstPassDone = 0;  // merge pieces, or the plain jobs
    int joinJobs = 0, joinDone = 0;            // the join of --merge
    bool joined = false;                       // the join pass started
    bool joinRefused = false;                  // the join's output could not be set up
    std::string joinReason;
    std::map<std::string, std::string> converted;  // source -> output, of the printed pass
    bool firstPassComplete() const { return firstPassDone == firstPassJobs; }
};

// Runs the jobs in the component (as many at once as the run allows) until all ended or Ctrl+C
// stopped them; with merge pieces the join follows. Outputs of the printed pass are written to
// stdout as they finish, in the order of the jobs: one that finishes early waits for the jobs
// before it to end. A finished output that lacks what its job makes is removed and does not
// count.
Pass runJobs(ConversionRun& run, TFFmpegVCL& ffvcl, const TaskModel& model, bool printPieces)
{
    Pass pass;
    pass.firstPassJobs = static_cast<int>(run.Queue().Jobs.size());
    const int count = pass.firstPassJobs;
    std::vector<int> shown(static_cast<size_t>(count), -1);
    // Whether each job of the printed pass ended; the outputs go out in job order.
    std::vector<bool> ended(static_cast<size_t>(count), false);
    size_t nextName = 0;
    bool& interrupted = pass.interrupted;
    // The queue's account of the pass: the jobs converted to their end with what they make.
    const auto converted = [&run] {
        const std::vector<TQueuedJob>& jobs = run.Queue().Jobs;
        return static_cast<int>(std::count_if(jobs.begin(), jobs.end(),
                                              [](const TQueuedJob& job) { return job.Status == TJobStatus::Done; }));
    };
    QEventLoop loop;
    QObject context;  // the connections below go with this pass
    QObject::connect(&run, &ConversionRun::runFinished, &context, [&] {
        (pass.joined ? pass.joinDone : pass.firstPassDone) = converted();
        loop.quit();
    });
    // The join replaces the first pass's jobs in the queue.
    QObject::connect(&run, &ConversionRun::joinPending, &context, [&] { pass.firstPassDone = converted(); });
    QObject::connect(&run, &ConversionRun::joinStarted, &context, [&] {
        pass.joined = true;
        pass.joinJobs = static_cast<int>(run.Queue().Jobs.size());
        shown.assign(static_cast<size_t>(pass.joinJobs), -1);
        ended.assign(static_cast<size_t>(pass.joinJobs), false);
        nextName = 0;
    });
    QObject::connect(&run, &ConversionRun::joinFailed, &context, [&](const QString& reason) {
        pass.joinRefused = true;
        pass.joinReason = reason.toStdString();
    });
    const auto printed = [&] { return printPieces || pass.joined; };
    // The component's progress, shown as its percentages change.
    QObject::connect(&run, &ConversionRun::jobProgress, &context, [&](const TProgressInfo& info) {
        const int jobs = pass.joined ? pass.joinJobs : count;
        if (interrupted || info.TaskIndex < 0 || info.TaskIndex >= jobs || info.Percent < 0)
            return;
        int& last = shown[static_cast<size_t>(info.TaskIndex)];
        if (info.Percent == last)
            return;
        last = info.Percent;
        std::fprintf(stderr, "zandoval-cli: [%d/%d] %3d%% %s\n", info.TaskIndex + 1, jobs, info.Percent,
                     ffvcl.GetOutputOptions(info.TaskIndex).FileName.c_str());
    });
    QObject::connect(&run, &ConversionRun::taskFinished, &context, [&](int index, const QString& output) {
        const TOutputOptions out = ffvcl.GetOutputOptions(index);
        const std::string name = output.toStdString();
        if (const std::string missing = missingStream(name, out); !missing.empty()) {
            const TaskRow* task = model.FindByID(out.Tag);
            say((task && !out.Join ? task->data.FilePath : name) + ": " + missing);
            std::error_code ec;
            fs::remove(name, ec);
            // The job failed after all: its record says so, and it counts with the failed.
            if (TQueuedJob* job = run.Book().Queue.At(index)) {
                job->Status = TJobStatus::Failed;
                job->Error = missing;
            }
            return;
        }
        if (const TaskRow* task = model.FindByID(out.Tag); task && printPieces && !pass.joined)
            pass.converted[task->data.FilePath] = name;
    });
    QObject::connect(&run, &ConversionRun::taskEnded, &context, [&](int index) {
        if (!printed() || static_cast<size_t>(index) >= ended.size())
            return;
        ended[static_cast<size_t>(index)] = true;
        for (; nextName < ended.size() && ended[nextName]; ++nextName) {
            const TQueuedJob* job = run.Queue().At(static_cast<int>(nextName));
            if (!job || job->Status != TJobStatus::Done)
                continue;
            std::printf("%s\n", job->Output.c_str());
            if (std::fflush(stdout) != 0 && !interrupted) {
                // Nobody reads the names any more: stop as after Ctrl+C.
                interrupted = true;
                say("the output was closed; stopping");
                run.Stop();
            }
        }
    });
    QObject::connect(&run, &ConversionRun::taskFailed, &context,
                     [](int, const QString& output, const QString& reason) {
                         say(output.toStdString() + ": the conversion failed (" + reason.toStdString() + ")");
                     });
    std::unique_ptr<QSocketNotifier> notifier;
    if (g_signalPipe[0] >= 0) {
        notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop, [&] {
            if (!signalled() || interrupted)
                return;
            interrupted = true;
            say("interrupted; stopping");
            run.Stop();
        });
    }
    if (!run.Begin()) {
        say("the conversion cannot start (" + ffvcl.LastError() + ")");
        run.Close();
        return pass;
    }
    pass.started = true;
    loop.exec();
    // A stopped or failed job leaves no output; the jobs the run never reached lose their empty
    // ones, and the pieces of a join go.
    run.Close();
    return pass;
}

// A folder of its own for the pieces of a join, removed with everything in it however the
// run ends; what runs that were killed left is removed first.
struct PieceFolder {
    std::string dir;  // ends with '/'; empty when it could not be made
    PieceFolder()
    {
        std::error_code ec;
        const std::string temp = fs::temp_directory_path(ec).string();
        PieceFolders::RemoveLeftovers(temp);
        if (const std::string made = PieceFolders::Make(temp); !made.empty())
            dir = made + "/";
    }
    ~PieceFolder()
    {
        std::error_code ec;
        if (!dir.empty())
            fs::remove_all(dir, ec);
    }
};

void printJob(const std::string& title, const std::vector<TInputOptions>& inputs, const TOutputOptions& out)
{
    std::printf("%s\n", title.c_str());
    for (const TInputOptions& in : inputs)
        for (const std::string& line : SetFieldLines(in))
            std::printf("input.%s\n", line.c_str());
    for (const std::string& line : SetFieldLines(out))
        std::printf("output.%s\n", line.c_str());
}

// The first pass's jobs as the queue holds them (checked, not run), then the join of their
// pieces. The pieces are not there to open, so the join is shown as it would be set up.
void printMergePlan(const ConversionRun& run, const TFFmpegVCL& ffvcl, const std::vector<TTree>& members,
                    const TTree& mergeRow, TTree join, const std::string& name, const TJobSettings& settings)
{
    std::vector<TInputOptions> joinInputs;
    const std::vector<TQueuedJob>& jobs = run.Queue().Jobs;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const TQueuedJob& job = jobs[i];
        const auto member = std::find_if(members.begin(), members.end(),
                                         [&job](const TTree& m) { return m.FilePath == job.Source; });
        if (member == members.end())
            continue;
        TOutputOptions out = ffvcl.GetOutputOptions(static_cast<int>(i));
        out.FileName = job.Output;
        printJob("[job " + std::to_string(i + 1) + "] " + job.Source,
                 {BuildInputOptions(*member, settings.ClipAccuracy)}, out);
        printEffects(mergeRow);
        std::printf("\n");
        TTree piece;
        piece.FilePath = job.Output;
        joinInputs.push_back(BuildInputOptions(piece, settings.ClipAccuracy));
    }
    TOutputOptions out;
    BuildOutputOptions(join, settings, {true, true}, out);
    printJob("[join] " + name, joinInputs, out);
    std::printf("\n");
    std::fflush(stdout);
}

// The reports of the jobs the run sets up: refused ones are said and counted in `failures`
// (which must outlive the run), changed settings are said as warnings.
void reportJobs(ConversionRun& run, const std::string& profileName, int& failures)
{
    QObject::connect(&run, &ConversionRun::jobRefused,
                     [&failures, profileName](const QString& file, int result, const QString& reason) {
                         sayJobFailure(static_cast<TJobResult>(result), file.toStdString(), profileName,
                                       reason.toStdString());
                         ++failures;
                     });
    QObject::connect(&run, &ConversionRun::jobNote, [](const QString& file, const QString& note) {
        say("warning: " + file.toStdString() + ": " + note.toStdString());
    });
}

// --merge: every input converted with the profile into a piece of a temporary folder, then the
// pieces joined into one output, as the program converts a merge row.
int runMerge(const CliOptions& o, int32_t p, const TFormat& profile, TJobSettings settings)
{
    PieceFolder pieces;
    if (pieces.dir.empty()) {
        say("cannot make a temporary folder for the pieces of the join");
        return kCliFailed;
    }
    settings.MergeFolder = pieces.dir;

    TAVProbe probe;
    int failures = 0;
    int32_t id = 0;
    std::vector<TTree> members;
    for (const std::string& input : o.inputs) {
        TTree member;
        std::string error;
        if (!probeTask(probe, input, id++, member, error)) {
            say(error);
            ++failures;
            continue;
        }
        members.push_back(member);
    }
    std::vector<const TTree*> memberPtrs;
    for (const TTree& m : members)
        memberPtrs.push_back(&m);
    TTree row = NewMergeRecord(*o.merge, id++);
    SumMergeMembers(row, memberPtrs);
    std::string error;
    if (members.empty()) {
        say("none of the files can be read; nothing to join");
        return kCliFailed;
    }
    if (!prepareTask(row, p, profile, o, error)) {
        say(error);
        return kCliFailed;
    }

    // A dry run only checks and names the pieces: their component tasks write into a private
    // folder that goes with the run.
    std::optional<QTemporaryDir> scratch;
    if (o.dryRun) {
        scratch.emplace();
        if (!scratch->isValid()) {
            say("no temporary folder to check the jobs in");
            return kCliFailed;
        }
        settings.CheckFolder = scratch->path().toStdString();
    }
    // The first pass (one piece per input), then the join of the pieces.
    TaskModel model;
    TaskRow* mergeRow = model.AddChild(nullptr, row, true);
    for (const TTree& m : members)
        model.AddChild(mergeRow, m, false);
    TFFmpegVCL ffvcl;
    std::string refusal;  // made before the run, so that it outlives the run's listeners
    ConversionRun run(model, ffvcl, id);
    run.SetJoinRetry(kJoinRetryMs);
    run.SetSimultaneous(ConversionRun::SimultaneousFor(o.jobs));
    QObject::connect(&run, &ConversionRun::jobRefused,
                     [&refusal](const QString&, int, const QString& reason) { refusal = reason.toStdString(); });
    if (run.AddJobs(settings).Refused) {
        say("the pieces cannot be made with the profile \"" + profile.Name + "\" (" + refusal + ")");
        return kCliFailed;
    }
    failures += static_cast<int>(members.size()) - run.JobCount();
    if (o.dryRun) {
        printMergePlan(run, ffvcl, members, mergeRow->data, JoinRecord(mergeRow->data, id), *o.merge, settings);
        run.Close();
        return failures == 0 ? kCliOk : kCliFailed;
    }
    if (run.JobCount() == 0) {
        run.Close();
        say("none of the files could be converted; nothing was joined");
        return kCliFailed;
    }
    const Pass pass = runJobs(run, ffvcl, model, false);
    if (pass.interrupted)
        return kCliInterrupted;
    if (!pass.started)
        return kCliFailed;
    if (!pass.firstPassComplete())
        ++failures;
    if (pass.joinRefused) {
        say("the joined output cannot be made with the profile \"" + profile.Name + "\" (" + pass.joinReason + ")");
        return kCliFailed;
    }
    if (!pass.joined || pass.joinJobs == 0) {
        say("none of the files could be converted; nothing was joined");
        return kCliFailed;
    }
    return failures == 0 && pass.joinDone == pass.joinJobs ? kCliOk : kCliFailed;
}

// The inputs probed and given the profile and the command line's settings, in their order; each
// that cannot be is said and counted. Ctrl+C stops the probing.
struct Prepared {
    std::vector<TTree> tasks;
    int failures = 0;
    int32_t nextId = 0;
    bool interrupted = false;
};

Prepared prepareInputs(const std::vector<std::string>& inputs, int32_t p, const TFormat& profile, const CliOptions& o)
{
    Prepared prepared;
    TAVProbe probe;
    for (const std::string& input : inputs) {
        if (signalled()) {
            say("interrupted");
            prepared.interrupted = true;
            return prepared;
        }
        TTree task;
        std::string error;
        if (!probeTask(probe, input, prepared.nextId++, task, error) || !prepareTask(task, p, profile, o, error)) {
            say(error);
            ++prepared.failures;
            continue;
        }
        prepared.tasks.push_back(std::move(task));
    }
    return prepared;
}

// Converts `inputs` as given on the command line: each probed and given the profile and the
// command line's settings, then all run together. `converted` receives each source that was
// converted with its output.
int convertInputs(const std::vector<std::string>& inputs, int32_t p, const TFormat& profile, const CliOptions& o,
                  const TJobSettings& settings, std::map<std::string, std::string>* converted)
{
    const Prepared prepared = prepareInputs(inputs, p, profile, o);
    if (prepared.interrupted)
        return kCliInterrupted;
    int failures = prepared.failures;
    int32_t id = prepared.nextId;  // the run numbers its join rows on from here
    TFFmpegVCL ffvcl;
    TaskModel model;
    for (const TTree& task : prepared.tasks)
        model.AddChild(nullptr, task, true);

    ConversionRun run(model, ffvcl, id);
    run.SetSimultaneous(ConversionRun::SimultaneousFor(o.jobs));
    reportJobs(run, profile.Name, failures);
    run.AddJobs(settings, true);
    if (run.JobCount() == 0)
        return failures == 0 ? kCliOk : kCliFailed;
    const Pass pass = runJobs(run, ffvcl, model, true);
    if (converted)
        *converted = pass.converted;
    if (pass.interrupted)
        return kCliInterrupted;
    if (!pass.started)
        return kCliFailed;
    return failures == 0 && pass.firstPassComplete() ? kCliOk : kCliFailed;
}

// --dry-run: the jobs a run of the inputs would queue, set up by the same route, checked by the
// component and named, but nothing created; printed from the queue.
int dryRunInputs(const CliOptions& o, int32_t p, const TFormat& profile, TJobSettings settings)
{
    const Prepared prepared = prepareInputs(o.inputs, p, profile, o);
    if (prepared.interrupted)
        return kCliInterrupted;
    int failures = prepared.failures;
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        say("no temporary folder to check the jobs in");
        return kCliFailed;
    }
    settings.CheckFolder = scratch.path().toStdString();
    int32_t id = prepared.nextId;
    TaskModel model;
    for (const TTree& task : prepared.tasks)
        model.AddChild(nullptr, task, true);
    TFFmpegVCL ffvcl;
    ConversionRun run(model, ffvcl, id);
    reportJobs(run, profile.Name, failures);
    run.AddJobs(settings, true);
    const std::vector<TQueuedJob>& jobs = run.Queue().Jobs;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const TQueuedJob& job = jobs[i];
        const TaskRow* row = model.FindByID(job.RowID);
        if (!row)
            continue;
        TOutputOptions out = ffvcl.GetOutputOptions(static_cast<int>(i));
        out.FileName = job.Output;
        printJob("[job " + std::to_string(job.RowID + 1) + "] " + EscapeJobText(job.Source),
                 {BuildInputOptions(row->data, settings.ClipAccuracy)}, out);
        printEffects(row->data);
        std::printf("\n");
    }
    run.Close();
    std::fflush(stdout);
    return failures == 0 ? kCliOk : kCliFailed;
}

}  // namespace

int RunCli(const std::vector<std::string>& args)
{
    CliOptions o;
    if (const std::string e = ParseCliOptions(args, o); !e.empty()) {
        say(e);
        return kCliUsage;
    }
    if (o.help) {
        std::fputs(kCliUsageText, stdout);
        return kCliOk;
    }
    catchSignals();

    const std::string settingsDir = withSlash(o.settings ? *o.settings : ProgramFolder::settingsDir());
    if (o.settings) {
        std::error_code ec;
        const fs::file_status st = fs::status(*o.settings, ec);
        if (fs::exists(st) && !fs::is_directory(st)) {
            say("the settings folder " + *o.settings + " is not a folder");
            return kCliUsage;
        }
    }
    // Settings files that cannot be read count as missing: their defaults are used.
    for (const std::string& problem : SetupIni::SettingsFileProblems(settingsDir))
        say("warning: " + problem);
    const std::string formatDat = ProgramFolder::programDir() + "format.dat";
    ProfileStore store({formatDat, settingsDir + "User.ini", settingsDir + "Setup.ini"});
    if (!store.LoadProfiles()) {
        say("cannot read the profiles in " + formatDat);
        return kCliUsage;
    }
    for (const std::string& problem : store.LoadProblems)
        say("warning: format.dat: " + problem);
    if (o.listProfiles)
        return listProfiles(store);

    if (o.inputs.empty() && !o.watch) {
        say("no input files (see --help)");
        return kCliUsage;
    }
    const int32_t p = findProfile(store, o.profile);
    if (p < 0) {
        say(o.profile.empty() ? "format.dat holds no profiles"
                              : "unknown profile \"" + o.profile + "\" (see --list-profiles)");
        return kCliUsage;
    }
    const TFormat profile = store.Formats[static_cast<size_t>(p)];
    if (o.size && profile.Width == 0) {
        say("--size does not apply to the audio profile \"" + profile.Name + "\"");
        return kCliUsage;
    }
    if (o.effects && profile.Width == 0) {
        say("--effect does not apply to the audio profile \"" + profile.Name + "\"");
        return kCliUsage;
    }

    const IniFile setup(settingsDir + "Setup.ini");
    TJobSettings settings;
    const bool defaultOutput = !o.output.has_value();
    settings.OutputFolder = o.output ? *o.output : SetupIni::OutputDirOf(setup, settingsDir + "Output");
    // The command line makes no merge groups; the dry run creates nothing.
    if (!o.dryRun)
        settings.MergeFolder = DefaultMergeFolder();
    settings.ClipAccuracy = o.clipAccuracy ? *o.clipAccuracy
                                           : setup.ReadBool(SetupIni::kSetup, "ClipMode",
                                                            SetupIni::kDefaultClipMode);
    std::error_code ec;
    // The default folder is made by the first run that writes into it.
    const bool madeLater = defaultOutput && o.dryRun && !fs::exists(fs::symlink_status(settings.OutputFolder, ec));
    if (defaultOutput && !o.dryRun)
        fs::create_directories(settings.OutputFolder, ec);
    if (const std::string e = madeLater ? std::string() : outputFolderProblem(settings.OutputFolder); !e.empty()) {
        say(e);
        return kCliUsage;
    }

    const std::string engineFolder = ProgramFolder::programDir() + "LibAV";
    if (!LoadMediaLibraries(engineFolder)) {
        say("cannot load the media libraries from " + engineFolder + ": " + MediaLoader::LastError());
        return kCliUsage;
    }

    // Old Film multiplies frames of its texture into the picture: without it the run cannot start.
    // Each job reads the texture through a probe of its own.
    if (o.effects && o.effects->OldFilm != 0 && !OldFilmTextureUsable()) {
        say("the Old Film texture " + OldFilmTexturePath() + " cannot be opened; please reinstall");
        return kCliUsage;
    }

    if (o.merge)
        return runMerge(o, p, profile, settings);

    if (o.watch) {
        const auto convert = [&](const std::vector<std::string>& files) {
            WatchBatch batch;
            batch.status = convertInputs(files, p, profile, o, settings, &batch.converted);
            return batch;
        };
        return RunWatch(*o.watch, std::chrono::milliseconds(o.settleMs ? *o.settleMs : kDefaultSettleMs),
                        settingsDir + Watch::kLedgerFileName, g_signalPipe[0], convert);
    }
    return o.dryRun ? dryRunInputs(o, p, profile, settings)
                    : convertInputs(o.inputs, p, profile, o, settings, nullptr);
}
