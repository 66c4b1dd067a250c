// The sample's install killed at random points, then uninstalled from its journal: the machine
// is as it was before, every time. Every other kill comes after a random delay within the
// length of a whole install; the others as soon as the journal holds a random number of
// records (the file read every millisecond or so), since delays gather where the install
// spends its time and leave the quick stretches between untried. A kill before the product was
// registered leaves no UninstallString; the journal is then run by the installer of the medium, as
// a person would run it.
//
//   TALLOW_E2E_KILLS      how many kills (default 30; the emulated 32-bit lane sets fewer)
//   TALLOW_E2E_KILL_SEED  the seed of the kill points (default: from the clock); printed, so that a
//                         failing series can be run again: the same delays and record counts,
//                         though where a delay lands still varies with the machine's load
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>
// windows.h first: tlhelp32.h needs its types.
#include <tlhelp32.h>

#include <map>
#include <random>
#include <string>

#include "tests/e2e/installer_run.h"
#include "tests/e2e/machine_state.h"
#include "tests/e2e/sample_medium.h"

namespace e2e {
namespace {

constexpr int kDefaultKills = 30;

unsigned long EnvironmentNumber(const char* name, unsigned long fallback) {
  char text[32];
  DWORD length = GetEnvironmentVariableA(name, text, sizeof text);
  if (length == 0 || length >= sizeof text) return fallback;
  return strtoul(text, nullptr, 10);
}

// The records of a journal's text: its lines after "[changes]".
int CountRecords(const std::string& journal) {
  size_t start = journal.find("[changes]");
  if (start == std::string::npos) return 0;
  int records = 0;
  for (size_t at = journal.find('\n', start); at != std::string::npos;
       at = journal.find('\n', at + 1))
    if (at + 1 < journal.size()) ++records;
  return records;
}

class JournalKillTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    install_ = SampleInstall::Default();
    RemoveSampleLeftovers(install_);
    exe_ = MakeSampleMedium(scratch_, 0);
    ASSERT_FALSE(exe_.empty()) << "the sample installer is built as tallow-sample.exe";
    answers_ = WriteSampleAnswers(scratch_, install_, FinishAnswer::kFinish);
  }
  void TearDown() override {
    SetEnvironmentVariableA("TALLOW_ANSWERS", nullptr);
    SetEnvironmentVariableA("TALLOW_LOG", nullptr);
    RemoveSampleLeftovers(install_);
    InstallerTest::TearDown();
  }

  // A program the killed install had started (the sample runs reg.exe and waits for it) is
  // ended too, as a crash of the installer would leave it to the person: left running, it
  // holds the test's output open, and under the 32-bit lane it was seen never to end.
  static void EndChildrenOf(DWORD parent) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
      if (entry.th32ParentProcessID != parent) continue;
      HANDLE child = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
      if (!child) continue;
      TerminateProcess(child, 99);
      WaitForSingleObject(child, 5000);
      CloseHandle(child);
    }
    CloseHandle(snapshot);
  }

  // Starts the install; kills it after `delayMs`, or once its journal holds `records` records
  // when that is not 0, unless it ended first. Whether it ended.
  bool InstallKilledAt(DWORD delayMs, int records = 0) {
    SetEnvironmentVariableA("TALLOW_ANSWERS", answers_.c_str());
    PROCESS_INFORMATION process;
    bool started = StartProgram(exe_, {}, scratch_.path(), &process);
    SetEnvironmentVariableA("TALLOW_ANSWERS", nullptr);
    if (!started) {
      ADD_FAILURE() << "the installer did not start: " << GetLastError();
      return false;
    }
    bool ended = false;
    if (records == 0) {
      ended = WaitPumping(process.hProcess, delayMs);
    } else {
      DWORD start = GetTickCount();
      while (!(ended = WaitPumping(process.hProcess, 1)) &&
             GetTickCount() - start < kRunTimeoutMs &&
             CountRecords(ReadFileBytes(install_.journal)) < records) {
      }
    }
    if (!ended) {
      TerminateProcess(process.hProcess, 99);
      EndChildrenOf(process.dwProcessId);
    }
    WaitForSingleObject(process.hProcess, kRunTimeoutMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ended;
  }

  // Uninstalls as a person would: through the registered UninstallString, or by running the
  // journal with the medium's installer when the product was not registered yet. The
  // uninstall's transcript.
  std::string Uninstall() {
    std::string log = scratch_.File("uninstall.log");
    DeleteFileA(log.c_str());
    std::string command = RegisteredUninstallString();
    if (command.empty() && FileExists(install_.journal))
      command = "\"" + exe_ + "\" \"" + install_.journal + "\"";
    if (command.empty()) return "(no journal: nothing to uninstall)";
    SetEnvironmentVariableA("TALLOW_LOG", log.c_str());
    RunOutcome outcome = RunCommandLine(command, scratch_.path());
    SetEnvironmentVariableA("TALLOW_LOG", nullptr);
    EXPECT_TRUE(outcome.finished && outcome.exitCode == 0)
        << command << ": exit code " << outcome.exitCode;
    return command + "\n" + ReadFileBytes(log);
  }

  SampleInstall install_;
  std::string exe_;
  std::string answers_;
};

