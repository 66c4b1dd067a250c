// The sample installer's driver (examples/driver/sample_driver.cpp) starts exactly the program
// it is given, with its arguments whole; record_args.exe stands in for the installer.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/command_line.h"
#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

constexpr DWORD kDriverTimeoutMs = 60000;

// Runs sample-driver.exe in `workDir` with `args`, its standard input the lines of `input`
// (then its end), and returns its exit code and what it wrote on standard output.
struct DriverRun {
  bool finished = false;
  DWORD exitCode = 0;
  std::string output;
};

DriverRun RunDriver(const std::vector<std::string>& args, const std::string& input,
                    const std::string& workDir) {
  DriverRun run;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite;
  if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) return run;
  if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) {
    CloseHandle(inRead);
    CloseHandle(inWrite);
    return run;
  }
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = outWrite;
  std::string driver = BuiltProgram("sample-driver.exe");
  std::string command = cmdline::Join(driver, args);
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  PROCESS_INFORMATION process = {};
  BOOL started = CreateProcessA(driver.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                workDir.c_str(), &startup, &process);
  CloseHandle(inRead);
  CloseHandle(outWrite);
  if (started) {
    DWORD written = 0;
    WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  }
  CloseHandle(inWrite);
  if (started) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(outRead, buffer, sizeof buffer, &got, nullptr) && got > 0)
      run.output.append(buffer, got);
    run.finished = WaitForSingleObject(process.hProcess, kDriverTimeoutMs) == WAIT_OBJECT_0;
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(outRead);
  return run;
}

class SampleDriverTest : public InstallerTest {};

// Its arguments reach the program unchanged: blanks, quotes, a trailing backslash, an empty one.
TEST_F(SampleDriverTest, StartsTheProgramWithItsArgumentsWhole) {
  const std::string record = scratch_.File("record.txt");
  const std::vector<std::string> args = {"a b", "dir\\", "say \"hi\"", "", "last"};
  std::vector<std::string> driverArgs = {BuiltProgram("record_args.exe"), record};
  driverArgs.insert(driverArgs.end(), args.begin(), args.end());
  DriverRun run = RunDriver(driverArgs, "exit 30\n", scratch_.path());
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.output, "exit 0\r\n");
  std::map<std::string, std::string> recorded = ReadRecord(record);
  ASSERT_EQ(recorded["argc"], std::to_string(args.size()));
  for (size_t i = 0; i < args.size(); ++i)
    EXPECT_EQ(recorded["arg" + std::to_string(i + 1)], args[i]) << i;
}

// A bare name is the file of that name in the current directory, never a program of that name
// found beside the driver (record_args.exe lies there) or on PATH.
TEST_F(SampleDriverTest, ABareNameIsNotSearchedFor) {
  const std::string record = scratch_.File("record.txt");
  DriverRun run = RunDriver({"record_args.exe", record}, "exit 30\n", scratch_.path());
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_FALSE(FileExists(record)) << "a program found by search ran";
}

}  // namespace
}  // namespace e2e
