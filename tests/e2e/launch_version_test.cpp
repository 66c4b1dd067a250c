// "run", "start", "uninstall", "version", and registry and INI sections, run by tallow.exe.
//
// The programs launched are copies of record_args.exe, which writes its working directory and
// arguments into a record file, can hold until a release file exists, and exits with a chosen
// code.
#include <windows.h>
// windows.h first: tlhelp32.h needs its types.
#include <tlhelp32.h>

#include <map>
#include <string>

#include "tests/e2e/installer_run.h"
#include "tests/e2e/shell_error_box.h"

namespace e2e {
namespace {

constexpr const char* kUninstallList = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr const char* kCompanyKey = "Software\\TallowE2ECompany";
// Cap of the waits for a program that was released to write its last line.
constexpr DWORD kEndWaitMs = 60000;

bool ProcessRunning(const char* exeName) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32First(snapshot, &entry); more && !found;
       more = Process32Next(snapshot, &entry)) {
    found = lstrcmpiA(entry.szExeFile, exeName) == 0;
  }
  CloseHandle(snapshot);
  return found;
}

class LaunchTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    helper_ = BuiltProgram("record_args.exe");
    ASSERT_TRUE(FileExists(helper_)) << helper_;
    record_ = scratch_.File("record.txt");
    release_ = scratch_.File("release");
  }

  void TearDown() override {
    // Every held program ends before the scratch directory goes.
    WriteFileBytes(release_, "");
    InstallerTest::TearDown();
  }

  // A copy of the helper at `path`, so a test can start it under a name or path of its own.
  std::string CopyHelper(const std::string& path) {
    size_t slash = path.find_last_of('\\');
    CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
    EXPECT_TRUE(CopyFileA(helper_.c_str(), path.c_str(), FALSE)) << path;
    return path;
  }

  // Releases the held programs and waits (capped) until the record says the program ended.
  bool ReleaseAndWaitForEnd() {
    WriteFileBytes(release_, "");
    for (DWORD waited = 0; waited < kEndWaitMs; waited += 50) {
      if (ReadRecord(record_).count("ended")) return true;
      Sleep(50);
    }
    return false;
  }

  std::string Lower(const std::string& text) const { return ToLowerAscii(text); }

  std::string helper_;
  std::string record_;
  std::string release_;
};

TEST_F(LaunchTest, RunWaitsAndStartsTheProgramInItsOwnDirectory) {
  ASSERT_EQ(RunGuarded("run=" + helper_ + " " + record_ + " /sleep:300 a  b"), "went on");
  // No wait here: the program has ended because "run" waited for it.
  std::map<std::string, std::string> record = ReadRecord(record_);
  EXPECT_EQ(record["ended"], "1");
  EXPECT_EQ(Lower(record["cwd"]), Lower(ProgramsDir()));
  EXPECT_EQ(record["argc"], "3");
  EXPECT_EQ(record["arg2"], "a");
  EXPECT_EQ(record["arg3"], "b");
  // The parameters reach the program as written, inner blanks included.
  EXPECT_NE(record["cmdline"].find(record_ + " /sleep:300 a  b"), std::string::npos)
      << record["cmdline"];
}

TEST_F(LaunchTest, StartGoesOnWhileTheProgramRuns) {
  ASSERT_EQ(RunGuarded("start=" + helper_ + " " + record_ + " /hold:" + release_), "went on");
  // The program cannot have ended: it holds until the release file exists.
  EXPECT_EQ(ReadRecord(record_).count("ended"), 0u);
  EXPECT_TRUE(ReleaseAndWaitForEnd());
}

TEST_F(LaunchTest, QuotedPathWithBlanksAndTwoBlanksBeforeTheParameters) {
  const std::string program = CopyHelper(scratch_.File("My Apps\\record args.exe"));
  ASSERT_EQ(RunGuarded("run1=\"" + program + "\" " + record_ + " x\n" + "%REC2=" +
                       scratch_.File("record2.txt") + "\n" + "run2=" + helper_ + "  %REC2% y"),
            "went on");
  std::map<std::string, std::string> quoted = ReadRecord(record_);
  EXPECT_EQ(quoted["ended"], "1");
  EXPECT_EQ(quoted["argc"], "1");
  EXPECT_EQ(quoted["arg1"], "x");
  // The working directory derived from a quoted file part begins with the quote; the shell
  // takes it for no directory and the program starts in the installer's own.
  EXPECT_EQ(Lower(quoted["cwd"]), Lower(scratch_.path()));

  std::map<std::string, std::string> twoBlanks = ReadRecord(scratch_.File("record2.txt"));
  EXPECT_EQ(twoBlanks["ended"], "1");
  EXPECT_EQ(twoBlanks["arg1"], "y");
  // The second blank is the first character of the parameters.
  EXPECT_NE(twoBlanks["cmdline"].find("  " + scratch_.File("record2.txt")), std::string::npos)
      << twoBlanks["cmdline"];
}