TEST_F(JournalKillTest, InstallKilledAnywhereIsTakenBackByItsJournal) {
  const unsigned long kills = EnvironmentNumber("TALLOW_E2E_KILLS", kDefaultKills);
  const unsigned long seed = EnvironmentNumber("TALLOW_E2E_KILL_SEED", GetTickCount());
  printf("%lu kills, seed %lu (TALLOW_E2E_KILL_SEED=%lu repeats them)\n", kills, seed, seed);
  DWORD snapshotStart = GetTickCount();
  MachineState before = TakeMachineState();
  printf("a snapshot of the machine: %lu ms, %lu files and directories, %lu keys and values\n",
         static_cast<unsigned long>(GetTickCount() - snapshotStart),
         static_cast<unsigned long>(before.files.size()),
         static_cast<unsigned long>(before.registry.size()));

  // A whole install, timed: the kills fall within its length. It uninstalls cleanly too.
  DWORD start = GetTickCount();
  ASSERT_TRUE(InstallKilledAt(kRunTimeoutMs)) << "the install did not end";
  DWORD length = GetTickCount() - start;
  printf("a whole install: %lu ms\n", static_cast<unsigned long>(length));
  ASSERT_FALSE(RegisteredUninstallString().empty()) << "the install did not register itself";
  int wholeRecords = CountRecords(ReadFileBytes(install_.journal));
  std::string transcript = Uninstall();
  ASSERT_EQ(DescribeChanges(before, TakeMachineState()), "") << transcript;
  printf("its journal: %d records\n", wholeRecords);

  std::mt19937 random(seed);
  std::uniform_int_distribution<DWORD> delays(0, length);
  std::uniform_int_distribution<int> recordCounts(1, wholeRecords > 1 ? wholeRecords : 1);
  std::map<int, int> recordsAtKill;
  for (unsigned long kill = 0; kill < kills; ++kill) {
    DWORD delay = 0;
    int atRecords = 0;
    if (kill % 2 == 0)
      delay = delays(random);
    else
      atRecords = recordCounts(random);
    bool ended = InstallKilledAt(delay, atRecords);
    std::string journal = ReadFileBytes(install_.journal);
    int records = ended ? -1 : CountRecords(journal);
    ++recordsAtKill[records];
    transcript = Uninstall();
    std::string changes = DescribeChanges(before, TakeMachineState());
    EXPECT_EQ(changes, "") << "kill " << kill << " (seed " << seed << ") "
                           << (atRecords ? "at " + std::to_string(atRecords) + " records"
                                         : "after " + std::to_string(delay) + " ms")
                           << (ended ? ", the install had ended" : "") << "\nthe journal:\n"
                           << journal << "\nthe uninstall:\n"
                           << transcript;
    // What the next round starts from.
    if (!changes.empty()) RemoveSampleLeftovers(install_);
  }
  printf("records journaled when killed (-1: the install had ended):");
  for (const auto& count : recordsAtKill) printf(" %d:%d", count.first, count.second);
  printf("\n");
}

}  // namespace
}  // namespace e2e
