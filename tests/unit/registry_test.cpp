/*
 * Exercises registry accessors that read and write one common store. An accessor holds a current
 * key, moved by its open calls, and value calls work on that key. Because the store outlives the
 * accessors, the fixture empties it around each test.
 */
#include <gtest/gtest.h>

#include "platform/Registry.h"

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { RegistryClear(); }
    void TearDown() override { RegistryClear(); }
};

} // namespace

TEST_F(RegistryTest, KeysOpenRelativeToTheCurrentKeyOrFromTheRoot) {
    TRegistry reg(HKEY_CURRENT_USER);
    // Without the create flag a missing key is only reported; with it, the whole path is made.
    EXPECT_FALSE(reg.OpenKey("Software\\Tarvo", false));
    ASSERT_TRUE(reg.OpenKey("Software\\Tarvo", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Tarvo");
    ASSERT_TRUE(reg.OpenKey("Colours", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Tarvo\\Colours");
    // The leading backslash starts from the root instead of below Colours. Names match in any
    // case, and CurrentPath gives the spelling of the call, without the backslash.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\SOFTWARE\\tarvo"));
    EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\tarvo");
    EXPECT_TRUE(reg.KeyExists("Colours"));
    EXPECT_TRUE(reg.KeyExists("\\software\\TARVO\\colours"));
    // Each root key has a tree of its own.
    EXPECT_FALSE(TRegistry(HKEY_LOCAL_MACHINE).KeyExists("\\Software\\Tarvo"));
}

TEST_F(RegistryTest, AFailedOpenKeepsTheCurrentKey) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("A", true));
    EXPECT_FALSE(reg.OpenKeyReadOnly("Missing"));
    EXPECT_FALSE(reg.OpenKey("B\\\\C", true)); // an empty key name
    EXPECT_FALSE(reg.OpenKey(std::string(256, 'x'), true));
    EXPECT_EQ(reg.CurrentPath(), "A");
    // The path with the empty name was refused as a whole: its first part, B, was not created
    // below A either.
    EXPECT_FALSE(reg.KeyExists("B"));
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndAWrongTypeRaises) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("K", true));
    // The smallest 32-bit integer, written as a difference because 2147483648 does not fit in an
    // int.
    reg.WriteInteger("Number", -2147483647 - 1);
    reg.WriteString("Text", "abc");
    EXPECT_EQ(reg.ReadInteger("number"), -2147483647 - 1);
    EXPECT_EQ(reg.ReadString("TEXT"), "abc");
    EXPECT_EQ(reg.GetDataType("Number"), rdInteger);
    EXPECT_EQ(reg.GetDataType("Text"), rdString);
    EXPECT_EQ(reg.GetDataType("None"), rdUnknown);
    // A missing value reads as an empty string, but as an integer it raises.
    EXPECT_EQ(reg.ReadString("None"), "");
    EXPECT_THROW(reg.ReadInteger("None"), ERegistryException);
    try {
        reg.ReadInteger("Text");
        FAIL() << "no exception";
    } catch (const ERegistryException& E) {
        EXPECT_EQ(E.Message(), "Invalid data type for 'Text'");
    }
    try {
        reg.ReadString("Number");
        FAIL() << "no exception";
    } catch (const ERegistryException& E) {
        EXPECT_EQ(E.Message(), "Invalid data type for 'Number'");
    }
    // Writing replaces the type along with the value, so the name can now be read as text.
    reg.WriteString("Number", "now text");
    EXPECT_EQ(reg.GetDataType("Number"), rdString);
    EXPECT_TRUE(reg.DeleteValue("Number"));
    EXPECT_FALSE(reg.ValueExists("Number"));
}

TEST_F(RegistryTest, AKeyOpenedReadOnlyRefusesWrites) {
    TRegistry writer;
    ASSERT_TRUE(writer.OpenKey("K", true));
    writer.WriteInteger("V", 1);
    TRegistry reader;
    ASSERT_TRUE(reader.OpenKeyReadOnly("K"));
    EXPECT_THROW(reader.WriteInteger("V", 2), ERegistryException);
    EXPECT_EQ(reader.ReadInteger("V"), 1);
    // Another accessor sees what was written.
    writer.WriteInteger("V", 3);
    EXPECT_EQ(reader.ReadInteger("V"), 3);
}
