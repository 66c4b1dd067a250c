/*
 * Runs scripts whose sections write registry values or INI entries, then reads the results back
 * from the host's registry and files. Each test seeds state if it needs to, calls WriteScript, and
 * only then runs the script: through Run("main"), which shows whether a failing section also stops
 * its caller, or through ApplyRegistrySection and ApplyIniSection, which give one section's status
 * directly. Status 0 means the section went through and 1 that it stopped. Script paths start with
 * CURRENT_USER, while .reg text and the host's deny calls spell the same root HKEY_CURRENT_USER.
 */
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "registry/sections.h"
#include "regpath/reg_path.h"
#include "script_fixture.h"

namespace {

class SectionsTest : public ScriptTest {
 protected:
  // "<type>:<text>" of a value (DWORDs as their number), or "<none>".
  std::string Value(const char* keyPath, const char* name) {
    reg::Key key;
    if (OpenRegKey(keyPath, &key) != 0) return "<no key>";
    uint32_t type = 0;
    char data[512] = {};
    // One byte less than the zeroed buffer, so data stored without a terminator still ends in a
    // zero when it becomes a string below.
    uint32_t size = sizeof data - 1;
    long result = reg::QueryValue(key, name, &type, data, &size);
    reg::CloseKey(key);
    if (result != reg::kSuccess) return "<none>";
    if (type == reg::kTypeDword) {
      uint32_t number;
      memcpy(&number, data, sizeof number);
      return "dword:" + std::to_string(number);
    }
    // Types other than text and DWORD show their number, so a value of type 3 reads "type3:..."
    // and cannot pass for "sz:". The text stops at the first zero byte.
    return (type == reg::kTypeSz ? "sz:" : "type" + std::to_string(type) + ":") + std::string(data);
  }

