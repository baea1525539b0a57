/*
 * Defers each dialog's set-up from its show to the event loop. showEvent runs ShowStarting, raises
 * the pending flag and queues FormActivate on a zero-delay timer. done lowers the flag before
 * Closing, so a set-up still queued at closing is skipped.
 */
#include "editors/ui/EditorDialog.h"

#include "controls/ui/MessageBox.h"
#include "media/AVProbe.h"
#include "platform/ProgramFolder.h"

#include <QShowEvent>
#include <QTimer>

void TEditorDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous() || activationPending_)
        return;
    ShowStarting();
    activationPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (activationPending_)
            FormActivate();
    });
}

void TEditorDialog::done(int result)
{
    activationPending_ = false;
    Closing(result);
    QDialog::done(result);
}

std::unique_ptr<TAVProbe> CreateSourceProbe()
{
    auto probe = std::make_unique<TAVProbe>();
    if (!TAVProbe::LibrariesLoaded() && !TAVProbe::LoadLibraries(ProgramFolder::programDir() + "LibAV"))
        SkinMessage::Warning(nullptr, QStringLiteral("Can not find required files, please reinstall!"));
    return probe;
}
