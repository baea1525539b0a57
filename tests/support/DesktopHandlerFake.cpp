/*
 * Helpers for tests that open things with the desktop's handler. fakeHandler writes an xdg-open
 * shell script into a folder that a test puts alone on PATH with OnlyPath, and handlerArgument
 * reads back what the script logged. noHandlerBox and expectNoHandlerBox find and check the
 * visible top-level dialog named NoDesktopHandler.
 */
#include "support/DesktopHandlerFake.h"

#include "platform/open/DesktopHandler.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace ztest {

void fakeHandler(const QString& dir, const QString& log, int code)
{
    const std::string path = (dir + "/xdg-open").toStdString();
    // The script prints each argument on its own line into the log, replacing the log's old
    // content, then exits with the given code, e.g. "exit 3". The log path is quoted, so spaces in
    // it survive.
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << log.toStdString() << "'\nexit " << code << "\n";
    // The script must be executable for PATH lookup to run it.
    fs::permissions(path, fs::perms::owner_all);
}

std::string handlerArgument(const QString& log)
{
    std::ifstream in(log.toStdString());
    std::string arg;
    std::getline(in, arg);
    return arg;
}

QDialog* noHandlerBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "NoDesktopHandler" && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

void expectNoHandlerBox(const QString& shown)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return noHandlerBox() != nullptr; }, 5000)) << shown.toStdString();
    QDialog* box = noHandlerBox();
    auto* field = box->findChild<QLineEdit*>("NoDesktopHandlerAddress");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), shown);
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_EQ(field->selectedText(), shown) << "ready to copy";
    EXPECT_EQ(box->findChild<QLabel*>("NoDesktopHandlerText")->text(), Desktop::NoHandlerText());
    box->close();
    // Waits until the box is really gone, so a later check does not find it.
    EXPECT_TRUE(QTest::qWaitFor([] { return noHandlerBox() == nullptr; }, 5000));
}

}  // namespace ztest
