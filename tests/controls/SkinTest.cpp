/*
 * Applies the Skin style sheet while a message handler gathers every warning. It then checks that
 * polishing widgets brings no Qt complaints and that a tree widget paints a light grey background.
 */
#include "controls/ui/Skin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

namespace {

QStringList g_warnings;

// Debug and info messages are dropped, so ordinary logging cannot fail the test.
void collect(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << msg;
}

TEST(Skin, StyleSheetParsesAndGivesTheListItsGreyBackground)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    ASSERT_FALSE(Skin::StyleSheet().isEmpty());
    g_warnings.clear();
    const QtMessageHandler old = qInstallMessageHandler(collect);
    Skin::Apply(*app);
    {
        QTreeWidget tree;
        tree.resize(200, 120);
        QPushButton button("OK");
        button.ensurePolished();
        tree.ensurePolished();
        const QImage shot = tree.grab().toImage();
        EXPECT_EQ(shot.pixelColor(100, 80), QColor(242, 242, 242));
    }
    // The sheet is cleared and the old handler restored so that later tests in the same process
    // are unaffected.
    app->setStyleSheet(QString());
    qInstallMessageHandler(old);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join("\n").toStdString();
}

}  // namespace
