// setup.exe, as a download is run: the setup.exe files packed by tests/e2e/setup/pack-setups.sh
// (the fixture setup_files) with the stub of the build under test. Each run is followed by a
// look at the temporary folder, which must hold exactly what it held before: the stub's
// private folder is gone whatever the installer did.
#include <stdio.h>
#include <windows.h>

#include <string>
#include <vector>

#include "pack/payload_format.h"
#include "pack/sha256.h"
#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/installer_run.h"
#include "tests/e2e/pe_imports.h"
#include "tests/e2e/sample_medium.h"

namespace e2e {
namespace {

// Where the codes medium's script records the section that ran (pack-setups.sh).
constexpr const char* kCodesKey = "Software\\TallowE2E\\SetupExe";
constexpr DWORD kExitFailed = 1603;

std::string PackedSetup(const char* name) {
  return BuiltProgram((std::string("setups\\") + name).c_str());
}

std::string TempDirectory() {
  char path[MAX_PATH];
  DWORD length = GetTempPathA(MAX_PATH, path);
  if (length > 0 && path[length - 1] == '\\') --length;
  return std::string(path, length);
}

std::string RanSection() {
  DWORD type = 0;
  std::string section;
  if (!RegReadValue(HKEY_CURRENT_USER, kCodesKey, "ran", &type, &section)) return kMissing;
  return section;
}

// The parts of a setup.exe the tests change, as the trailer gives them.
struct SetupLayout {
  pack::SignedFields fields;
  pack::Trailer trailer;
  size_t trailerAt = 0;
};

// The trailer ends at the certificate table of a signed file, at the end of an unsigned one.
bool ReadLayout(const std::string& file, SetupLayout* layout) {
  if (file.size() < 1024 + pack::kTrailerSize) return false;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(file.data());
  if (!pack::ReadSignedFields(bytes, 1024, &layout->fields)) return false;
  size_t end = layout->fields.certificates_at ? layout->fields.certificates_at : file.size();
  if (end > file.size() || end < 1024 + pack::kTrailerSize) return false;
  layout->trailerAt = end - pack::kTrailerSize;
  return pack::ReadTrailer(bytes + layout->trailerAt, static_cast<uint32_t>(layout->trailerAt),
                           &layout->trailer);
}

// Sums the file again as the packer does, so that a changed cabinet passes the digest check.
void Seal(std::string* file, const SetupLayout& layout) {
  pack::Sha256 sum;
  pack::AddImageBytes(&sum, reinterpret_cast<const unsigned char*>(file->data()),
                      layout.trailerAt + pack::kTrailerDigestAt, 0, layout.fields);
  unsigned char digest[pack::kDigestSize];
  sum.Finish(digest);
  file->replace(layout.trailerAt + pack::kTrailerDigestAt, pack::kDigestSize,
                reinterpret_cast<const char*>(digest), pack::kDigestSize);
}

class SetupExeTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    RegDeleteTreeIfPresent(HKEY_CURRENT_USER, kCodesKey);
    WriteFileBytes(scratch_.File("answers.ini"), "");
    tempBefore_ = ListDirectory(TempDirectory());
  }
  void TearDown() override {
    RegDeleteTreeIfPresent(HKEY_CURRENT_USER, kCodesKey);
    InstallerTest::TearDown();
  }

  // Copies a packed setup.exe into the scratch directory, as a download lies in its folder.
  std::string Download(const char* packed, const std::string& bytes = "") {
    std::string copy = scratch_.File("setup.exe");
    if (bytes.empty()) {
      EXPECT_TRUE(CopyFileA(PackedSetup(packed).c_str(), copy.c_str(), FALSE))
          << PackedSetup(packed) << ": run the fixture setup_files (tests/e2e/setup)";
    } else {
      WriteFileBytes(copy, bytes);
    }
    return copy;
  }

