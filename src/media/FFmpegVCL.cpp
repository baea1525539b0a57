#include "media/FFmpegVCL.h"

#include "media/MediaLoader.h"

#include <QMetaObject>
#include <QThread>

#include <atomic>

// The worker's side of the events: everything but the hook is queued for the component's
// thread, so the worker never waits for that thread (StopTasks can wait for the worker).
class TFFmpegVCL::Events final : public zengine::IConverterEvents {
public:
    explicit Events(TFFmpegVCL* owner) : owner_(owner) {}
    void Progress(const TProgressInfo& info) override { owner_->post(info); }
    void Terminate(const TTerminateInfo& info) override { owner_->post(info); }
    bool WantPreview() override { return preview.load(); }
    void Preview(int taskIndex, TFastDIB&& picture) override
    {
        TPreviewInfo info;
        info.TaskIndex = taskIndex;
        info.Bitmap = std::move(picture);
        owner_->post(std::move(info));
    }
    bool Hook(THookInfo& info) override
    {
        try {
            owner_->OnCustomHook(owner_, info);
            return true;
        } catch (...) {
            return false;
        }
    }
    std::atomic<bool> preview{false};

private:
    TFFmpegVCL* owner_;
};

TFFmpegVCL::TFFmpegVCL(QObject* parent) : QObject(parent), events_(std::make_unique<Events>(this)) {}

TFFmpegVCL::~TFFmpegVCL()
{
    if (converter_) {
        converter_->Stop();
        converter_->Wait();
        converter_.reset();
    }
}

bool TFFmpegVCL::LibrariesLoaded() { return MediaLoader::LibrariesLoaded(); }
bool TFFmpegVCL::LoadLibraries(const std::string& folder) { return MediaLoader::LoadLibraries(folder); }

void TFFmpegVCL::RemoveLeftovers(const std::string& folder)
{
    if (zengine::IEngine* engine = MediaLoader::Engine())
        engine->RemoveLeftovers(folder);
}

bool TFFmpegVCL::ensureConverter()
{
    if (converter_)
        return true;
    zengine::IEngine* engine = MediaLoader::Engine();
    if (!engine) {
        error_ = "The media libraries are not loaded.";
        return false;
    }
    converter_ = engine->CreateConverter();
    converter_->SetEvents(events_.get());
    return true;
}

int TFFmpegVCL::AddTask(const std::string& fileName, const TInputOptions& options)
{
    if (!ensureConverter())
        return -1;
    return converter_->AddTask(fileName, options);
}

int TFFmpegVCL::AddInputFile(int taskIndex, const std::string& fileName, const TInputOptions& options)
{
    if (!ensureConverter())
        return -1;
    return converter_->AddInputFile(taskIndex, fileName, options);
}

bool TFFmpegVCL::SetOutputFile(int taskIndex, const std::string& fileName, const TOutputOptions& options)
{
    return ensureConverter() && converter_->SetOutputFile(taskIndex, fileName, options);
}

bool TFFmpegVCL::RemoveTask(int taskIndex) { return ensureConverter() && converter_->RemoveTask(taskIndex); }

bool TFFmpegVCL::ClearTasks() { return !converter_ || converter_->ClearTasks(); }

int TFFmpegVCL::TaskCount() const { return converter_ ? converter_->TaskCount() : 0; }

TOutputOptions TFFmpegVCL::GetOutputOptions(int taskIndex) const
{
    TOutputOptions options;
    if (converter_)
        converter_->GetOutputOptions(taskIndex, options);
    return options;
}

std::string TFFmpegVCL::LastError() const
{
    if (converter_) {
        std::string e = converter_->LastError();
        if (!e.empty())
            return e;
    }
    return error_;
}

bool TFFmpegVCL::StartTask(int threads)
{
    if (!ensureConverter())
        return false;
    return converter_->Start(ThreadPriority, threads);
}

int64_t TFFmpegVCL::TaskLength(int taskIndex) const
{
    return converter_ ? converter_->TaskLength(taskIndex) : 0;
}

void TFFmpegVCL::PauseTasks()
{
    if (converter_)
        converter_->Pause();
}

void TFFmpegVCL::ResumeTasks()
{
    if (converter_)
        converter_->Resume();
}

void TFFmpegVCL::StopTasks()
{
    if (!converter_)
        return;
    converter_->Stop();
    converter_->Wait();
    if (thread() == QThread::currentThread())
        ProcessPendingEvents();
}

bool TFFmpegVCL::IsRunning() const { return converter_ && converter_->Running(); }
bool TFFmpegVCL::IsPaused() const { return converter_ && converter_->Paused(); }

void TFFmpegVCL::SetPreviewBitmap(bool on) { events_->preview = on; }
bool TFFmpegVCL::PreviewBitmap() const { return events_->preview; }

void TFFmpegVCL::post(Event event)
{
    // Only the newest picture of a task matters; an older one still waiting is replaced.
    const bool postDrain = queue_.Post(std::move(event), [](Event& waiting, Event& next) {
        auto* preview = std::get_if<TPreviewInfo>(&next);
        auto* old = std::get_if<TPreviewInfo>(&waiting);
        if (!preview || !old || old->TaskIndex != preview->TaskIndex)
            return false;
        *old = std::move(*preview);
        return true;
    });
    // Called by name, the queued call is made and freed inside Qt alone: a functor's call object
    // would be freed by whichever thread lets it go last, an order ThreadSanitizer cannot see
    // through Qt.
    if (postDrain)
        QMetaObject::invokeMethod(this, "ProcessPendingEvents", Qt::QueuedConnection);
}

void TFFmpegVCL::ProcessPendingEvents()
{
    Event event;
    while (queue_.Take(event)) {
        if (const auto* p = std::get_if<TProgressInfo>(&event)) {
            OnProgress(this, *p);
        } else if (const auto* t = std::get_if<TTerminateInfo>(&event)) {
            // The end of the run is the worker's last act: once it is told, the worker is
            // over, so the handler may clear the tasks and start again.
            if (t->TaskIndex < 0 && converter_)
                converter_->Wait();
            OnTerminate(this, *t);
        } else if (const auto* v = std::get_if<TPreviewInfo>(&event)) {
            OnPreviewBitmap(this, *v);
        }
    }
}
