/*
 * Checks the profile icon set. Each of the 73 names must give its own 32×32 pixmap, and the
 * pixmaps are told apart by a SHA-1 of their ARGB32 pixels. An icon must be partly drawn: more
 * than 300 pixels with alpha above 200, but fewer than all 1024. Every icon is also laid on one
 * sheet saved among the artifacts. An unknown name must give the same badge as the empty name, and
 * that badge must match no named icon. Both helpers convert to ARGB32 first, so hashes and counts
 * do not depend on the pixmap's native format.
 */
#include "profiles/ProfileIcons.h"
#include "profiles/ui/ProfileIcon.h"
#include "support/Fixtures.h"

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

QByteArray fingerprint(const QPixmap& p)
{
    const QImage img = p.toImage().convertToFormat(QImage::Format_ARGB32);
    return QCryptographicHash::hash(
        QByteArrayView(img.constBits(), img.sizeInBytes()), QCryptographicHash::Sha1);
}

int opaquePixels(const QPixmap& p)
{
    const QImage img = p.toImage().convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 200;
    return n;
}

TEST(ProfileIcon, EveryNameHasItsOwn32By32Badge)
{
    const auto& names = ProfileIcons::Names();
    ASSERT_EQ(names.size(), 73u);
    std::map<QByteArray, std::string> seen;
    // The sheet is 10 columns by 8 rows of 36-pixel cells, 80 cells for the 73 icons. Each icon
    // sits at 2 + column·36, leaving a 2-pixel border around its 32 pixels.
    QImage sheet(10 * 36, 8 * 36, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter sheetPainter(&sheet);
    int i = 0;
    for (std::string_view name : names) {
        const QPixmap icon = ProfileIcon(name);
        ASSERT_FALSE(icon.isNull()) << name;
        EXPECT_EQ(icon.size(), QSize(32, 32)) << name;
        // A real picture: a fair part of it is drawn, and some of it is left clear.
        const int opaque = opaquePixels(icon);
        EXPECT_GT(opaque, 300) << name;
        EXPECT_LT(opaque, 32 * 32) << name;
        // On a hash collision emplace inserts nothing and returns the earlier entry, so it->second
        // names the icon this one duplicates.
        const auto [it, fresh] = seen.emplace(fingerprint(icon), std::string(name));
        EXPECT_TRUE(fresh) << name << " looks exactly like " << it->second;
        // Column i % 10, row i / 10. For example, i = 13 is drawn at (2 + 3·36, 2 + 1·36) = (110,
        // 38).
        sheetPainter.drawPixmap(2 + (i % 10) * 36, 2 + (i / 10) * 36, icon);
        ++i;
    }
    sheetPainter.end();
    // For a person to look at: every icon on one sheet, in the order of the names.
    sheet.save(QString::fromStdString(ztest::artifactsDir() + "/profile-icons.png"));
}

TEST(ProfileIcon, AnUnknownNameGivesANeutralBadge)
{
    const QPixmap unknown = ProfileIcon("ICONNOSUCHTHING");
    ASSERT_FALSE(unknown.isNull());
    EXPECT_EQ(unknown.size(), QSize(32, 32));
    // The empty name must fall back to the same neutral badge as an unknown one.
    EXPECT_EQ(fingerprint(unknown), fingerprint(ProfileIcon("")));
    for (std::string_view name : ProfileIcons::Names())
        EXPECT_NE(fingerprint(unknown), fingerprint(ProfileIcon(name))) << name;
}

}  // namespace