  // Runs the downloaded setup.exe from its folder, unattended unless `answers` is empty.
  RunOutcome RunSetup(const std::vector<std::string>& args, const std::string& answers) {
    std::string setup = scratch_.File("setup.exe");
    if (answers.empty()) return RunProgram(setup, args, scratch_.path());
    ScopedEnvironmentVariable unattended("TALLOW_ANSWERS", answers);
    return RunProgram(setup, args, scratch_.path());
  }

  void ExpectTemporaryFolderAsBefore() {
    EXPECT_EQ(ListDirectory(TempDirectory()), tempBefore_) << "in " << TempDirectory();
  }

  std::vector<std::string> tempBefore_;
};

// The exit codes of an unattended installer reach the deployment through setup.exe, and the
// installer gets the packed arguments, then setup.exe's own. It runs in the folder setup.exe
// was started from, so a relative answers file means the one there; a codes.ini of anybody's
// in that folder is still not the script that runs.
TEST_F(SetupExeTest, InstallerExitCodesAndArgumentsPassThrough) {
  Download("codes-setup.exe");
  WriteFileBytes(scratch_.File("codes.ini"),
                 "[succeeds]\nregaddkey=CURRENT_USER\\Software\\TallowE2E\\SetupExe\n"
                 "#CURRENT_USER\\Software\\TallowE2E\\SetupExe\\ran=planted\n");
  struct Case {
    const char* section;
    DWORD exitCode;
  } cases[] = {{"succeeds", 0}, {"fails", 1603}, {"asks", 1602}, {"restarts", 3010}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    RegDeleteTreeIfPresent(HKEY_CURRENT_USER, kCodesKey);
    RunOutcome outcome = RunSetup({c.section}, "answers.ini");
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(RanSection(), c.section);
    ExpectTemporaryFolderAsBefore();
  }
}

// Asked through TALLOW_SETUP_TIMES (the benchmark does), setup.exe adds one line of the
// milliseconds each phase took to that file; otherwise it writes nothing.
TEST_F(SetupExeTest, PhaseTimesAreWrittenOnlyWhenAsked) {
  Download("codes-setup.exe");
  const std::string times = scratch_.File("times.txt");
  ASSERT_TRUE(RunSetup({"succeeds"}, scratch_.File("answers.ini")).finished);
  EXPECT_FALSE(FileExists(times));
  {
    ScopedEnvironmentVariable asked("TALLOW_SETUP_TIMES", times);
    ASSERT_TRUE(RunSetup({"succeeds"}, scratch_.File("answers.ini")).finished);
  }
  std::string line = ReadFileBytes(times);
  unsigned check = 0, unpack = 0, run = 0, remove = 0;
  char end[3] = "";
  ASSERT_EQ(sscanf(line.c_str(), "check=%u unpack=%u run=%u remove=%u%2c", &check, &unpack, &run,
                   &remove, end),
            5)
      << line;
  EXPECT_EQ(std::string(end, 2), "\r\n");
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
}

class SetupSampleTest : public SetupExeTest {
 protected:
  void SetUp() override {
    SetupExeTest::SetUp();
    install_ = SampleInstall::Default();
    RemoveSampleLeftovers(install_);
  }
  void TearDown() override {
    RemoveSampleLeftovers(install_);
    SetupExeTest::TearDown();
  }

  SampleInstall install_;
};

