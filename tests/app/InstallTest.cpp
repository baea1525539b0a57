// Installing without root into a home-style prefix: the program folder, the command, the
// desktop entry and the icon.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "support/Fixtures.h"

#include <gtest/gtest.h>

// The build's program folder runs as it is: converting, snapshots and merging find their folders.
TEST(Install, TheBuiltProgramFolderHasItsWorkingFolders)
{
    // Each of the three working folders must exist as a folder beside the built program; a missing
    // one, or a file of that name, fails with the folder's name.
    for (const char* folder : {"Output", "Snapshot", "Merge"})
        EXPECT_TRUE(QFileInfo(QString::fromStdString(ztest::programDir()) + "/" + folder).isDir()) << folder;
}

TEST(Install, IntoAPrefixOfOneselfWithDesktopEntryAndIcon)
{
    // The temporary prefix is removed with its contents when the test ends, so every run installs
    // into an empty folder.
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    // Merged channels let a failing exit code print cmake's output and errors together in one
    // read.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(ZANDOVAL_CMAKE, {"--install", ZANDOVAL_BUILD_DIR, "--prefix", prefix.path()});
    // A two-minute timeout, or a process that never started, stops the test before the exit code
    // is read.
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QString program = prefix.path() + "/lib/zandoval/Zandoval";
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    for (const char* f : {"format.dat", "Complete.wav", "Help.html", "zandoval.png", "zandoval-cli",
                          "LibAV/libzandoval_engine.so", "data/oldfilm.dat", "Output", "Merge",
                          "Snapshot"})
        EXPECT_TRUE(QFileInfo::exists(prefix.path() + "/lib/zandoval/" + f)) << f;
    EXPECT_FALSE(QFileInfo::exists(prefix.path() + "/lib/zandoval/Setup.ini"));
    // symLinkTarget is empty for a plain file, so the command must be a link to the program's
    // absolute path.
    EXPECT_EQ(QFileInfo(prefix.path() + "/bin/zandoval").symLinkTarget(), program);
    EXPECT_TRUE(QFileInfo::exists(prefix.path() + "/share/icons/hicolor/256x256/apps/zandoval.png"));
    EXPECT_TRUE(QFileInfo::exists(prefix.path() + "/share/icons/hicolor/48x48/apps/zandoval.png"));

    QFile entry(prefix.path() + "/share/applications/zandoval.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    // The quoted path takes %F, the desktop entry field code for a list of files.
    EXPECT_TRUE(text.contains("\nExec=\"" + program + "\" %F\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nIcon=zandoval\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    // This keeps the first line after "MimeType=", e.g. "video/mp4;audio/ogg;", which split on ';'
    // gives each type and an empty last item.
    const QString mimes = text.section("\nMimeType=", 1).section('\n', 0, 0);
    for (const char* type : {"video/mp4", "video/x-msvideo", "video/x-matroska", "video/quicktime",
                             "video/x-flv", "audio/mpeg", "audio/x-wav", "audio/flac", "audio/ogg"})
        EXPECT_TRUE(mimes.split(';').contains(type)) << type;
    EXPECT_TRUE(mimes.endsWith(';'));
}
