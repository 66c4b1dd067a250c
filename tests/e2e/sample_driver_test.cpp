// The sample installer's driver (examples/driver/sample_driver.cpp) starts exactly the program
// it is given, with its arguments whole; record_args.exe stands in for the installer.
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/command_line.h"
#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

constexpr DWORD kDriverTimeoutMs = 60000;

// sample-driver.exe run in `workDir` with `args`, talked to through pipes: a command a line in,
// an answer a line out.
class DriverSession {
 public:
  DriverSession(const std::vector<std::string>& args, const std::string& workDir) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE inRead = nullptr, outWrite = nullptr;
    if (!CreatePipe(&inRead, &input_, &inherit, 0)) return;
    if (!CreatePipe(&output_, &outWrite, &inherit, 0)) {
      CloseHandle(inRead);
      return;
    }
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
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
    started_ = CreateProcessA(driver.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                              workDir.c_str(), &startup, &process_) != FALSE;
    CloseHandle(inRead);
    CloseHandle(outWrite);
  }
  ~DriverSession() {
    Finish();
    if (output_) CloseHandle(output_);
    if (started_) {
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
  }
  DriverSession(const DriverSession&) = delete;
  DriverSession& operator=(const DriverSession&) = delete;

  bool started() const { return started_; }

  // Sends `command` (a line) and returns the driver's one-line answer, without its line end.
  std::string Ask(const std::string& command) {
    Send(command + "\n");
    return ReadLine();
  }
  void Send(const std::string& text) {
    DWORD written = 0;
    if (input_) WriteFile(input_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
  std::string ReadLine() {
    std::string line;
    char c;
    DWORD got = 0;
    while (output_ && ReadFile(output_, &c, 1, &got, nullptr) && got == 1 && c != '\n')
      if (c != '\r') line += c;
    return line;
  }
  // Ends the input; what the driver still wrote, and its exit code (~0u when it did not end).
  DWORD Finish(std::string* rest = nullptr) {
    if (input_) CloseHandle(input_);
    input_ = nullptr;
    if (!started_) return ~0u;
    std::string more;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(output_, buffer, sizeof buffer, &got, nullptr) && got > 0)
      more.append(buffer, got);
    if (rest) *rest = more;
    DWORD code = ~0u;
    if (WaitForSingleObject(process_.hProcess, kDriverTimeoutMs) == WAIT_OBJECT_0)
      GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  bool started_ = false;
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
  PROCESS_INFORMATION process_ = {};
};

class SampleDriverTest : public InstallerTest {};

// Its arguments reach the program unchanged: blanks, quotes, a trailing backslash, an empty one.
TEST_F(SampleDriverTest, StartsTheProgramWithItsArgumentsWhole) {
  const std::string record = scratch_.File("record.txt");
  const std::vector<std::string> args = {"a b", "dir\\", "say \"hi\"", "", "last"};
  std::vector<std::string> driverArgs = {BuiltProgram("record_args.exe"), record};
  driverArgs.insert(driverArgs.end(), args.begin(), args.end());
  DriverSession driver(driverArgs, scratch_.path());
  ASSERT_TRUE(driver.started());
  EXPECT_EQ(driver.Ask("exit 30"), "exit 0");
  EXPECT_EQ(driver.Finish(), 0u);
  std::map<std::string, std::string> recorded = ReadRecord(record);
  ASSERT_EQ(recorded["argc"], std::to_string(args.size()));
  for (size_t i = 0; i < args.size(); ++i)
    EXPECT_EQ(recorded["arg" + std::to_string(i + 1)], args[i]) << i;
}

// A number of seconds that is not one, or is negative or past a day, is refused: its
// milliseconds wrapped around, waiting for ever or for nearly nothing.
TEST_F(SampleDriverTest, WaitsRefuseNumbersOfSecondsOutOfRange) {
  const std::string record = scratch_.File("record.txt");
  DriverSession driver({BuiltProgram("record_args.exe"), record}, scratch_.path());
  ASSERT_TRUE(driver.started());
  for (const char* command : {"wait -1", "exit -1", "exit 4294968", "wait 86401", "exit soon"}) {
    EXPECT_EQ(driver.Ask(command),
              std::string("error bad number of seconds ") + (strchr(command, ' ') + 1));
  }
  EXPECT_EQ(driver.Ask("exit 30"), "exit 0");
}

// A bare name is the file of that name in the current directory, never a program of that name
// found beside the driver (record_args.exe lies there) or on PATH.
TEST_F(SampleDriverTest, ABareNameIsNotSearchedFor) {
  const std::string record = scratch_.File("record.txt");
  DriverSession driver({"record_args.exe", record}, scratch_.path());
  ASSERT_TRUE(driver.started());
  driver.Send("exit 30\n");
  std::string output;
  EXPECT_EQ(driver.Finish(&output), 1u) << output;
  EXPECT_FALSE(FileExists(record)) << "a program found by search ran";
}

// A text up to the longest line is set whole (it was set empty past 511 characters, with "ok");
// a longer line is refused as one, and the rest of it is not taken for another command.
TEST_F(SampleDriverTest, SetTextTakesAnyTextALineHoldsAndRefusesLongerLines) {
  std::string script = WriteScript(
      "[main]\n"
      "%TARGET=C:\\App\n"
      "dialog=Page\n"
      "[Page]\n"
      "resid=PAGE_E\n"
      "text12=TARGET, %TARGET%\n");
  DriverSession driver({BuiltProgram("tallow_dialogs.exe"), script}, scratch_.path());
  ASSERT_TRUE(driver.started());
  ASSERT_EQ(driver.Ask("wait 30").substr(0, 7), "dialog ");
  HWND page = FindWindowW(L"#32770", L"Page");
  ASSERT_NE(page, nullptr);
  HWND field = GetDlgItem(page, 12);
  // The length the field itself reports (GetWindowTextLength does not ask another process).
  auto fieldLength = [field] {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(field, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
    return static_cast<int>(length);
  };
  for (size_t length : {600u, 1000u}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(driver.Ask("settext 12 " + std::string(length, 'x')), "ok");
    EXPECT_EQ(fieldLength(), static_cast<int>(length));
  }
  EXPECT_EQ(driver.Ask("settext 12 " + std::string(1100, 'y')), "error line too long");
  EXPECT_EQ(driver.Ask("caption"), "caption Page");
  EXPECT_EQ(fieldLength(), 1000);
  EXPECT_EQ(driver.Ask("click 4"), "ok");
  EXPECT_EQ(driver.Ask("exit 30"), "exit 0");
}

}  // namespace
}  // namespace e2e
