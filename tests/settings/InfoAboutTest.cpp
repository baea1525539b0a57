// The media information dialog and the about box on the program's real windows.
#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "media/MediaInfo.h"
#include "platform/ui/DesktopOpen.h"
#include "settings/MediaInfoText.h"
#include "settings/ui/Form_About.h"
#include "settings/ui/Form_info.h"
#include "support/OpenedUrls.h"
#include "support/WindowProgram.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds a video stream record with index 0; the frame rate is the fraction num/den, so (24000,
// 1001) is expected to show as 23.98 fps.
TVideoStreamInfo videoOf(int w, int h, int num, int den)
{
    TVideoStreamInfo v;
    v.StreamIndex = 0;
    v.Width = w;
    v.Height = h;
    v.FrameRateNum = num;
    v.FrameRateDen = den;
    return v;
}

// Builds an audio stream record with index 1; the cases pass -1 for a bit rate or channel count
// the file does not give, and expect the matching box to stay empty.
TAudioStreamInfo audioOf(int64_t bitRate, int sampleRate, int channels)
{
    TAudioStreamInfo a;
    a.StreamIndex = 1;
    a.BitRate = bitRate;
    a.SampleRate = sampleRate;
    a.Channels = channels;
    return a;
}

// One table row: a text report in the form the dialog parses, the two stream records, and the
// twelve expected box texts in the order shown() reads them.
struct Case {
    const char* what;
    std::string report;
    TVideoStreamInfo video;
    TAudioStreamInfo audio;
    // Edit1, Edit2, Edit3, edit4, edit5, edit7, edit8, edit9, edit10, edit11, edit12, edit13
    std::vector<std::string> boxes;
};

// Reads the twelve boxes in the order Case::boxes lists them; edit6, the date, is left out because
// the later test checks it against the real file.
std::vector<std::string> shown(const TForm_info* d)
{
    std::vector<std::string> out;
    for (QLineEdit* e : {d->Edit1, d->Edit2, d->Edit3, d->edit4, d->edit5, d->edit7, d->edit8,
                         d->edit9, d->edit10, d->edit11, d->edit12, d->edit13})
        out.push_back(e->text().toStdString());
    return out;
}

// Opens the information dialog on `path` from the window's menu, runs `read` while it shows,
// and closes it with OK.
void whileInformationShows(const std::string& path, const std::function<void()>& read)
{
    // The dialog opens on CurrentPreviewFile, so it must be set before the menu handler runs.
    Form1->CurrentPreviewFile = path;
    QTimer poll;
    // Information1Click stays inside the modal dialog's event loop; a zero-interval timer keeps
    // firing within that loop until Form_info is the active modal widget, then reads the boxes and
    // clicks OK so that the call can return.
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != Form_info)
            return;
        // Stopped before reading, so the lambda does its work only once for this opening.
        poll.stop();
        read();
        Form_info->Button_OK->click();
    });
    poll.start();
    Form1->Information1Click();
}

}  // namespace

