#include "script/commands.h"

#include <string.h>

#include "platform/tstring.h"

namespace {

struct CommandTest {
  const char* word;  // a command word, or a one-character sign when `sign` is set
  bool sign;
  Command command;
};

// In test order. No word is a prefix of another and none begins with a sign, so at most one
// test passes for any key.
const CommandTest kCommandTable[] = {
    {"abort", false, Command::kAbort},
    {"sendcommand", false, Command::kSendCommand},
    {"sub", false, Command::kSub},
    {"^", true, Command::kProfileWrite},
    {"waitto", false, Command::kWaitTo},
    {"waitfor", false, Command::kWaitFor},
    {"mci", false, Command::kMci},
    {"%", true, Command::kAssign},
    {"?", true, Command::kQuery},
    {"reboot", false, Command::kReboot},
    {"restart", false, Command::kRestart},
    {"shutdown", false, Command::kShutdown},
    {"error", false, Command::kError},
    {"filedel", false, Command::kFileDel},
    {"#", true, Command::kSetRegValue},
    {"regaddkey", false, Command::kRegAddKey},
    {"regdelkey", false, Command::kRegDelKey},
    {"registry", false, Command::kRegistry},
    {"uninstall", false, Command::kUninstall},
    {"link", false, Command::kLink},
    {"version", false, Command::kVersion},
    {"dialog", false, Command::kDialog},
    {"checkspace", false, Command::kCheckSpace},
    {":", true, Command::kCopyFiles},
    {"&", true, Command::kShortcut},
    {"ini", false, Command::kIni},
    {"$", true, Command::kFontAdd},
    {"fontdel", false, Command::kFontDel},
    {"@", true, Command::kProgman},
    {"title", false, Command::kTitle},
    {"run", false, Command::kRun},
    {"start", false, Command::kStart},
};

}  // namespace

Command MatchCommand(const char* key) {
  for (const CommandTest& test : kCommandTable) {
    if (test.sign) {
      if (key[0] == test.word[0]) return test.command;
    } else if (StartsWithNoCase(key, test.word, strlen(test.word))) {
      return test.command;
    }
  }
  return Command::kNone;
}
