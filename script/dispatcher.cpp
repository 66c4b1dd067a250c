#include "actions/launch.h"
#include "app/startup.h"
#include "platform/messages.h"
#include "registry/profile_write.h"
#include "registry/reg_commands.h"
#include "registry/sections.h"
#include "registry/version_check.h"
#include "script/commands.h"
#include "script/control_flow.h"

int ExecuteCommand(const char* key, const char* value, void* context) {
  // Before every entry, whatever it is, so dialogs stay responsive during long scripts.
  PumpMessages();
  switch (MatchCommand(key)) {
    case Command::kAbort:
      return 1;
    case Command::kSub:
      return CommandSub(value, context);
    case Command::kProfileWrite:
      return CommandWriteProfileEntry(key + 1, value);
    case Command::kAssign:
      return CommandAssign(key + 1, value);
    case Command::kQuery:
      return CommandQuery(key + 1, value, context);
    case Command::kError:
      return CommandError(value);
    case Command::kSetRegValue:
      return CommandSetRegValue(key + 1, value);
    case Command::kRegAddKey:
      return CommandRegAddKey(value);
    case Command::kRegDelKey:
      return CommandRegDelKey(value);
    case Command::kRegistry:
      return ApplyRegistrySection(ScriptPath.c_str(), value);
    case Command::kUninstall:
      return CommandUninstall(value, context);
    case Command::kVersion:
      return CommandVersion(value, context);
    case Command::kIni:
      return ApplyIniSection(ScriptPath.c_str(), value);
    case Command::kRun:
      return LaunchProgram(context, value, 1);
    case Command::kStart:
      return LaunchProgram(context, value, 0);
    case Command::kCheckSpace:  // belongs to dialog sections; nothing to do here
      return 0;
    // Matched, and carried out by the command families that are still to come.
    case Command::kSendCommand:
    case Command::kWaitTo:
    case Command::kWaitFor:
    case Command::kMci:
    case Command::kReboot:
    case Command::kRestart:
    case Command::kShutdown:
    case Command::kFileDel:
    case Command::kLink:
    case Command::kDialog:
    case Command::kCopyFiles:
    case Command::kShortcut:
    case Command::kFontAdd:
    case Command::kFontDel:
    case Command::kProgman:
    case Command::kTitle:
    case Command::kNone:
      return 0;
  }
  return 0;
}