TEST(InformationDialog, ReportsAndRecordsFillTheBoxes)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    // Sixty characters with no comma inside the window the dialog searches, so the box is expected
    // to hold the first 51 - 7 = 44 characters.
    const std::string longCodec(60, 'x');
    // Four reports: everything given; N/A values and -1 fields, where the bit-rate box keeps its
    // unit after N/A and 24000/1001 shows as 23.98; missing labels with no video, where 1411200
    // b/s shows as 1411.2 kbps; and a frame-rate denominator of 0, which gives no fps text.
    const Case cases[] = {
        {"everything given",
         "File Name: /media/clips/holiday.mp4\r\nFormat Name: mov,mp4\r\nFile Size: 12.34 MB\r\n"
         "Duration: 00:01:02.500\r\nBit Rate: 1581 kb/s\r\n"
         "Stream #0: Video: h264 (High), yuv420p, 720x576\r\n"
         "Stream #1: Audio: aac (LC), 48000 Hz, stereo\r\n",
         videoOf(720, 576, 25, 1), audioOf(128000, 48000, 2),
         {"holiday.mp4", "00:01:02.500", "1581 kbps", "/media/clips/", "12.34 MB", "h264 (High)",
          "720 X 576 pixels", "25 fps", "aac (LC)", "128 kbps", "48000 Hz", "2"}},
        {"N/A and values the file does not give",
         "File Name: /m/a.avi\r\nFile Size: 880 Byte\r\nDuration: N/A\r\nBit Rate: N/A\r\n"
         "Stream #0: Video: mpeg4, yuv420p\r\nStream #1: Audio: mp3, 44100 Hz\r\n",
         videoOf(320, 240, 24000, 1001), audioOf(-1, 44100, -1),
         {"a.avi", "N/A", "N/A kbps", "/m/", "880 Byte", "mpeg4", "320 X 240 pixels", "23.98 fps",
          "mp3", "", "44100 Hz", ""}},
        {"missing labels, no video, frame rate over 0, a fractional bit rate",
         "File Name: /sound/take.wav\r\nStream #0: Audio: pcm_s16le, 44100 Hz\r\n",
         TVideoStreamInfo{}, audioOf(1411200, 44100, 2),
         {"take.wav", "", "", "/sound/", "", "", "", "", "pcm_s16le", "1411.2 kbps", "44100 Hz",
          "2"}},
        {"denominator 0, 30000/1001 elsewhere, a codec text with no comma in its window",
         "File Name: /v/x.mkv\r\nStream #0: Video: " + longCodec + ", yuv420p\r\n",
         videoOf(640, 480, 30, 0), audioOf(-1, -1, -1),
         {"x.mkv", "", "", "/v/", "", longCodec.substr(0, 51 - 7), "640 X 480 pixels", "", "",
          "", "", ""}},
    };
    for (const Case& c : cases) {
        // ShowReport is fed directly, so the paths in the reports need not exist on disk.
        Form_info->ShowReport(c.report, c.video, c.audio);
        EXPECT_EQ(shown(Form_info), c.boxes) << c.what;
    }
    // FrameRate gives two decimals and drops a zero fraction: 30000/1001 shows as 29.97, 25/1 as
    // 25, and 0/0 gives no text at all.
    EXPECT_EQ(MediaInfoText::FrameRate(30000, 1001), "29.97 fps");
    EXPECT_EQ(MediaInfoText::FrameRate(25, 1), "25 fps");
    EXPECT_EQ(MediaInfoText::FrameRate(0, 0), "");
}