TEST_F(LaunchTest, ExitCodesDoNotMatterAndExitCode259EndsTheWait) {
  for (const char* code : {"7", "259"}) {
    SCOPED_TRACE(code);
    DeleteFileA(record_.c_str());
    ASSERT_EQ(RunGuarded("run=" + helper_ + " " + record_ + " /exit:" + code), "went on");
    EXPECT_EQ(ReadRecord(record_)["ended"], "1");
  }
}

TEST_F(LaunchTest, FilesTheShellCannotStart) {
  ShellErrorBoxCloser closer;
  const std::string longFile = "C:\\" + std::string(296, 'f') + ".exe";
  EXPECT_EQ(RunGuarded("start=" + scratch_.File("missing.exe") + " /Q"), "went on");
  EXPECT_EQ(RunGuarded("run=" + scratch_.File("missing.exe")), "went on");
  EXPECT_EQ(RunGuarded("start=" + longFile), "went on");
  // The shell's own error reporting stays on.
  EXPECT_GE(closer.Closed(), 1);
}

TEST_F(LaunchTest, ExpansionFailureStopsTheSection) {
  EXPECT_EQ(RunGuarded("run=%UNDEFINED%\\x.exe"), "stopped");
  EXPECT_EQ(RunGuarded("start="), "stopped");
  EXPECT_EQ(RunGuarded("%PROG=" + helper_ + "\nrun=%PROG% " + record_), "went on");
  EXPECT_EQ(ReadRecord(record_)["ended"], "1");
}

TEST_F(LaunchTest, LongCommandLine) {
  // Script values hold 255 characters at most; variables put the long line together.
  const std::string p(140, 'p'), q(140, 'q');
  const std::string commandLine = helper_ + " " + record_ + " " + p + " " + q;
  ASSERT_GE(commandLine.size(), 300u);
  ASSERT_EQ(RunGuarded("%A=" + helper_ + " " + record_ + " " + p + "\n%B=" + q + "\nrun=%A% %B%"),
            "went on");
  std::map<std::string, std::string> record = ReadRecord(record_);
  EXPECT_EQ(record["arg1"], p);
  EXPECT_EQ(record["arg2"], q);
}

class UninstallTest : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    program_ = CopyHelper(scratch_.File("tallow_uninstaller.exe"));
  }
  void TearDown() override {
    for (const char* product : {"TallowE2EProduct", "TallowE2ELong"})
      RegDeleteTreeIfPresent(HKEY_LOCAL_MACHINE, std::string(kUninstallList) + product);
    LaunchTest::TearDown();
  }

  void Register(const char* product, const std::string& commandLine) {
    RegWriteString(HKEY_LOCAL_MACHINE, std::string(kUninstallList) + product, "UninstallString",
                   commandLine);
  }

  std::string program_;
};

TEST_F(UninstallTest, StartsTheRecordedUninstallerWithoutWaiting) {
  Register("TallowE2EProduct", "\"" + program_ + "\" " + record_ + " /hold:" + release_);
  ASSERT_EQ(RunGuarded("%P=TallowE2EProduct\nuninstall=%P%"), "went on");
  // Still holding: the installer did not wait for it.
  EXPECT_TRUE(ProcessRunning("tallow_uninstaller.exe"));
  EXPECT_EQ(ReadRecord(record_).count("ended"), 0u);
  ASSERT_TRUE(ReleaseAndWaitForEnd());
  EXPECT_EQ(ReadRecord(record_)["arg1"], "/hold:" + release_);
}

TEST_F(UninstallTest, NothingStartsForAnUnknownProductOrAnOverlongCommandLine) {
  Register("TallowE2EProduct", "\"" + program_ + "\" " + record_ + " /hold:" + release_);
  Register("TallowE2ELong", "\"" + program_ + "\" " + record_ + " " + std::string(300, 'x'));
  EXPECT_EQ(RunGuarded("uninstall=TallowE2EUnknown"), "went on");
  EXPECT_EQ(RunGuarded("uninstall=TallowE2ELong"), "went on");
  EXPECT_EQ(RunGuarded("uninstall=%UNDEFINED%"), "stopped");
  // A started uninstaller would still be holding.
  EXPECT_FALSE(ProcessRunning("tallow_uninstaller.exe"));
  EXPECT_FALSE(FileExists(record_));
}

class VersionTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    RegDeleteTreeIfPresent(HKEY_LOCAL_MACHINE, kCompanyKey);
  }
  void TearDown() override {
    RegDeleteTreeIfPresent(HKEY_LOCAL_MACHINE, kCompanyKey);
    InstallerTest::TearDown();
  }

  // Runs a version check for product Tool and reports the outcome section that ran.
  std::string Check(const char* version, const std::string& outcomes) {
    std::string guarded =
        RunGuarded("version=check", std::string("[check]\ncompany=TallowE2ECompany\n"
                                                "product=Tool\nversion=") +
                                        version + "\n" + outcomes +
                                        "[on_ok]\n^$RESULTS{v}ran=ok\n"
                                        "[on_other]\n^$RESULTS{v}ran=other_version\n"
                                        "[on_already]\n^$RESULTS{v}ran=already_installed\n"
                                        "[on_abort]\nabort=\n");
    return guarded + ":" + Result("v", "ran");
  }

  void AddVersion(const char* name) {
    HKEY key;
    std::string path = std::string(kCompanyKey) + "\\Tool";
    if (name) path += std::string("\\") + name;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | InstallerView(), nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
};

constexpr const char* kAllOutcomes =
    "ok=on_ok\nother_version=on_other\nalready_installed=on_already\n";

TEST_F(VersionTest, OutcomesFollowTheVersionSubkeys) {
  EXPECT_EQ(Check("2.0", kAllOutcomes), std::string("went on:ok"));
  AddVersion(nullptr);
  EXPECT_EQ(Check("2.0", kAllOutcomes), std::string("went on:ok"));
  AddVersion("1.0");
  EXPECT_EQ(Check("2.0", kAllOutcomes), std::string("went on:other_version"));
  AddVersion("2.0");
  EXPECT_EQ(Check("2.0", kAllOutcomes), std::string("went on:already_installed"));
  AddVersion("Release");
  EXPECT_EQ(Check("RELEASE", kAllOutcomes), std::string("went on:already_installed"));
  EXPECT_EQ(Check("3.0", "ok=on_ok\nalready_installed=on_already\n"),
            std::string("went on:") + kMissing);
  EXPECT_EQ(Check("3.0", "other_version=on_abort\n"), std::string("stopped:") + kMissing);
}

TEST_F(VersionTest, IncompleteVersionSectionsStop) {
  EXPECT_EQ(RunGuarded("version=check", "[check]\nproduct=Tool\nversion=1\nok=on_ok\n"), "stopped");
  EXPECT_EQ(RunGuarded("version=missing_section"), "stopped");
}

using SectionTest = InstallerTest;

