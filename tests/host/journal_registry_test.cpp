// Registry keys and values written with the journal on: what is recorded before each change,
// and what the uninstall puts back or leaves.
#include <string>
#include <vector>

#include "journal/registry_records.h"
#include "journal/registry_values.h"
#include "journal_fixture.h"

namespace {

constexpr const char* kVendor = "LOCAL_MACHINE\\Software\\Vendor";

class JournalRegistryTest : public JournalTest {
 protected:
  void SetUp() override {
    JournalTest::SetUp();
    // What was there before the install: a key with a DWORD, a text and an unnamed value.
    ASSERT_EQ(SetRegValueCreating(kVendor, "Count", "#1"), 0);
    ASSERT_EQ(SetRegValueCreating(kVendor, "Name", "before"), 0);
    ASSERT_EQ(SetRegValueCreating(kVendor, "", "unnamed before"), 0);
  }

  static int SetRegValueCreating(const char* keyPath, const char* name, const char* text) {
    reg::OwnedKey key;
    if (CreateRegKey(keyPath, key.Out()) != 0) return 1;
    return WriteRegValue(key.Get(), name, text);
  }

  std::string Value(const std::string& valuePath) {
    char text[kRegValueBufferSize];
    return QueryRegValue(valuePath.c_str(), text, sizeof text) == 0 ? text : "<none>";
  }
};

TEST_F(JournalRegistryTest, UninstallRestoresTheRegistryExactly) {
  std::vector<std::string> before = Registry();
  ASSERT_EQ(Install("regaddkey=LOCAL_MACHINE\\Software\\Vendor\\App\\Sub\\Deep\n"
                    "#LOCAL_MACHINE\\Software\\Vendor\\Count=#2\n"
                    "#LOCAL_MACHINE\\Software\\Vendor\\Name=##after\n"
                    "#LOCAL_MACHINE\\Software\\Vendor\\=unnamed after\n"
                    "#LOCAL_MACHINE\\Software\\Vendor\\App\\New=#-1\n"
                    "registry=values\n"
                    "[values]\n"
                    "key=CURRENT_USER\\Software\\Vendor\\Settings\n"
                    "default=section default\n"
                    "Size=#640\n"
                    "Count=#3\n"),
            0);
  EXPECT_EQ(Value("LOCAL_MACHINE\\Software\\Vendor\\Count"), "#2");
  EXPECT_EQ(Value("LOCAL_MACHINE\\Software\\Vendor\\Name"), "#after");
  EXPECT_EQ(Value("CURRENT_USER\\Software\\Vendor\\Settings\\Size"), "#640");
  EXPECT_EQ(Value("CURRENT_USER\\Software\\Vendor\\Settings\\"), "section default");
  Uninstall();
  EXPECT_EQ(Registry(), before);
}

TEST_F(JournalRegistryTest, ARolledBackRunLeavesTheRegistryAndProfilesAsTheyWere) {
  WriteFile("app.ini", "[s]\r\na=1\r\n");
  std::vector<std::string> before = Registry();
  EXPECT_EQ(Install("rollback=\n"
                    "regaddkey=LOCAL_MACHINE\\Software\\Vendor\\App\n"
                    "#LOCAL_MACHINE\\Software\\Vendor\\Count=#2\n"
                    "#LOCAL_MACHINE\\Software\\Vendor\\App\\v=1\n"
                    "^C:\\app.ini{s}a=2\n"
                    "^C:\\new.ini{n}k=v\n"
                    "abort=now\n"),
            1);
  EXPECT_EQ(Registry(), before);
  EXPECT_EQ(FileText("app.ini"), "[s]\r\na=1\r\n");
  EXPECT_EQ(FileText("new.ini"), "<missing>");
  EXPECT_EQ(FileText(kJournalFile), "<missing>");
}

TEST_F(JournalRegistryTest, RecordsHoldOnlyTheMissingKeysParentsFirstAndEachOldValue) {
  ASSERT_EQ(Install("regaddkey=LOCAL_MACHINE\\Software\\Vendor\\App\\Sub\n"
                    "regaddkey2=LOCAL_MACHINE\\Software\\Vendor\\App\\Sub\n"
                    "#LOCAL_MACHINE\\Software\\Vendor\\Count=#258\n"
                    "#LOCAL_MACHINE\\Software\\Vendor\\App\\Text=##x\n"
                    "#LOCAL_MACHINE\\Software\\Vendor\\=\n"),
            0);
  EXPECT_EQ(RecordsOf("key"), (std::vector<std::string>{
                                  "key=LOCAL_MACHINE\\Software\\Vendor\\App",
                                  "key=LOCAL_MACHINE\\Software\\Vendor\\App\\Sub",
                              }));
  // "unnamed before" with its zero, as hex.
  EXPECT_EQ(RecordsOf("value"),
            (std::vector<std::string>{
                "value=LOCAL_MACHINE\\Software\\Vendor|Count|4|02010000|4:01000000",
                "value=LOCAL_MACHINE\\Software\\Vendor\\App|Text|1|237800|-",
                "value=LOCAL_MACHINE\\Software\\Vendor||1|00|1:756E6E616D656420626566"
                "6F726500",
            }));
}

TEST_F(JournalRegistryTest, WhatChangedSinceTheInstallIsLeft) {
  // A value too large to keep cannot be put back: it is left even when still the install's.
  std::string large(journal::kMaxRecordedValueSize, 'L');
  ASSERT_EQ(SetRegValueCreating(kVendor, "Large", large.c_str()), 0);
  ASSERT_EQ(Install("regaddkey=LOCAL_MACHINE\\Software\\Vendor\\Kept\\Child\n"
                    "regaddkey2=LOCAL_MACHINE\\Software\\Vendor\\Emptied\n"
                    "#LOCAL_MACHINE\\Software\\Vendor\\Count=#2\n"
                    "#LOCAL_MACHINE\\Software\\Vendor\\Name=#53\n"
                    "#LOCAL_MACHINE\\Software\\Vendor\\Large=small\n"
                    "#LOCAL_MACHINE\\Software\\Vendor\\Emptied\\Mine=1\n"),
            0);
  // After the install: one value changed, one changed type keeping its bytes, a foreign value
  // in a key the install created, a foreign subkey in another.
  ASSERT_EQ(SetRegValue("LOCAL_MACHINE\\Software\\Vendor\\Count", "#7"), 0);
  reg::OwnedKey vendor;
  ASSERT_EQ(OpenRegKey(kVendor, vendor.Out()), 0);
  const unsigned char dword53[] = {53, 0, 0, 0};
  ASSERT_EQ(reg::SetValue(vendor.Get(), "Name", reg::kTypeBinary, dword53, 4), reg::kSuccess);
  ASSERT_EQ(SetRegValueCreating("LOCAL_MACHINE\\Software\\Vendor\\Emptied", "Theirs", "t"), 0);
  ASSERT_EQ(SetRegValueCreating("LOCAL_MACHINE\\Software\\Vendor\\Kept\\Other", "", "o"), 0);
  EXPECT_EQ(UninstallNotingWhatIsLeft(),
            (std::vector<std::string>{
                "note: its earlier content could not be read at the install: left "
                "LOCAL_MACHINE\\Software\\Vendor\\Large",
                "note: changed since the install: left LOCAL_MACHINE\\Software\\Vendor\\Name",
                "note: changed since the install: left LOCAL_MACHINE\\Software\\Vendor\\Count",
                "note: holds what the install did not write: left "
                "LOCAL_MACHINE\\Software\\Vendor\\Emptied",
                "note: holds what the install did not write: left "
                "LOCAL_MACHINE\\Software\\Vendor\\Kept",
            }));
  EXPECT_EQ(Value("LOCAL_MACHINE\\Software\\Vendor\\Count"), "#7");
  uint32_t type = 0;
  unsigned char data[8];
  uint32_t size = sizeof data;
  ASSERT_EQ(reg::QueryValue(vendor.Get(), "Name", &type, data, &size), reg::kSuccess);
  EXPECT_EQ(type, reg::kTypeBinary);
  EXPECT_EQ(Value("LOCAL_MACHINE\\Software\\Vendor\\Large"), "small");
  EXPECT_EQ(Value("LOCAL_MACHINE\\Software\\Vendor\\Emptied\\Mine"), "<none>");
  EXPECT_EQ(Value("LOCAL_MACHINE\\Software\\Vendor\\Emptied\\Theirs"), "t");
  EXPECT_FALSE(KeyExists("LOCAL_MACHINE\\Software\\Vendor\\Kept\\Child"));
  EXPECT_TRUE(KeyExists("LOCAL_MACHINE\\Software\\Vendor\\Kept\\Other"));
  EXPECT_TRUE(KeyExists("LOCAL_MACHINE\\Software\\Vendor\\Kept"));
}

TEST_F(JournalRegistryTest, GoneKeysAndValuesAreNothingToTakeBack) {
  ASSERT_EQ(Install("regaddkey=LOCAL_MACHINE\\Software\\Vendor\\App\n"
                    "#LOCAL_MACHINE\\Software\\Vendor\\App\\v=1\n"
                    "#LOCAL_MACHINE\\Software\\Vendor\\Name=2\n"),
            0);
  ASSERT_EQ(DeleteRegKey("LOCAL_MACHINE\\Software\\Vendor\\App"), 0);
  reg::OwnedKey vendor;
  ASSERT_EQ(OpenRegKey(kVendor, vendor.Out()), 0);
  ASSERT_EQ(reg::DeleteValue(vendor.Get(), "Name"), reg::kSuccess);
  Uninstall();
  EXPECT_EQ(Value("LOCAL_MACHINE\\Software\\Vendor\\Name"), "<none>") << "not brought back";
  EXPECT_EQ(Value("LOCAL_MACHINE\\Software\\Vendor\\Count"), "#1");
}

TEST_F(JournalRegistryTest, WithoutAJournalNothingIsRecorded) {
  EXPECT_EQ(RunEntries("regaddkey=LOCAL_MACHINE\\Software\\Vendor\\App\n"
                       "#LOCAL_MACHINE\\Software\\Vendor\\App\\v=1\n"),
            0);
  EXPECT_EQ(Value("LOCAL_MACHINE\\Software\\Vendor\\App\\v"), "1");
  EXPECT_EQ(FileText(kJournalFile), "<missing>");
}

}  // namespace
