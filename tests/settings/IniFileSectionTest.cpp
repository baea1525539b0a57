/*
 * Tests IniFile::Section, a section read once from the file and then queried without further file
 * access, against IniFile's single-key readers. Each typed read must agree with the matching
 * reader. Section names match regardless of case, and blocks of the same section spread through
 * the file merge, with the first key winning. A second test checks that writing several entries at
 * once stores all of them or none.
 */
#include "settings/IniFile.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct IniFileSectionTest : ::testing::Test {
    QTemporaryDir dir;
    std::string path() const { return dir.filePath("User.ini").toStdString(); }
};

TEST_F(IniFileSectionTest, ReadsLikeTheSingleKeyReaders)
{
    // Index is in both blocks of the section, and the first block's 3 wins. Spaces around '=' are
    // trimmed, a comma decimal reads as a point, and a line starting with ';' is a comment, so
    // Height is missing.
    ztest::writeFile(path(), "[Save_1]\r\nIndex = 3\r\nName=A b\r\nFrame_Rate=29,97\r\nWidth=wide\r\n"
                             "; Height=1\r\n[Other]\r\nIndex=9\r\n[save_1]\r\nZoom=4\r\nIndex=5\r\n");
    const IniFile ini(path());
    const IniFile::Section s = ini.ReadSection("SAVE_1");
    EXPECT_TRUE(s.Exists());
    for (const char* key : {"Index", "Name", "Frame_Rate", "Width", "Height", "Zoom", "Missing"}) {
        EXPECT_EQ(s.Read(key), ini.Read("Save_1", key)) << key;
        EXPECT_EQ(s.ReadInteger(key, -1), ini.ReadInteger("Save_1", key, -1)) << key;
        EXPECT_EQ(s.ReadFloat(key, -1.0), ini.ReadFloat("Save_1", key, -1.0)) << key;
    }
    EXPECT_EQ(s.ReadInteger("Index", -1), 3);  // the first one wins, as for Read
    EXPECT_EQ(s.ReadInteger("Zoom", -1), 4);   // a second block of the section counts too
    EXPECT_DOUBLE_EQ(s.ReadFloat("Frame_Rate", -1), 29.97);
    EXPECT_EQ(s.ReadString("Name", ""), "A b");
    EXPECT_EQ(s.ReadInteger("Width", -1), -1);

    // A section that is absent, or a file that is absent, gives a section that exists nowhere and
    // returns the defaults.
    const IniFile::Section none = ini.ReadSection("Save_2");
    EXPECT_FALSE(none.Exists());
    EXPECT_EQ(none.ReadInteger("Index", -1), -1);
    EXPECT_FALSE(IniFile(dir.filePath("missing.ini").toStdString()).ReadSection("Save_1").Exists());
}

TEST_F(IniFileSectionTest, WriteEntriesStoresAllOrNothing)
{
    ztest::writeFile(path(), "[ProFiles]\nDefault=2\n");
    IniFile ini(path());
    ASSERT_TRUE(ini.WriteEntries({{"ProFiles", "Default", "7"},
                                  {"ProFiles", "Recent_1", "7"},
                                  {"Save_1", "Name", "line\nbreak"}}));
    EXPECT_EQ(ztest::readFile(path()),
              "[ProFiles]\nDefault=7\nRecent_1=7\n\n[Save_1]\nName=line break\n");
    IniFile unwritable(dir.filePath("no/such/folder/User.ini").toStdString());
    // A single entry aimed at a folder that does not exist makes the whole call fail.
    EXPECT_FALSE(unwritable.WriteEntries({{"Save_1", "Index", "1"}}));
}

}  // namespace