TEST(InformationDialog, ARealFileItsDateAndTheProbeClosedOnEveryWayOut)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    const std::string file = p.Dir() + "clip.mp4";
    // makeClip writes a real clip, so the dialog runs its probe; the expected 160 X 120 pixels, 25
    // fps and two channels are the values of that clip.
    ASSERT_TRUE(ztest::makeClip(file));
    // The program's current folder plays no part in the date.
    const QString cwd = QDir::currentPath();
    // With the current folder set to the root, a relative lookup would fail, so a correct date
    // shows that the file is found by its full path.
    QDir::setCurrent("/");
    Form1->CurrentPreviewFile = file;

    const QFileInfo info(QString::fromStdString(file));
    // Uses the birth time where the file system records it, otherwise the last modification time,
    // in local time; the pattern below also pins the format.
    const QDateTime made = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    const QString expectedDate = made.toLocalTime().toString("yyyy-MM-dd,hh:mm:ss");

    // OK, Cancel and Esc: the dialog shows the file and the probe lets it go afterwards.
    const std::function<void()> ways[] = {
        [] { Form_info->Button_OK->click(); },
        [] { Form_info->button_cancel->click(); },
        [] { QTest::keyClick(Form_info, Qt::Key_Escape); },
    };
    // Each way of closing gets its own modal session; `ran` keeps the 10 ms timer from checking a
    // second time before the dialog is gone.
    for (const auto& close : ways) {
        bool ran = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (ran || QApplication::activeModalWidget() != Form_info)
                return;
            ran = true;
            EXPECT_EQ(QApplication::activeModalWidget(), Form_info);
            // The probe stays open for as long as the dialog shows.
            EXPECT_TRUE(Form_info->ProbeOpen());
            EXPECT_EQ(Form_info->Edit1->text(), "clip.mp4");
            EXPECT_EQ(Form_info->edit4->text().toStdString(), p.Dir());
            EXPECT_EQ(Form_info->edit6->text(), expectedDate);
            EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d,\\d\\d:\\d\\d:\\d\\d$")
                            .match(Form_info->edit6->text())
                            .hasMatch());
            EXPECT_EQ(Form_info->edit8->text(), "160 X 120 pixels");
            EXPECT_EQ(Form_info->edit9->text(), "25 fps");
            EXPECT_EQ(Form_info->edit13->text(), "2");
            close();
        });
        poll.start();
        Form1->Information1Click();
        poll.stop();
        EXPECT_TRUE(ran);
        // However the dialog was closed, the probe must have been released by the time
        // Information1Click returns.
        EXPECT_FALSE(Form_info->ProbeOpen());
    }
    QDir::setCurrent(cwd);

    // "Open" opens the file's folder; a folder that is gone is a warning, not an open.
    {
        ztest::OpenedUrls opened;
        // Open asks the desktop to open the folder in edit4, and OpenedUrls records the request;
        // the URL's local file has no trailing slash, whereas p.Dir() has one.
        Form_info->bsSkinButton1Click();
        ASSERT_EQ(opened.urls.size(), 1u);
        EXPECT_EQ(opened.urls[0].toLocalFile().toStdString() + "/", p.Dir());
        // When edit4 names a missing folder, the dialog must warn once, naming that folder, and
        // open nothing.
        Form_info->edit4->setText(QString::fromStdString(p.Dir() + "gone/"));
        Form_info->bsSkinButton1Click();
        EXPECT_EQ(opened.urls.size(), 1u);
        ASSERT_EQ(p.warnings.size(), 1u);
        EXPECT_TRUE(p.warnings[0].contains("gone")) << p.warnings[0].toStdString();
    }

    // A file the probe cannot open: the dialog closes at once, with no message.
    const std::string junk = p.Dir() + "junk.mp4";
    ztest::writeFile(junk, "not a media file");
    Form1->CurrentPreviewFile = junk;
    bool appeared = false;
    // Queued with zero delay, this runs only when an event loop spins; if the probe fails and the
    // dialog never shows, it runs at processEvents after the call and finds no modal dialog.
    QTimer::singleShot(0, Form_info, [&] {
        appeared = QApplication::activeModalWidget() == Form_info;
        if (appeared)
            Form_info->reject();
    });
    Form1->INFO1Click();
    QApplication::processEvents();
    EXPECT_FALSE(appeared);
    EXPECT_FALSE(Form_info->ProbeOpen());
    // The count stays at the single warning about the missing folder, so the failed probe adds no
    // message.
    EXPECT_EQ(p.warnings.size(), 1u);
}

TEST(InformationDialog, VariableRatesPixelShapesAndCoverPictures)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    // Three generated clips: 30 fps with variable timing and no audio, a 180 by 144 clip with a
    // 64:45 sample aspect, and an audio file with a cover picture.
    ztest::ClipSpec varying;
    varying.fps = 30;
    varying.audio = false;
    varying.variableRate = true;
    ztest::ClipSpec pal;
    // The display shape works out as 180 × 64 : 144 × 45 = 11520 : 6480 = 16:9, which the dialog
    // is expected to show after the pixel size.
    pal.width = 180, pal.height = 144, pal.sar = "64:45", pal.seconds = 0.4;
    ztest::ClipSpec song;
    song.video = false;
    song.cover = true;
    song.sampleRate = 44100;
    struct File {
        std::string path;
        std::vector<std::string> boxes;  // edit7, edit8, edit9, edit10
    };
    const File files[] = {
        {ztest::sharedClip("varying.mp4", varying), {"h264 (High)", "160 X 120 pixels", "13.33 fps (variable)", ""}},
        {ztest::sharedClip("pal.mp4", pal), {"h264 (High)", "180 X 144 pixels (16:9)", "25 fps", "aac (LC)"}},
        {ztest::sharedClip("song.mp3", song), {"", "", "", "mp3"}},
    };
    // The clip's own rates are checked first: average 30/1 and r_frame_rate 40/3; the box is
    // expected to show 40/3 = 13.33 with "(variable)".
    ASSERT_EQ(ztest::probeValue(files[0].path, "v:0", "stream=avg_frame_rate,r_frame_rate"), "30/1\n40/3");
    // The cover is stored as a png video stream, yet all three video boxes are expected to be
    // empty for this file.
    ASSERT_EQ(ztest::probeValue(files[2].path, "v:0", "stream=codec_name"), "png");

    for (const File& file : files) {
        std::vector<std::string> boxes;
        // Each file gets its own modal session, and the boxes are read while the dialog shows.
        whileInformationShows(file.path, [&] {
            for (QLineEdit* e : {Form_info->edit7, Form_info->edit8, Form_info->edit9, Form_info->edit10})
                boxes.push_back(e->text().toStdString());
        });
        EXPECT_EQ(boxes, file.boxes) << file.path;
    }
}

