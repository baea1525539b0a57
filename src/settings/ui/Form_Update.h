#pragma once

#include "settings/UpdateFetch.h"
#include "settings/UpdateFiles.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class TUpdateCheck;
class TForm_About;
class TForm_Preferences;

// Downloads the files of an update ("Updating"). Created once at start-up (after the main
// window and the preferences dialog, whose "Update Now" it answers) and opened modally by the
// update check. Files go into the staging folder "Update/" of the settings folder, never over
// the installed ones; each is checked against its SHA-256 before "Update.dat" is written and
// the updater is started. Any failure or a cancel removes the whole staging folder.
class TForm_Update : public QDialog {
    Q_OBJECT

public:
    // `preferences` answers "Update Now" and shows the check's answers while it is open; `about`
    // shows the program's version; `endProgram` closes the program for the updater (quits the
    // application when empty). Both dialogs outlive this one.
    TForm_Update(TForm_Preferences* preferences, TForm_About* about, std::function<void()> endProgram,
                 QWidget* parent = nullptr);
    ~TForm_Update() override;

    TForm_Preferences* Preferences() const;
    TForm_About* About() const;

    // The check that fills this dialog; it runs on "Update Now" and from the start-up schedule.
    TUpdateCheck* Check = nullptr;

    // The download list, in file order (the addresses and folders of the update text).
    QStringList Addresses;
    QStringList Folders;

    // Takes the checked targets of a download list; shown next with open().
    void SetDownloads(std::vector<UpdateFiles::Target> targets);

    // The staging folder: "Update/" in the settings folder.
    static std::string StagingDir();

    // Starting the updater and ending the program; tests record the call instead. Returns
    // whether the updater started.
    using FinishHook = std::function<bool(const QString& upgradeProgram)>;
    static FinishHook setFinishHook(FinishHook hook);

    QLabel* Label1 = nullptr;             // "Updating ..."
    QLabel* Label_count = nullptr;        // "[i/n]"
    QProgressBar* Gauge1 = nullptr;
    QPushButton* Button_download = nullptr;  // "Download Now", hidden
    QPushButton* Button_cancel = nullptr;    // "Cancel"

public slots:
    void Button_downloadClick();
    void Button_cancelClick();

signals:
    // The download ended: installed (the updater was started), failed or cancelled.
    void downloadEnded(bool started);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    QPointer<TForm_Preferences> preferences_;
    QPointer<TForm_About> about_;
    std::function<void()> endProgram_;

    enum class Outcome { Done, NoLength, Failed, Cancelled };
    // The worker thread: downloads and checks every file into `stagingDir`.
    void download(int run, const std::vector<UpdateFiles::Target>& targets, const UpdateFetch::Options& options,
                  const std::string& stagingDir);
    void onFileStarted(int run, int index);
    void onProgress(int run, qint64 received, qint64 length);
    void onEnded(int run, Outcome outcome);
    void finish();
    void stopWorker();

    std::vector<UpdateFiles::Target> targets_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    int run_ = 0;
    bool running_ = false;
};
