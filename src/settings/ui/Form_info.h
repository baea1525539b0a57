#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QLineEdit;
class QPushButton;
class TAVProbe;
struct TAudioStreamInfo;
struct TVideoStreamInfo;

// The media information dialog ("Information") of the focused task's file.
// Created once at start-up (after the main window) and shown modally when needed. Each showing
// opens the file with a probe of its own and closes it again however the dialog closes; a file
// the probe cannot open closes the dialog at once, without a message.
class QPlainTextEdit;

class TForm_info : public QDialog {
    Q_OBJECT

public:
    // `previewFile` names the file of the focused task when the dialog is opened.
    explicit TForm_info(std::function<std::string()> previewFile, QWidget* parent = nullptr);
    ~TForm_info() override;

    // Shows the file of the focused task, modally.
    int exec() override;

    QLineEdit* Edit1;   // file name
    QLineEdit* Edit2;   // duration
    QLineEdit* Edit3;   // overall bit rate
    QLineEdit* edit4;   // folder
    QLineEdit* edit5;   // file size
    QLineEdit* edit6;   // creation time
    QLineEdit* edit7;   // video
    QLineEdit* edit8;   // frame size
    QLineEdit* edit9;   // frame rate
    QLineEdit* edit10;  // audio
    QLineEdit* edit11;  // audio bit rate
    QLineEdit* edit12;  // sample rate
    QLineEdit* edit13;  // channels
    QPlainTextEdit* memoTracks;  // every audio, subtitle and attachment stream, chapters, title
    QPushButton* bsSkinButton1;  // "Open"
    QPushButton* Button_OK;      // "OK"
    QPushButton* button_cancel;  // "Cancel"

    // Fills the boxes from `path`; false when the probe cannot open it.
    bool FormActivate(const std::string& path);
    // Fills the boxes from a probe's report and records.
    void ShowReport(const std::string& report, const TVideoStreamInfo& video,
                    const TAudioStreamInfo& audio);
    void bsSkinButton1Click();
    // Whether the probe holds a file (only while the dialog shows).
    bool ProbeOpen() const;

protected:
    void done(int result) override;

private:
    std::function<std::string()> previewFile_;
    std::unique_ptr<TAVProbe> probe_;
};