TEST(InformationDialog, ListsEveryTrackTheChaptersAndTheTitle)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    ztest::ClipSpec plain;
    const std::string film = p.Dir() + "film.mkv";
    ASSERT_TRUE(ztest::makeMultiTrackFilm(film));
    struct File {
        std::string path;
        std::string tracks;
    };
    // Audio and subtitle tracks are listed with the stream number, codec, language, quoted title
    // and the default or forced mark, followed by the chapter count and the file title; a plain
    // clip lists its one audio track with the language "und".
    const File files[] = {
        {film, "Audio 1: aac, eng, \"English\", default\n"
               "Audio 2: ac3, fra, \"French\"\n"
               "Subtitle 3: subrip, eng\n"
               "Subtitle 4: subrip, fra, forced\n"
               "Chapters: 2\n"
               "Title: \"Two Tongues\""},
        {ztest::sharedClip("plain.mp4", plain), "Audio 1: aac, und, default"},
    };
    for (const File& file : files) {
        std::string shown;
        whileInformationShows(file.path, [&] { shown = Form_info->memoTracks->toPlainText().toStdString(); });
        EXPECT_EQ(shown, file.tracks) << file.path;
    }
}

TEST(AboutBox, VersionAndLinksWithTheirColours)
{
    ztest::WindowProgram p;
    ASSERT_TRUE(p.created);
    EXPECT_EQ(Form_About->ver->text(), "2.0");
    EXPECT_EQ(Form_About->ver->font().pixelSize(), 13);
    ztest::OpenedUrls opened;
    for (TLinkLabel* link : {Form_About->Label1, Form_About->Label2}) {
        EXPECT_EQ(link->TextColor(), QColor(115, 137, 202));
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->font().pixelSize(), 13);
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_FALSE(link->accessibleName().isEmpty());
        // Enter and Leave events are sent directly, so the hover colour is tested without moving
        // the real pointer.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(link, &enter);
        EXPECT_EQ(link->TextColor(), QColor(185, 207, 252));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        EXPECT_EQ(link->TextColor(), QColor(115, 137, 202));
        // Each click is recorded by OpenedUrls: the first label gives a mailto URL whose path is
        // its text, and the second gives an https URL whose host is its text.
        QTest::mouseClick(link, Qt::LeftButton);
    }
    ASSERT_EQ(opened.urls.size(), 2u);
    EXPECT_EQ(opened.urls[0].scheme(), "mailto");
    EXPECT_EQ(opened.urls[0].path(), Form_About->Label1->text());
    EXPECT_EQ(opened.urls[1].scheme(), "https");
    EXPECT_EQ(opened.urls[1].host(), Form_About->Label2->text());

    // "About" shows the box modally; "OK" closes it.
    bool ran = false;
    // About1Click stays inside the modal box's event loop; the queued call runs within that loop,
    // records whether the box is the modal widget, and clicks OK so that the call returns.
    QTimer::singleShot(0, Form_About, [&] {
        ran = QApplication::activeModalWidget() == Form_About;
        Form_About->Button_OK->click();
    });
    Form1->About1Click();
    EXPECT_TRUE(ran);
}
