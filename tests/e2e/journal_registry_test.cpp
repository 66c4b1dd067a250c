// The uninstall script a journaled install leaves, run by tallow.exe under Wine: registry keys
// and values, profile entries and a shared file's count go back to what they were.
#include <string>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

// Value names under this key are full file paths, and the data is the file's use count.
constexpr const char* kSharedCounts = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

using JournalRegistryTest = InstallerTest;

TEST_F(JournalRegistryTest, TheUninstallPutsRegistryAndProfilesBack) {
  // Count exists before the run and the script sets it to 2, so the uninstall has to restore 1,
  // not just delete the value.
  RegWriteDword(HKEY_CURRENT_USER, KeyPath(), "Count", 1);
  // The script changes a, adds c and adds a section t, so a restored file needs one value put back
  // and two additions removed.
  const std::string appIni = "[s]\r\na=1\r\nb=2\r\n";
  WriteFileBytes(scratch_.File("app.ini"), appIni);
  WriteFileBytes(scratch_.File("lib.dll"), "library");
  const std::string shared = scratch_.File("bin\\lib.dll");
  ASSERT_TRUE(
      RunScript("[main]\n"
                "journal=$DIR\\uninstall.ini\n"
                "regaddkey=$KEY\\App\\Sub\n"
                "#$KEY\\Count=#2\n"
                "#$KEY\\App\\Name=text\n"
                "registry=values\n"
                "^$DIR\\app.ini{s}a=changed\n"
                "^$DIR\\app.ini{s}c=new\n"
                "^$DIR\\app.ini{t}x=1\n"
                "^$DIR\\new.ini{n}k=v\n"
                ":$DIR\\lib.dll=$DIR\\bin\n"
                "shared=$DIR\\bin\\lib.dll\n"
                "[values]\n"
                "key=$KEY\\Section\n"
                "default=unnamed\n"
                "Size=#640\n"));
  // Without these checks on the installed state, the absence checks after the uninstall would also
  // pass for a script that changed nothing.
  DWORD type = 0;
  std::string data;
  ASSERT_TRUE(RegReadValue(HKEY_CURRENT_USER, KeyPath() + "\\Section", "Size", &type, &data));
  ASSERT_EQ(ReadProfile(scratch_.File("app.ini"), "s", "c"), "new");
  ASSERT_TRUE(RegReadValue(HKEY_LOCAL_MACHINE, kSharedCounts, shared.c_str(), &type, &data));
  // A DWORD 1 in little-endian bytes; the explicit length keeps the zero bytes, at which a plain
  // literal would end.
  EXPECT_EQ(data, std::string("\x01\x00\x00\x00", 4));

  ASSERT_TRUE(RanToCompletion(
      RunProgram(BuiltProgram("tallow.exe"), {scratch_.File("uninstall.ini")}, scratch_.path())));
  ASSERT_TRUE(RegReadValue(HKEY_CURRENT_USER, KeyPath(), "Count", &type, &data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(data, std::string("\x01\x00\x00\x00", 4));
  // A missing App also proves that Sub below it and the value Name in it are gone.
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, KeyPath() + "\\App"));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, KeyPath() + "\\Section"));
  EXPECT_EQ(ReadFileBytes(scratch_.File("app.ini")), appIni);
  EXPECT_FALSE(FileExists(scratch_.File("new.ini")));
  // The count went from no value to 1, so going back means no value at all, not a count of 0.
  EXPECT_FALSE(RegReadValue(HKEY_LOCAL_MACHINE, kSharedCounts, shared.c_str(), &type, &data));
  EXPECT_FALSE(FileExists(shared));
}

}  // namespace
}  // namespace e2e