// The sample from its setup.exe: installed, cancelled on its last page, and failing in the
// section setup.exe's own arguments name. The temporary folder is left as it was each time.
TEST_F(SetupSampleTest, SampleInstallsFromItsSetupAndLeavesNoTemporaryFiles) {
  Download("sample-setup.exe");
  struct Case {
    const char* what;
    FinishAnswer finish;
    std::vector<std::string> args;
    DWORD exitCode;
    bool installed;
  } cases[] = {
      {"installed", FinishAnswer::kFinish, {}, 0, true},
      {"cancelled", FinishAnswer::kUnanswered, {}, 1602, false},
      {"failed", FinishAnswer::kFinish, {"tallow.ini", "demo_failure"}, 1603, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveSampleLeftovers(install_);
    RunOutcome outcome = RunSetup(c.args, WriteSampleAnswers(scratch_, install_, c.finish));
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(FileExists(install_.appDir + "\\docs\\guide.txt"), c.installed);
    if (c.installed) {
      EXPECT_EQ(ReadFileBytes(install_.appDir + "\\tallow.exe"),
                ReadFileBytes(BuiltProgram("tallow-sample.exe")));
      EXPECT_EQ(ReadProfile(install_.results, "summary", "status"), "completed");
    }
    ExpectTemporaryFolderAsBefore();
  }
}

// One changed byte anywhere, or a file cut short, and nothing is unpacked or run: unattended,
// the exit code says so and nothing is shown.
TEST_F(SetupExeTest, DamagedSetupRunsNothingAndFailsUnattended) {
  const std::string whole = ReadFileBytes(PackedSetup("codes-setup.exe"));
  SetupLayout layout;
  ASSERT_TRUE(ReadLayout(whole, &layout));
  const size_t cabinetAt = layout.trailer.cabinet_offset;
  const size_t commandAt = cabinetAt + layout.trailer.cabinet_size;
  struct Case {
    const char* where;
    size_t changed;  // the byte flipped, or the length cut to when `cut`
    bool cut;
  } cases[] = {
      {"stub image's DOS header", 0x50, false},
      {"cabinet's header", cabinetAt + 2, false},
      {"cabinet's data", cabinetAt + layout.trailer.cabinet_size / 2, false},
      {"command block", commandAt, false},
      {"trailer's digest", layout.trailerAt + pack::kTrailerDigestAt + 5, false},
      {"cut inside the trailer", whole.size() - 8, true},
      {"cut inside the cabinet", cabinetAt + layout.trailer.cabinet_size / 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    std::string damaged = whole;
    if (c.cut) {
      damaged.resize(c.changed);
    } else {
      damaged[c.changed] = static_cast<char>(damaged[c.changed] ^ 0x10);
    }
    Download("codes-setup.exe", damaged);
    RunOutcome outcome = RunSetup({"succeeds"}, scratch_.File("answers.ini"));
    ASSERT_TRUE(outcome.finished) << "a message box would have kept it waiting";
    EXPECT_EQ(outcome.exitCode, kExitFailed);
    EXPECT_EQ(RanSection(), kMissing);
    ExpectTemporaryFolderAsBefore();
  }
}

// Signed, setup.exe finds its trailer before the certificate table: it runs, and one byte
// changed in its cabinet still stops it. (A changed signature is the signature's own check.)
TEST_F(SetupExeTest, SignedSetupRunsAndChecksItself) {
  const std::string whole = ReadFileBytes(PackedSetup("signed-codes-setup.exe"));
  SetupLayout layout;
  ASSERT_TRUE(ReadLayout(whole, &layout));
  ASSERT_NE(layout.fields.certificates_at, 0u) << "signed";
  std::string damaged = whole;
  damaged[layout.trailer.cabinet_offset + layout.trailer.cabinet_size / 2] ^= 0x10;
  struct Case {
    const char* what;
    const std::string* file;
    DWORD exitCode;
    const char* ran;
  } cases[] = {{"whole", &whole, 0, "succeeds"}, {"changed", &damaged, kExitFailed, kMissing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTreeIfPresent(HKEY_CURRENT_USER, kCodesKey);
    Download("signed-codes-setup.exe", *c.file);
    RunOutcome outcome = RunSetup({"succeeds"}, scratch_.File("answers.ini"));
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(RanSection(), c.ran);
    ExpectTemporaryFolderAsBefore();
  }
}

// Run by a person, a damaged setup.exe says so in a message box, then ends with 1603.
TEST_F(SetupExeTest, DamagedSetupTellsThePerson) {
  std::string damaged = ReadFileBytes(PackedSetup("codes-setup.exe"));
  ASSERT_GT(damaged.size(), 0x2000u);
  damaged[damaged.size() / 2] ^= 1;
  std::string setup = Download("codes-setup.exe", damaged);
  RunningProgram program(setup, {"succeeds"}, scratch_.path());
  ASSERT_TRUE(program.started());
  HWND box = WaitForDialog(program, L"Setup");
  ASSERT_NE(box, nullptr);
  // The message's static control.
  EXPECT_NE(ControlText(box, 0xFFFF).find(L"damaged"), std::wstring::npos);
  ClickButton(box, IDOK);
  RunOutcome outcome = program.Wait();
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.exitCode, kExitFailed);
  EXPECT_EQ(RanSection(), kMissing);
  ExpectTemporaryFolderAsBefore();
}

// A cabinet entry named to leave the private folder is refused: nothing is written outside it,
// nothing runs, and the folder is removed.
TEST_F(SetupExeTest, EntryLeavingTheFolderIsRefused) {
  std::string file = ReadFileBytes(PackedSetup("hostile-setup.exe"));
  SetupLayout layout;
  ASSERT_TRUE(ReadLayout(file, &layout));
  // The medium's ab\evil.txt becomes ..\evil.txt: the same length, and names are not summed by
  // the cabinet's checksums.
  size_t name = file.find("ab\\evil.txt", layout.trailer.cabinet_offset);
  ASSERT_NE(name, std::string::npos);
  ASSERT_LT(name, size_t(layout.trailer.cabinet_offset) + layout.trailer.cabinet_size);
  file.replace(name, 2, "..");
  Seal(&file, layout);
  Download("hostile-setup.exe", file);
  const std::string outside = TempDirectory() + "\\evil.txt";
  DeleteFileA(outside.c_str());
  tempBefore_ = ListDirectory(TempDirectory());
  RunOutcome outcome = RunSetup({}, scratch_.File("answers.ini"));
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.exitCode, kExitFailed);
  EXPECT_FALSE(FileExists(outside));
  ExpectTemporaryFolderAsBefore();
  DeleteFileA(outside.c_str());
}

// Every DLL the stub loads, planted beside setup.exe, is left alone: those it imports are ones
// Windows takes from the system directory whatever lies beside a program, and cabinet.dll,
// which Windows would look for beside setup.exe first (Wine's overrides make it native-first
// for the run, as the planting tests of the installer do), is loaded by its full path.
TEST_F(SetupExeTest, DllsPlantedBesideSetupDoNotLoad) {
  std::vector<std::string> planted;
  ASSERT_TRUE(ReadImportedDlls(ReadFileBytes(BuiltProgram("tallow-stub.exe")), &planted));
  planted.push_back("cabinet.dll");
  Download("codes-setup.exe");
  for (const std::string& name : planted) {
    ASSERT_TRUE(
        CopyFileA(BuiltProgram("dll_marker.dll").c_str(), scratch_.File(name).c_str(), FALSE))
        << name;
  }
  const std::string overrides = "Software\\Wine\\AppDefaults\\setup.exe";
  RegWriteString(HKEY_CURRENT_USER, overrides + "\\DllOverrides", "cabinet", "native,builtin");
  RunOutcome outcome = RunSetup({"succeeds"}, scratch_.File("answers.ini"));
  RegDeleteTreeIfPresent(HKEY_CURRENT_USER, overrides);
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.exitCode, 0u);
  EXPECT_EQ(RanSection(), "succeeds");
  for (const std::string& name : planted) {
    EXPECT_FALSE(FileExists(scratch_.File(name + ".loaded"))) << name;
  }
  ExpectTemporaryFolderAsBefore();
}

}  // namespace
}  // namespace e2e