  // Takes bare key blocks and puts the REGEDIT4 header in front. A failed ASSERT here leaves only
  // this helper; the calling test carries on and reports its own mismatches too.
  void LoadRegistry(const std::string& text) {
    WriteFile("fixture.reg", "REGEDIT4\n\n" + text);
    ASSERT_TRUE(host::LoadRegFile(root_ + "/fixture.reg"));
  }
};

constexpr const char* kExampleKey = "CURRENT_USER\\Software\\Example";

TEST_F(SectionsTest, RegistrySectionWritesNumbersTextsTheUnnamedValueAndDeletes) {
  LoadRegistry("[HKEY_CURRENT_USER\\Software\\Example]\n\"Old\"=\"gone soon\"\n");
  WriteScript(
      "[main]\nregistry=example\n^C:\\out.ini{r}after=1\n"
      "[example]\n"
      "key=CURRENT_USER\\Software\\Example\n"
      "Version=#3\nPath=C:\\Tools\ndefault=Example\ndelete1=Old\n"
      "root=HKEY_LOCAL_MACHINE\n");
  // "registry=example" runs the section of that name. In it "#3" is stored as a number, "default"
  // writes the unnamed value, and "delete1" removes the value its text names, here Old.
  EXPECT_EQ(Run("main"), 0);
  EXPECT_EQ(Value(kExampleKey, "Version"), "dword:3");
  EXPECT_EQ(Value(kExampleKey, "Path"), "sz:C:\\Tools");
  EXPECT_EQ(Value(kExampleKey, ""), "sz:Example");
  EXPECT_EQ(Value(kExampleKey, "Old"), "<none>");
  // The fixed entries write nothing.
  EXPECT_EQ(Value(kExampleKey, "key"), "<none>");
  EXPECT_EQ(Value(kExampleKey, "root"), "<none>");
  EXPECT_EQ(Value(kExampleKey, "default"), "<none>");
  // The line after the registry command ran, so a successful section hands control back to its
  // caller.
  EXPECT_EQ(ReadIni("C:\\out.ini", "r", "after"), "1");
}

TEST_F(SectionsTest, DeletingAMissingValueStopsTheSectionAndItsCaller) {
  WriteScript(
      "[main]\nregistry=example\n^C:\\out.ini{r}after=1\n"
      "[example]\nkey=CURRENT_USER\\Software\\Example\nBefore=1\ndelete1=Old\nLater=1\n");
  // Old was never created, so delete1 fails and its status comes out through main.
  EXPECT_EQ(Run("main"), 1);
  // Nothing is rolled back: what was written before the failing entry stays.
  EXPECT_EQ(Value(kExampleKey, "Before"), "sz:1");
  EXPECT_EQ(Value(kExampleKey, "Later"), "<none>");
  EXPECT_EQ(ReadIni("C:\\out.ini", "r", "after"), "");
}

// Both orders of a delete and a write are covered. Were all deletes applied last, Name would be
// gone; were they all applied first, Twice would still hold "first".
TEST_F(SectionsTest, EntriesApplyInScriptOrder) {
  LoadRegistry("[HKEY_CURRENT_USER\\Software\\Example]\n\"Name\"=\"old\"\n");
  WriteScript(
      "[example]\nkey=CURRENT_USER\\Software\\Example\n"
      "deleteName=Name\nName=new\nTwice=first\ndeleteTwice=Twice\n");
  EXPECT_EQ(ApplyRegistrySection(ScriptPath.c_str(), "example"), 0);
  EXPECT_EQ(Value(kExampleKey, "Name"), "sz:new");
  EXPECT_EQ(Value(kExampleKey, "Twice"), "<none>");
}

TEST_F(SectionsTest, DeletePrefixIgnoresCaseAndIsTestedFirst) {
  LoadRegistry(
      "[HKEY_CURRENT_USER\\Software\\Example]\n"
      "\"A\"=\"1\"\n\"B\"=\"1\"\n\"C\"=\"1\"\n\"D\"=\"1\"\n\"E\"=\"1\"\n\"Keep\"=\"1\"\n");
  // The value of a delete entry is expanded before use, so deleteByName=%NAME% removes D.
  SetVar("NAME", "D");
  WriteScript(
      "[example]\nkey=CURRENT_USER\\Software\\Example\n"
      "Delete=A\nDELETE2=B\ndeleteOld=C\ndeleteByName=%NAME%\ndeleteKey=E\n");
  EXPECT_EQ(ApplyRegistrySection(ScriptPath.c_str(), "example"), 0);
  for (const char* name : {"A", "B", "C", "D", "E"}) EXPECT_EQ(Value(kExampleKey, name), "<none>");
  EXPECT_EQ(Value(kExampleKey, "Keep"), "sz:1");
  // An entry whose name begins with "delete" is never written as a value, whatever follows the
  // prefix.
  EXPECT_EQ(Value(kExampleKey, "deleteKey"), "<none>");
}

// The fixed entries of both kinds of section match only in their exact spelling; the profile
// lookup still finds "Key" for "key", so that entry names the key and is written as well.
TEST_F(SectionsTest, FixedKeysMatchOnlyInTheirExactSpelling) {
  struct Read {
    const char* name;
    const char* expected;
  };
  struct Case {
    const char* kind;
    const char* section;
    // Both section functions share this signature, which lets one loop drive the two kinds.
    int (*apply)(const char* script, const char* section);
    // Reads one result back from wherever the kind writes: the registry or the target INI file.
    std::function<std::string(const char* name)> read;
    std::vector<Read> reads;
  } cases[] = {
      {"registry",
       "[s]\nKey=CURRENT_USER\\Software\\Example\nDEFAULT=capitals\nRoot=r\nroot=ignored\n",
       ApplyRegistrySection,
       [&](const char* name) { return Value(kExampleKey, name); },
       {{"Key", "sz:CURRENT_USER\\Software\\Example"},
        {"DEFAULT", "sz:capitals"},
        {"", "<none>"},
        {"Root", "sz:r"}}},
      {"ini",
       "[s]\nIniFile=C:\\app.ini\nSection=Main\nEntry=1\n",
       ApplyIniSection,
       [&](const char* name) { return ReadIni("C:\\app.ini", "Main", name); },
       {{"IniFile", "C:\\app.ini"}, {"Section", "Main"}, {"Entry", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    WriteScript(c.section);
    // Registry value names ignore case, so had the later "root=ignored" been written it would have
    // replaced the "r" stored by "Root". Reading "sz:r" therefore shows that only the exact
    // spelling is skipped.
    EXPECT_EQ(c.apply(ScriptPath.c_str(), "s"), 0);
    for (const Read& read : c.reads) EXPECT_EQ(c.read(read.name), read.expected) << read.name;
  }
}

TEST_F(SectionsTest, RegistryEntriesExpandVariablesOnly) {
  SetVar("APP", "Example");
  SetVar("N", "Name");
  SetVar("DIR", "C:\\Program Files\\Example");
  // Variables are replaced in the key path, in entry names and in entry values. The <...> text in
  // Ref looks like a registry reference but must be stored as it stands.
  WriteScript(
      "[example]\nkey=CURRENT_USER\\Software\\%APP%\n"
      "%N%=%DIR%\nRef=<CURRENT_USER\\Software\\Other\\X>\n");
  EXPECT_EQ(ApplyRegistrySection(ScriptPath.c_str(), "example"), 0);
  EXPECT_EQ(Value(kExampleKey, "Name"), "sz:C:\\Program Files\\Example");
  EXPECT_EQ(Value(kExampleKey, "Ref"), "sz:<CURRENT_USER\\Software\\Other\\X>");
}

TEST_F(SectionsTest, RegistrySectionFailures) {
  // The refusal also covers keys below the denied one, so creating Denied\Sub fails.
  host::DenyRegistryKey("HKEY_CURRENT_USER\\Software\\Denied", true);
  struct Case {
    const char* name;
    const char* section;
    int status;
    const char* createdKey;  // null: no key is created
  } cases[] = {
      {"no such section", "", 1, nullptr},
      {"no key entry", "[s]\nValue=1\n", 1, nullptr},
      {"empty key entry", "[s]\nkey=\nValue=1\n", 1, nullptr},
      {"not a registry path", "[s]\nkey=HKEY_CURRENT_USER\\Software\\Example\n", 1, nullptr},
      {"lower-case root word", "[s]\nkey=current_user\\Software\\Example\n", 1, nullptr},
      {"key fails to expand", "[s]\nkey=CURRENT_USER\\Software\\%NOPE%\n", 1, nullptr},
      {"key cannot be created", "[s]\nkey=CURRENT_USER\\Software\\Denied\\Sub\nValue=1\n", 1,
       nullptr},
      {"only the key entry", "[s]\nkey=CURRENT_USER\\Software\\Example\n", 0, kExampleKey},
      {"entry key fails to expand",
       "[s]\nkey=CURRENT_USER\\Software\\Example\nA=1\n%NOPE%=1\nB=1\n", 1, kExampleKey},
      {"entry value fails to expand",
       "[s]\nkey=CURRENT_USER\\Software\\Example\nA=1\nB=%NOPE%\nC=1\n", 1, kExampleKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one registry, so the key left by the case before must go first. The status
    // is ignored because often there is no key to delete.
    DeleteRegKey(kExampleKey);
    WriteScript(c.section);
    EXPECT_EQ(ApplyRegistrySection(ScriptPath.c_str(), "s"), c.status);
    // The key is created before the entries are applied: it exists even when a later entry fails,
    // and also when the section holds nothing but its key entry.
    EXPECT_EQ(KeyExists(kExampleKey), c.createdKey != nullptr);
    // In the case of the failing entry name, B comes after the failure; in that of the failing
    // value, B is the failing entry and C comes after it.
    if (c.createdKey && c.status != 0) {
      // Entries before the failure stay applied; the rest is skipped.
      EXPECT_EQ(Value(kExampleKey, "A"), "sz:1");
      EXPECT_EQ(Value(kExampleKey, "B"), "<none>");
      EXPECT_EQ(Value(kExampleKey, "C"), "<none>");
    }
  }
  EXPECT_FALSE(KeyExists("CURRENT_USER\\Software\\Denied\\Sub"));
}

TEST_F(SectionsTest, RefusedValueWritesAreSkippedButRefusedDeletesStop) {
  LoadRegistry("[HKEY_CURRENT_USER\\Software\\Example]\n\"Old\"=\"stays\"\n");
  // Unlike a denied key, a read-only one still opens, so the section gets as far as its entries.
  host::SetRegistryKeyReadOnly("HKEY_CURRENT_USER\\Software\\Example", true);
  WriteScript(
      "[s]\nkey=CURRENT_USER\\Software\\Example\nA=1\ndefault=x\n"
      "[d]\nkey=CURRENT_USER\\Software\\Example\ndelete=Old\nB=1\n");
  // Both A and the unnamed value are refused, yet the section counts as successful.
  EXPECT_EQ(ApplyRegistrySection(ScriptPath.c_str(), "s"), 0);
  EXPECT_EQ(Value(kExampleKey, "A"), "<none>");
  EXPECT_EQ(Value(kExampleKey, ""), "<none>");
  // B would be refused in any case, so it is the status that shows the refused delete as an error.
  EXPECT_EQ(ApplyRegistrySection(ScriptPath.c_str(), "d"), 1);
  EXPECT_EQ(Value(kExampleKey, "Old"), "sz:stays");
  // The single-value command reports the same refusal as a failure.
  EXPECT_EQ(ExecuteCommand("#CURRENT_USER\\Software\\Example\\A", "1", ProcedureFor(nullptr)), 1);
}

// The entry that names the target is read into a buffer of its own size: a longer one is cut.
TEST_F(SectionsTest, TargetEntriesAreCutToTheirBuffers) {
  struct Case {
    const char* kind;
    std::string target;  // the entry's value, longer than its buffer
    const char* entry;
    const char* rest;
    size_t size;
    int (*apply)(const char* script, const char* section);
    // Receives the target as it should look after the cut and tells whether the section's output
    // landed there.
    std::function<bool(const std::string& cut)> wroteTo;
  } cases[] = {
      {"registry key", "CURRENT_USER\\Software\\" + std::string(300, 'k'), "key", "",
       kRegistrySectionKeySize, ApplyRegistrySection,
       [&](const std::string& cut) {
         // The second test rules out a key one character longer, so the cut is checked at its
         // exact place.
         return KeyExists(cut.c_str()) && !KeyExists((cut + "k").c_str());
       }},
      {"ini file", "C:\\" + std::string(80, 'n'), "inifile", "section=S\nEntry=1\n", kIniTargetSize,
       ApplyIniSection,
       [&](const std::string& cut) { return ReadIni(cut.c_str(), "S", "Entry") == "1"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    WriteScript("[s]\n" + std::string(c.entry) + "=" + c.target + "\n" + c.rest);
    // A cut is not an error: the section goes on with the shortened target.
    EXPECT_EQ(c.apply(ScriptPath.c_str(), "s"), 0);
    // A buffer of n bytes keeps n - 1 characters, the last byte being the terminator.
    EXPECT_TRUE(c.wroteTo(c.target.substr(0, c.size - 1)));
  }
}

TEST_F(SectionsTest, IniSectionWritesEntriesIntoTheTargetSection) {
  SetVar("MODE", "fast");
  WriteScript(
      "[main]\nini=settings\n^C:\\out.ini{r}after=1\n"
      "[settings]\ninifile=%WINDIR%\\example.ini\nsection=Settings\n"
      "Mode=%MODE%\nEmpty=\nRef=<CURRENT_USER\\Software\\X\\Y>\n");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_EQ(ReadIni("C:\\WINDOWS\\example.ini", "Settings", "Mode"), "fast");
  // A reference in an entry's value stays literal, unlike one in the inifile or section entries.
  EXPECT_EQ(ReadIni("C:\\WINDOWS\\example.ini", "Settings", "Ref"),
            "<CURRENT_USER\\Software\\X\\Y>");
  // The entries that name the target are not copied into it.
  EXPECT_EQ(FileText("WINDOWS/example.ini").find("inifile"), std::string::npos);
  // Searches the raw text because ReadIni gives "" for an empty entry and for a missing one alike.
  EXPECT_NE(FileText("WINDOWS/example.ini").find("Empty="), std::string::npos);
  EXPECT_EQ(ReadIni("C:\\out.ini", "r", "after"), "1");
  // The target globals keep their values after the section ends. The part from %WINDIR% comes out
  // in lower case here, while a path written out in the script keeps its case.
  EXPECT_EQ(std::string(IniTargetFile.c_str()), "c:\\windows\\example.ini");
  EXPECT_EQ(std::string(IniTargetSection.c_str()), "Settings");
}

TEST_F(SectionsTest, IniTargetsExpandFullyAndRefs) {
  host::SetSpecialFolder(0x0002 /* CSIDL_PROGRAMS */, "C:\\Menu\\Programs");
  // Drive C: of the host lies under root_. A profile write creates a missing file but not a
  // missing folder, so the folder has to exist first.
  std::filesystem::create_directories(root_ + "/Menu/Programs");
  LoadRegistry("[HKEY_CURRENT_USER\\Software\\Cfg]\n\"Section\"=\"FromRegistry\"\n");
  WriteScript(
      "[settings]\ninifile=(PROGRAMS)\\app.ini\nsection=<CURRENT_USER\\Software\\Cfg\\Section>\n"
      "Entry=1\n");
  EXPECT_EQ(ApplyIniSection(ScriptPath.c_str(), "settings"), 0);
  // The folder name in parentheses and the registry reference are both resolved, so the entry
  // lands in section [FromRegistry].
  EXPECT_EQ(ReadIni("C:\\Menu\\Programs\\app.ini", "FromRegistry", "Entry"), "1");
}

TEST_F(SectionsTest, IniSectionFailures) {
  struct Case {
    const char* name;
    const char* section;
    int status;
    const char* written;  // entries of C:\app.ini [S] afterwards, as "key=value;"
  } cases[] = {
      {"no such section", "", 1, ""},
      {"no inifile entry", "[s]\nsection=S\nA=1\n", 1, ""},
      {"inifile fails to expand", "[s]\ninifile=C:\\%NOPE%.ini\nsection=S\nA=1\n", 1, ""},
      {"section fails to expand", "[s]\ninifile=C:\\app.ini\nsection=%NOPE%\nA=1\n", 1, ""},
      {"only the targets", "[s]\ninifile=C:\\app.ini\nsection=S\n", 0, ""},
      {"entry key fails to expand", "[s]\ninifile=C:\\app.ini\nsection=S\nA=1\n%NOPE%=1\nB=1\n", 1,
       "A=1;"},
      {"entry value fails to expand", "[s]\ninifile=C:\\app.ini\nsection=S\nA=1\nB=%NOPE%\nC=1\n",
       1, "A=1;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries from the case before would otherwise show up in this one. Removing a file that does
    // not exist is no error.
    std::filesystem::remove(root_ + "/app.ini");
    WriteScript(c.section);
    EXPECT_EQ(ApplyIniSection(ScriptPath.c_str(), "s"), c.status);
    std::string written;
    // Absent entries add nothing, so a section that stops at B yields "A=1;" and one that never
    // got to its entries yields "".
    for (const char* key : {"A", "B", "C"}) {
      std::string value = ReadIni("C:\\app.ini", "S", key);
      if (!value.empty()) written += std::string(key) + "=" + value + ";";
    }
    EXPECT_EQ(written, c.written);
  }
}

TEST_F(SectionsTest, RefusedIniWriteStopsAndLeavesTheFileAsItWas) {
  const std::string before = "[S]\r\nA=old\r\n";
  WriteFile("app.ini", before);
  host::DenyProfileWrites("C:\\app.ini", true);
  WriteScript(
      "[main]\nini=s\n^C:\\out.ini{r}after=1\n"
      "[s]\ninifile=C:\\app.ini\nsection=S\nA=new\nB=1\n");
  // A refused INI write ends the section and main with it, whereas a refused registry value write
  // is passed over.
  EXPECT_EQ(Run("main"), 1);
  // Comparing the whole file, line ends included, would also catch a partial edit.
  EXPECT_EQ(FileText("app.ini"), before);
  EXPECT_EQ(ReadIni("C:\\out.ini", "r", "after"), "");
}

TEST_F(SectionsTest, EachIniCommandSetsTheTargetsAfresh) {
  WriteScript(
      "[main]\nini1=first\nini2=second\n"
      "[first]\ninifile=C:\\one.ini\nsection=One\nA=1\n"
      "[second]\ninifile=C:\\two.ini\nsection=Two\nB=2\n");
  // Commands spelled ini1 and ini2 both run as INI sections, one after the other.
  EXPECT_EQ(Run("main"), 0);
  EXPECT_EQ(ReadIni("C:\\one.ini", "One", "A"), "1");
  // B went only to the second file, so the first command's target was not used again.
  EXPECT_EQ(ReadIni("C:\\one.ini", "One", "B"), "");
  EXPECT_EQ(std::string(IniTargetFile.c_str()), "C:\\two.ini");
  EXPECT_EQ(ReadIni("C:\\two.ini", "Two", "B"), "2");
  EXPECT_EQ(std::string(IniTargetSection.c_str()), "Two");
}

}  // namespace