TEST_F(SectionTest, RegistrySectionValuesReadBack) {
  RegWriteString(HKEY_CURRENT_USER, KeyPath() + "\\App", "Old", "old");
  ASSERT_EQ(RunGuarded("registry=values",
                       "[values]\nkey=$KEY\\App\nVersion=#3\nPath=C:\\Tools\ndefault=Example\n"
                       "deleteOld=Old\nroot=ignored\n"),
            "went on");
  const std::string key = KeyPath() + "\\App";
  DWORD type = 0;
  std::string data;
  ASSERT_TRUE(RegReadValue(HKEY_CURRENT_USER, key, "Version", &type, &data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(data, std::string("\3\0\0\0", 4));
  ASSERT_TRUE(RegReadValue(HKEY_CURRENT_USER, key, "Path", &type, &data));
  EXPECT_EQ(data, "C:\\Tools");
  ASSERT_TRUE(RegReadValue(HKEY_CURRENT_USER, key, "", &type, &data));
  EXPECT_EQ(data, "Example");
  EXPECT_FALSE(RegReadValue(HKEY_CURRENT_USER, key, "Old", &type, &data));
  EXPECT_FALSE(RegReadValue(HKEY_CURRENT_USER, key, "root", &type, &data));
  EXPECT_FALSE(RegReadValue(HKEY_CURRENT_USER, key, "key", &type, &data));

  // Deleting a value that is not there stops the section.
  EXPECT_EQ(RunGuarded("registry=values", "[values]\nkey=$KEY\\App\ndelete=Old\nAfter=1\n"),
            "stopped");
  EXPECT_FALSE(RegReadValue(HKEY_CURRENT_USER, key, "After", &type, &data));
}

// The walk sees each entry key as the script spells it (through the Windows key list), while
// the "key" lookup ignores case: Key names the key and is written too, DEFAULT is an ordinary
// name, every spelling of the "delete" prefix deletes, and entries apply in script order.
TEST_F(SectionTest, RegistrySectionSpellingsAndOrder) {
  const std::string key = KeyPath() + "\\Spelled";
  for (const char* old : {"Old1", "Old2", "Old3", "Again"})
    RegWriteString(HKEY_CURRENT_USER, key, old, "old");
  ASSERT_EQ(RunGuarded("%WHICH=Old3\nregistry=values",
                       "[values]\nKey=$KEY\\Spelled\nDEFAULT=capitals\nDelete=Old1\n"
                       "DELETE2=Old2\ndeleteOld=%WHICH%\ndelete3=Again\nAgain=new\n"),
            "went on");
  DWORD type = 0;
  std::string data;
  ASSERT_TRUE(RegReadValue(HKEY_CURRENT_USER, key, "Key", &type, &data));
  EXPECT_EQ(data, Expand("$KEY\\Spelled"));
  ASSERT_TRUE(RegReadValue(HKEY_CURRENT_USER, key, "DEFAULT", &type, &data));
  EXPECT_EQ(data, "capitals");
  EXPECT_FALSE(RegReadValue(HKEY_CURRENT_USER, key, "", &type, &data)) << "no unnamed value";
  for (const char* gone : {"Old1", "Old2", "Old3"})
    EXPECT_FALSE(RegReadValue(HKEY_CURRENT_USER, key, gone, &type, &data)) << gone;
  ASSERT_TRUE(RegReadValue(HKEY_CURRENT_USER, key, "Again", &type, &data));
  EXPECT_EQ(data, "new");
}

TEST_F(SectionTest, RegistryKeyThatCannotBeCreated) {
  // No key name may be longer than 255 characters.
  EXPECT_EQ(RunGuarded("%LONG=" + std::string(300, 'k') + "\nregistry=values",
                       "[values]\nkey=$KEY\\%LONG%\nValue=1\n"),
            "stopped");
  EXPECT_EQ(RunGuarded("registry=values", "[values]\nkey=HKEY_CURRENT_USER\\Software\nA=1\n"),
            "stopped");
}

TEST_F(SectionTest, IniSectionEntriesReadBack) {
  const std::string file = scratch_.File("app.ini");
  ASSERT_EQ(RunGuarded("%MODE=fast\nini=settings",
                       "[settings]\nIniFile=$DIR\\app.ini\nsection=Settings\nMode=%MODE%\n"),
            "went on");
  EXPECT_EQ(ReadProfile(file, "Settings", "Mode"), "fast");
  // Spelled otherwise than "inifile", the entry names the target and is written there too.
  EXPECT_EQ(ReadProfile(file, "Settings", "IniFile"), file);
  EXPECT_EQ(ReadProfile(file, "Settings", "section"), kMissing);
}

TEST_F(SectionTest, IniTargetsThatCannotBeWritten) {
  ASSERT_TRUE(CreateDirectoryA(scratch_.File("folder.ini").c_str(), nullptr));
  EXPECT_EQ(RunGuarded("ini=settings", "[settings]\ninifile=$DIR\\folder.ini\nsection=S\nA=1\n"),
            "stopped");
  EXPECT_EQ(GetFileAttributesA(scratch_.File("folder.ini").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(RunGuarded("ini=settings", "[settings]\ninifile=$DIR\\none\\x.ini\nsection=S\nA=1\n"),
            "stopped");
  // A file in existing directories whose path is longer than MAX_PATH, put together from two
  // variables (a script value holds 255 characters at most).
  const std::string part(100, 'd');
  std::string dir = scratch_.path();
  for (int i = 0; i < 2; ++i) {
    dir += "\\" + part;
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  }
  // Windows refuses such a write; tallow refuses it too where Wine would report a success that
  // wrote nothing.
  const std::string longFile = dir + "\\" + part + ".ini";
  ASSERT_GT(longFile.size(), static_cast<size_t>(MAX_PATH));
  EXPECT_EQ(RunGuarded("%A=" + dir + "\n%B=\\" + part + ".ini\nini=settings",
                       "[settings]\ninifile=%A%%B%\nsection=S\nA=1\n"),
            "stopped");
  EXPECT_EQ(ReadProfile(longFile, "S", "A"), kMissing);
  EXPECT_EQ(RunGuarded("ini=settings", "[settings]\nsection=S\nA=1\n"), "stopped");
}

}  // namespace
}  // namespace e2e
