// A finished row's context menu: "Open" hands the converted file to the desktop, "Show in
// folder" asks the file manager to point at it, or opens its folder when none answers.
#include "RunFixture.h"

#include "app/ui/Forms.h"
#include "app/ui/MainWindow.h"
#include "platform/FileManager.h"
#include "support/OpenedUrls.h"
#include "support/PrivateBus.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QAction>
#include <QDBusConnection>
#include <QDir>
#include <QMenu>
#include <QObject>
#include <QStringList>
#include <QTest>

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// A stand-in for the desktop's file manager that records what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    std::vector<QStringList> shown;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown.push_back(uris); }
};

// Which items of the list's context menu show for `row`, and which of them can be chosen.
QString doneItems(TaskRow* row)
{
    TForm1* f = Form1;
    QMenu* menu = f->Tree1GetPopupMenu(row);
    QStringList out;
    for (QAction* a : {f->OpenDone1, f->ShowInFolder1})
        if (a->isVisible())
            out << a->objectName() + (a->isEnabled() ? "" : "(off)");
    (void)menu;
    return out.join(' ');
}

}  // namespace

TEST(FinishedRow, OpensItsConvertedFileAndShowsItInItsFolder)
{
    rtest::RunProgram p;
    ASSERT_TRUE(p.created);
    TForm1* f = Form1;
    f->show();
    const std::string source = p.dir + "holiday.mp4";
    fs::copy_file(rtest::clip("source.mp4"), source);
    TaskRow* row = p.addRow(source);
    ASSERT_EQ(doneItems(row), "") << "a row that is not done offers no converted file";
    ASSERT_TRUE(p.run());
    ASSERT_EQ(row->data.State, TRowState::Done);
    ASSERT_EQ(p.outputs().size(), 1u);
    const QString written = QString::fromStdString(p.outputDir + "/" + p.outputs()[0]);
    EXPECT_EQ(QDir(QString::fromStdString(row->data.OutputFile)).absolutePath(),
              QDir(written).absolutePath());
    EXPECT_EQ(doneItems(row), "OpenDone1 ShowInFolder1");

    ztest::OpenedUrls opened;
    f->Tree1GetPopupMenu(row);
    f->OpenDone1->trigger();
    ASSERT_EQ(opened.urls.size(), 1u);
    EXPECT_EQ(QDir(opened.urls[0].toLocalFile()).absolutePath(), QDir(written).absolutePath());

    // A file manager on the bus is asked to point at the file.
    ztest::PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    FakeFileManager files;
    ASSERT_TRUE(bus.serve("fake-file-manager", "org.freedesktop.FileManager1",
                          "/org/freedesktop/FileManager1", &files));
    FileManager::setBusAddressForTesting(bus.address);
    opened.urls.clear();
    f->Tree1GetPopupMenu(row);
    f->ShowInFolder1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !files.shown.empty(); }));
    EXPECT_EQ(files.shown[0], QStringList{QUrl::fromLocalFile(QString::fromStdString(row->data.OutputFile)).toString()});
    EXPECT_TRUE(opened.urls.empty());

    // Without one, the folder opens.
    QDBusConnection::disconnectFromBus("fake-file-manager");
    f->Tree1GetPopupMenu(row);
    f->ShowInFolder1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.urls.empty(); }));
    ASSERT_EQ(opened.urls.size(), 1u);
    EXPECT_EQ(QDir(opened.urls[0].toLocalFile()).absolutePath(),
              QDir(QString::fromStdString(p.outputDir)).absolutePath());
    FileManager::setBusAddressForTesting({});

    // The converted file moved away: "Open" is off, the folder still opens.
    fs::remove(row->data.OutputFile);
    EXPECT_EQ(doneItems(row), "OpenDone1(off) ShowInFolder1");
}

#include "FinishedRowTest.moc"
