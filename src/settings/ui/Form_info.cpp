/*
 * Shows a media file's properties in read-only boxes, in a dialog that opens only when the file
 * can be probed. exec asks the callback for the path. FormActivate opens it with a probe created
 * at first use, fills the boxes from the probe's report through MediaInfoText and lists the
 * tracks. With no path or an unreadable file, exec returns Rejected without showing anything.
 * Every close goes through done, which closes the media again.
 */
#include "settings/ui/Form_info.h"

#include "controls/ui/DialogButton.h"
#include "media/AVProbe.h"
#include "platform/ui/DesktopOpen.h"
#include "settings/MediaInfoText.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each call appends a label and box on a new row. The accessible name drops the colon, so "File
// Name:" becomes "File Name".
QLineEdit* addBox(QGridLayout* grid, QWidget* parent, const char* name, const QString& label)
{
    const int row = grid->rowCount();
    auto* l = new QLabel(label, parent);
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAccessibleName(QString(label).remove(':'));
    e->setMinimumWidth(330);
    l->setBuddy(e);
    grid->addWidget(l, row, 0);
    grid->addWidget(e, row, 1);
    return e;
}

}  // namespace

TForm_info::TForm_info(std::function<std::string()> previewFile, QWidget* parent)
    : QDialog(parent), previewFile_(std::move(previewFile))
{
    setObjectName("Form_info");
    setWindowTitle("Information");
    setModal(true);

    auto* grid = new QGridLayout;
    Edit1 = addBox(grid, this, "Edit1", "File Name:");
    edit4 = addBox(grid, this, "edit4", "Folder:");
    bsSkinButton1 = MakeDialogButton(this, "bsSkinButton1", "Open");
    bsSkinButton1->setAccessibleName("Open Folder");
    // rowCount() - 1 is the "Folder:" row just added, so the button sits beside that box in the
    // third column.
    grid->addWidget(bsSkinButton1, grid->rowCount() - 1, 2);
    Edit2 = addBox(grid, this, "Edit2", "Duration:");
    Edit3 = addBox(grid, this, "Edit3", "Bit Rate:");
    edit5 = addBox(grid, this, "edit5", "File Size:");
    edit6 = addBox(grid, this, "edit6", "Created:");
    edit7 = addBox(grid, this, "edit7", "Video:");
    edit8 = addBox(grid, this, "edit8", "Frame Size:");
    edit9 = addBox(grid, this, "edit9", "Frame Rate:");
    edit10 = addBox(grid, this, "edit10", "Audio:");
    edit11 = addBox(grid, this, "edit11", "Audio Bit Rate:");
    edit12 = addBox(grid, this, "edit12", "Sample Rate:");
    edit13 = addBox(grid, this, "edit13", "Channels:");
    {
        auto* l = new QLabel("Tracks:", this);
        memoTracks = new QPlainTextEdit(this);
        memoTracks->setObjectName("memoTracks");
        memoTracks->setReadOnly(true);
        memoTracks->setAccessibleName("Tracks");
        memoTracks->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Five text lines plus a 12-pixel margin. Longer track lists scroll.
        memoTracks->setFixedHeight(memoTracks->fontMetrics().lineSpacing() * 5 + 12);
        l->setBuddy(memoTracks);
        const int row = grid->rowCount();
        grid->addWidget(l, row, 0, Qt::AlignTop);
        grid->addWidget(memoTracks, row, 1);
    }

    Button_OK = MakeDialogButton(this, "Button_OK", "OK");
    Button_OK->setDefault(true);
    button_cancel = MakeDialogButton(this, "button_cancel", "Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button_OK);
    buttons->addWidget(button_cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    // The size is fixed from the finished layout's hint.
    setFixedSize(sizeHint());

    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(button_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bsSkinButton1, &QPushButton::clicked, this, &TForm_info::bsSkinButton1Click);
}

TForm_info::~TForm_info() = default;

int TForm_info::exec()
{
    // Lets pending events run before the probe work starts.
    QCoreApplication::processEvents();
    const std::string path = previewFile_ ? previewFile_() : std::string();
    // With no path or a file that cannot be opened, the caller gets Rejected, the same as a
    // cancel.
    if (!FormActivate(path))
        return QDialog::Rejected;
    return QDialog::exec();
}

bool TForm_info::FormActivate(const std::string& path)
{
    // The probe is made at the first showing, not with the window at start-up.
    if (!probe_)
        probe_ = std::make_unique<TAVProbe>();
    // The probe is closed on failure too, so ProbeOpen reports false afterwards.
    if (path.empty() || !probe_->OpenMedia(path)) {
        probe_->CloseMedia();
        return false;
    }
    TVideoStreamInfo video;
    TAudioStreamInfo audio;
    probe_->GetVideoInfo(video);
    probe_->GetAudioInfo(audio);
    ShowReport(probe_->InfoText(), video, audio);
    TTracksInfo tracks;
    probe_->GetTracksInfo(tracks);
    memoTracks->setPlainText(QString::fromStdString(MediaInfoText::TrackLines(tracks)));
    return true;
}

void TForm_info::ShowReport(const std::string& report, const TVideoStreamInfo& video,
                            const TAudioStreamInfo& audio)
{
    const MediaInfoText::Boxes b = MediaInfoText::FromReport(report, video, audio);
    // Pairs each box with its text. edit6 is left out because it is derived from the folder and
    // file name.
    const std::pair<QLineEdit*, const std::string*> boxes[] = {
        {Edit1, &b.Edit1},   {Edit2, &b.Edit2},   {Edit3, &b.Edit3},   {edit4, &b.edit4},
        {edit5, &b.edit5},   {edit7, &b.edit7},   {edit8, &b.edit8},   {edit9, &b.edit9},
        {edit10, &b.edit10}, {edit11, &b.edit11}, {edit12, &b.edit12}, {edit13, &b.edit13},
    };
    for (const auto& [box, text] : boxes) {
        box->setText(QString::fromStdString(*text));
        // Moving the cursor to 0 shows the start of long values.
        box->setCursorPosition(0);
    }
    // Folder and name are joined directly, so the folder text must end with a separator.
    edit6->setText(QString::fromStdString(MediaInfoText::FileTime(b.edit4 + b.Edit1)));
}

bool TForm_info::ProbeOpen() const
{
    return probe_ && probe_->IsOpen();
}

// OK, Cancel and Esc all end here, so the media file is released however the dialog closes.
void TForm_info::done(int result)
{
    if (probe_)
        probe_->CloseMedia();
    QDialog::done(result);
}

void TForm_info::bsSkinButton1Click()
{
    // Opens whatever folder text is shown in the box.
    Desktop::OpenFolderOrWarn(this, edit4->text());
}
