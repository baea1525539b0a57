#pragma once

#include <QDialog>
#include <memory>

class TAVProbe;

// A dialog that edits the current task. It sets itself up from the task once it is on screen
// and its modal loop runs, so that the set-up can close it again (a source that cannot be
// read). Closing it before the set-up ran drops the set-up.
class TEditorDialog : public QDialog {
    Q_OBJECT

public:
    using QDialog::QDialog;

    // Sets the dialog up from the task; each dialog calls ActivationStarted() first.
    virtual void FormActivate() = 0;

signals:
    // Activation has run to its end.
    void activated();

protected:
    // Runs when the program shows the dialog, before the set-up is queued.
    virtual void ShowStarting() {}
    void ActivationStarted() { activationPending_ = false; }
    // Runs when the dialog closes with `result`, after a pending set-up was dropped.
    virtual void Closing(int /*result*/) {}

    void showEvent(QShowEvent* event) override;
    void done(int result) final;

private:
    bool activationPending_ = false;
};

// The dialog's own probe on the task's source; warns when the media libraries cannot be loaded.
std::unique_ptr<TAVProbe> CreateSourceProbe();

