// Every row's declared expansion is what its command does: a text holding a variable and a
// registry reference goes through each command, and the command's effect must have seen the
// text as the row's rule leaves it (expanded to that level, or exactly as written).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dispatch/command_table.h"
#include "journal/journal.h"
#include "platform/registry.h"
#include "platform/window_control.h"
#include "registry/version_check.h"
#include "script/cancel.h"
#include "script/command_arguments.h"
#include "script/control_flow.h"
#include "script/expansion.h"
#include "script/script_state.h"
#include "script_fixture.h"

namespace {

// The variable and the registry value every probe's text refers to.
constexpr const char* kVariable = "%PROBE%";
constexpr const char* kReference = "<LOCAL_MACHINE\\Software\\Probe\\r>";
constexpr const char* kOut = "LOCAL_MACHINE\\Software\\Out\\";

// One text of one row: the operand (the key after a sign) or the value.
struct Slot {
  size_t row;
  bool operand;
};

// The rules under which a command receives its text whole: the levels, and as written.
bool WholeTextRule(Expansion rule) {
  return rule == Expansion::kAsWritten || rule == Expansion::kVars || rule == Expansion::kRefs ||
         rule == Expansion::kFull || rule == Expansion::kFullOrSkip;
}

std::vector<Slot> SlotsOfTable() {
  size_t count = 0;
  const CommandRow* rows = CommandTable(&count);
  std::vector<Slot> slots;
  for (size_t i = 0; i < count; ++i) {
    if (rows[i].test == KeyTest::kSign && WholeTextRule(rows[i].operand))
      slots.push_back({i, true});
    if (WholeTextRule(rows[i].value)) slots.push_back({i, false});
  }
  return slots;
}

// How a command is given a text and how its effect is read. `text` is the probe's text with
// the variable and the reference in it; `Run` carries the entry out once the script and the
// machine are ready for `seen`, the text as the rule leaves it, and tells whether the effect
// saw exactly that.
struct Probe {
  std::string text;
  // The values of the variable and the registry value: a number or a time needs its own.
  std::string variable = "v";
  std::string reference = "r";
  std::function<bool(const std::string& seen)> run;
};

class ProbeTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    OpenCancelSignal();
  }
  void TearDown() override {
    journal::Reset();
    CloseCancelSignal();
    ScriptTest::TearDown();
  }

  int Execute(const std::string& key, const std::string& value) {
    return ExecuteCommand(key.c_str(), value.c_str(), ProcedureFor(MainWindow));
  }

  // Writes a file at a Windows path below drive C:.
  void WriteAt(const std::string& windowsPath, const std::string& text) {
    WriteFile(Relative(windowsPath), text);
  }
  // The contents of the file at a Windows path below drive C:, or "<missing>".
  std::string TextAt(const std::string& windowsPath) { return FileText(Relative(windowsPath)); }
  static std::string Relative(const std::string& windowsPath) {
    std::string relative = windowsPath.substr(3);
    for (char& c : relative)
      if (c == '\\') c = '/';
    return relative;
  }

  // Makes the key of a value path, which a value write needs.
  static void MakeKeyOf(const std::string& valuePath) {
    reg::Key key;
    ASSERT_EQ(CreateRegKey(valuePath.substr(0, valuePath.rfind('\\')).c_str(), &key), 0);
    reg::CloseKey(key);
  }
  // Writes a registry value, making its key first.
  static void PutReg(const std::string& valuePath, const std::string& text) {
    MakeKeyOf(valuePath);
    ASSERT_EQ(SetRegValue(valuePath.c_str(), text.c_str()), 0) << valuePath;
  }
  // Writes the value `name` of a key, the name taken whole (backslashes included).
  static void PutNamed(const std::string& keyPath, const std::string& name,
                       const std::string& text) {
    reg::Key key;
    ASSERT_EQ(CreateRegKey(keyPath.c_str(), &key), 0);
    reg::SetValue(key, name.c_str(), reg::kTypeSz, text.c_str(),
                  static_cast<uint32_t>(text.size() + 1));
    reg::CloseKey(key);
  }

  std::string RegText(const std::string& valuePath) {
    char buffer[512];
    return QueryRegValue(valuePath.c_str(), buffer, sizeof buffer) == 0 ? buffer : "<none>";
  }
};

class RowExpansionTest : public ProbeTest, public ::testing::WithParamInterface<Slot> {
 protected:
  // The probe of a command's operand or value; an empty `run` when there is none.
  Probe ProbeOf(Command command, bool operand);
};

// The probe's text expanded by `rule` (as written for kAsWritten).
std::string Expanded(const std::string& text, Expansion rule) {
  TString expanded(text.c_str());
  EXPECT_EQ(ApplyExpansion(expanded, rule), 0) << text;
  return expanded.c_str();
}

Probe RowExpansionTest::ProbeOf(Command command, bool operand) {
  const std::string both = std::string(kVariable) + kReference;
  const std::string dir = "C:\\probe\\";
  switch (command) {
    case Command::kSendCommand:
      return {both + ",Probe,1,2", "v", "r", [this, both](const std::string& seen) {
                SendCommandFields fields;
                if (!SplitSendCommand(seen.c_str(), &fields)) return false;
                host::AddTopWindow(fields.className.c_str(), "Probe");
                Execute("sendcommand", both + ",Probe,1,2");
                return host::PostedCommands().size() == 1;
              }};
    case Command::kSub:
      return {both, "v", "r", [this, both](const std::string& seen) {
                WriteScript("[" + seen + "]\n%SEEN=1\n");
                return Execute("sub", both) == 0 && Var("SEEN") == "1";
              }};
    case Command::kProfileWrite:
      return {both, "v", "r", [this, both](const std::string& seen) {
                Execute("^C:\\probe.ini{s}k", both);
                return ReadIni("C:\\probe.ini", "s", "k") == seen;
              }};
    case Command::kWaitTo:
      // A time other than now waits until the cancel request given beforehand.
      return {std::string(kVariable) + ":" + kReference, "7", "05",
              [this](const std::string& seen) {
                host::SetLocalClock(7, 4);
                GiveCancelRequest();
                int32_t hour, minute;
                int expected = ReadTimeOfDay(seen.c_str(), &hour, &minute) ? 1 : 0;
                return Execute("waitto", std::string(kVariable) + ":" + kReference) == expected &&
                       expected == 1;
              }};
    case Command::kWaitFor:
      return {both, "1", "50", [this, both](const std::string& seen) {
                int before = host::PumpCount();
                Execute("waitfor", both);
                // One drain before the entry, one before each slice of at most 100 ms.
                int slices = (ReadDecimal(seen.c_str()) + 99) / 100;
                return host::PumpCount() - before == 1 + slices && slices > 0;
              }};
    case Command::kMci:
      return {both, "v", "r", [this, both](const std::string& seen) {
                Execute("mci", both);
                return host::LastMciCommand() == seen;
              }};
    case Command::kAssign:
      return {both, "v", "r", [this, both](const std::string& seen) {
                Execute("%" + both, "x");
                return Var(seen.c_str()) == "x";
              }};
    case Command::kError:
      return {both, "v", "r", [this, both](const std::string& seen) {
                Execute("error", both);
                return ErrorSection.c_str() == seen;
              }};
    case Command::kFileDel:
      return {dir + both, "v", "r", [this, dir, both](const std::string& seen) {
                WriteFile("probe/keep", "x");
                WriteAt(seen, "x");
                Execute("filedel", dir + both);
                return TextAt(seen) == "<missing>" && FileText("probe/keep") == "x";
              }};
    case Command::kSetRegValue:
      if (operand) {
        return {both, "v", "r", [this, both](const std::string& seen) {
                  MakeKeyOf(kOut + seen);
                  Execute("#" + std::string(kOut) + both, "x");
                  return RegText(kOut + seen) == "x";
                }};
      }
      return {both, "v", "r", [this, both](const std::string& seen) {
                MakeKeyOf(std::string(kOut) + "w");
                Execute("#" + std::string(kOut) + "w", both);
                return RegText(std::string(kOut) + "w") == seen;
              }};
    case Command::kRegAddKey:
      return {both, "v", "r", [this, both](const std::string& seen) {
                Execute("regaddkey", kOut + both);
                return KeyExists((kOut + seen).c_str());
              }};
    case Command::kRegDelKey:
      return {both, "v", "r", [this, both](const std::string& seen) {
                reg::Key key;
                if (CreateRegKey((kOut + seen).c_str(), &key) != 0) return false;
                reg::CloseKey(key);
                Execute("regdelkey", kOut + both);
                return !KeyExists((kOut + seen).c_str());
              }};
    case Command::kRegistry:
      return {both, "v", "r", [this, both](const std::string& seen) {
                WriteScript("[" + seen + "]\nkey=" + std::string(kOut) + "section\nseen=1\n");
                Execute("registry", both);
                return RegText(std::string(kOut) + "section\\seen") == "1";
              }};
    case Command::kUninstall:
      return {both, "v", "r", [this, both](const std::string& seen) {
                WriteFile("probe/un.exe", "x");
                PutReg(std::string(kUninstallListPath) + seen + kUninstallStringName,
                       "C:\\probe\\un.exe");
                Execute("uninstall", both);
                return host::RecordedLaunches().size() == 1;
              }};
    case Command::kLink:
      return {both, "v", "r", [this, both](const std::string& seen) {
                WriteFile("probe/a.exe", "x");
                WriteScript("[" + seen + "]\nsource=C:\\probe\\a.exe\ndest=C:\\probe\\a.lnk\n");
                Execute("link", both);
                return FileText("probe/a.lnk") != "<missing>";
              }};
    case Command::kVersion:
      return {both, "v", "r", [this, both](const std::string& seen) {
                WriteScript("[" + seen +
                            "]\ncompany=C\nproduct=P\nversion=1\nok=after\n[after]\n%SEEN=1\n");
                Execute("version", both);
                return Var("SEEN") == "1";
              }};
    case Command::kCopyFiles:
      if (operand) {
        return {dir + both, "v", "r", [this, dir, both](const std::string& seen) {
                  WriteAt(seen, "x");
                  Execute(":" + dir + both, "C:\\out");
                  return FileText("out/" + seen.substr(dir.size())) == "x";
                }};
      }
      return {dir + both, "v", "r", [this, dir, both](const std::string& seen) {
                WriteFile("src/a", "x");
                Execute(":C:\\src\\a", dir + both);
                return TextAt(seen + "\\a") == "x";
              }};
    case Command::kShortcut:
      if (operand) {
        // The target is kept in the link; its name is found in the file's bytes.
        return {dir + both, "v", "r", [this, dir, both](const std::string& seen) {
                  Execute("&" + dir + both, "C:\\probe\\t.lnk");
                  return FileText("probe/t.lnk").find(seen) != std::string::npos;
                }};
      }
      return {dir + both, "v", "r", [this, dir, both](const std::string& seen) {
                Execute("&C:\\probe\\a.exe", dir + both);
                return TextAt(seen) != "<missing>";
              }};
    case Command::kIni:
      return {both, "v", "r", [this, both](const std::string& seen) {
                WriteScript("[" + seen + "]\ninifile=C:\\probe.ini\nsection=s\nseen=1\n");
                Execute("ini", both);
                return ReadIni("C:\\probe.ini", "s", "seen") == "1";
              }};
    case Command::kFontAdd:
      if (operand) {
        // The display name names the font's value in the font list.
        return {both, "v", "r", [this, both](const std::string& seen) {
                  std::string font("\x00\x01\x00\x00\x00\x01", 6);
                  WriteFile("probe/f.ttf", font + std::string(22, '\0'));
                  MakeKeyOf("LOCAL_MACHINE\\" + std::string(FontsKey.c_str()) + "\\" + seen);
                  Execute("$" + both, "C:\\probe\\f.ttf");
                  return RegText("LOCAL_MACHINE\\" + std::string(FontsKey.c_str()) + "\\" + seen) ==
                         "C:\\probe\\f.ttf";
                }};
      }
      return {dir + both, "v", "r", [this, dir, both](const std::string& seen) {
                Execute("$Probe", dir + both);
                return !host::RecordedFontCalls().empty() &&
                       host::RecordedFontCalls().front().file == seen;
              }};
    case Command::kFontDel:
      return {both, "v", "r", [this, both](const std::string& seen) {
                PutNamed("LOCAL_MACHINE\\" + std::string(FontsKey.c_str()), seen,
                         "C:\\probe\\f.ttf");
                Execute("fontdel", both);
                return !host::RecordedFontCalls().empty() &&
                       host::RecordedFontCalls().front().file == "C:\\probe\\f.ttf";
              }};
    case Command::kProgman:
      if (operand) {
        return {both, "v", "r", [this, both](const std::string& seen) {
                  Execute("@" + both, "x");
                  return !host::ProgramManagerExecutes().empty() &&
                         host::ProgramManagerExecutes().back().find("[" + seen + "(") == 0;
                }};
      }
      return {both, "v", "r", [this, both](const std::string& seen) {
                Execute("@ShowGroup", both);
                return !host::ProgramManagerExecutes().empty() &&
                       host::ProgramManagerExecutes().back().find("(" + seen + ")") !=
                           std::string::npos;
              }};
    case Command::kTitle:
      return {both, "v", "r", [this, both](const std::string& seen) {
                Execute("title", both);
                return host::ApplicationName() == seen;
              }};
    case Command::kRun:
    case Command::kStart:
      return {dir + both, "v", "r", [this, command, dir, both](const std::string& seen) {
                WriteAt(seen, "x");
                Execute(command == Command::kRun ? "run" : "start", dir + both);
                return host::RecordedLaunches().size() == 1 &&
                       host::RecordedLaunches()[0].file == seen;
              }};
    case Command::kJournal:
      return {dir + both, "v", "r", [this, dir, both](const std::string& seen) {
                bool made = Execute("journal", dir + both) == 0 && TextAt(seen) != "<missing>";
                return made;
              }};
    case Command::kShared:
      return {dir + both, "v", "r", [this, dir, both](const std::string& seen) {
                Execute("shared", dir + both);
                reg::Key key;
                if (OpenRegKey("LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                               "SharedDLLs",
                               &key) != 0)
                  return false;
                uint32_t type = 0, count = 0, size = sizeof count;
                bool counted =
                    reg::QueryValue(key, seen.c_str(), &type, &count, &size) == reg::kSuccess;
                reg::CloseKey(key);
                return counted;
              }};
    default:
      return {};
  }
}

TEST_P(RowExpansionTest, TheCommandSeesItsTextAsTheRowSays) {
  size_t count = 0;
  const CommandRow& row = CommandTable(&count)[GetParam().row];
  Expansion rule = GetParam().operand ? row.operand : row.value;
  Probe probe = ProbeOf(row.command, GetParam().operand);
  if (!probe.run) {
    // Texts that reach their command as written and carry nothing a probe could see.
    EXPECT_EQ(rule, Expansion::kAsWritten) << "no probe for an expanded text of " << row.word;
    return;
  }
  SetVar("PROBE", probe.variable.c_str());
  PutReg("LOCAL_MACHINE\\Software\\Probe\\r", probe.reference);
  // The probe tells the levels apart only when each leaves a different text.
  std::string vars = Expanded(probe.text, Expansion::kVars);
  ASSERT_NE(probe.text, vars);
  ASSERT_NE(vars, Expanded(probe.text, Expansion::kRefs));
  std::string seen = Expanded(probe.text, rule);
  EXPECT_TRUE(probe.run(seen)) << row.word << (GetParam().operand ? " operand" : " value")
                               << " did not see " << seen;
}

// The rows that split their texts first (kParts) expand each part by their family's rules;
// each part here holds the variable and the reference, and must arrive as its rule leaves it.
TEST_F(ProbeTest, SplitTextsExpandEachPartByItsRule) {
  const std::string both = std::string(kVariable) + kReference;
  SetVar("PROBE", "v");
  PutReg("LOCAL_MACHINE\\Software\\Probe\\r", "r");
  host::SetMciReply("answer");
  struct Case {
    const char* name;
    std::function<bool()> run;
  } cases[] = {
      {"profile target",
       [&] {
         const ProfileTargetRules& rules = kProfileTargetParts;
         std::string file = Expanded("C:\\probe\\" + both, rules.file);
         WriteAt(file, "");
         Execute("^C:\\probe\\" + both + "{" + both + "}" + both, "x");
         return ReadIni(file.c_str(), Expanded(both, rules.section).c_str(),
                        Expanded(both, rules.entry).c_str()) == "x";
       }},
      {"conditional",
       [&] {
         // The variable's value is expanded at the test as well: it holds the expected text as
         // its rule leaves it, which matches only when the operand's part is expanded alike.
         SetVar("TESTED", Expanded(both, kConditionalParts.expected).c_str());
         WriteScript("[" + Expanded(both, kConditionalParts.section) + "]\n%SEEN=conditional\n");
         return Execute("?TESTED:" + both, both) == 0 && Var("SEEN") == "conditional";
       }},
      {"switch",
       [&] {
         WriteScript("[" + Expanded(both, kSwitchCases) + "]\nv=after\n[after]\n%SEEN=switch\n");
         return Execute("?PROBE", both) == 0 && Var("SEEN") == "switch";
       }},
      {"assigned query",
       [&] {
         Execute("%OUT", "[" + both + "]" + both);
         return host::LastMciCommand() == Expanded(both, kAssignedParts.query) &&
                Var("OUT") == "answer" + Expanded(both, kAssignedParts.rest);
       }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.run()) << c.name;
}

std::string SlotName(const ::testing::TestParamInfo<Slot>& info) {
  size_t count = 0;
  const CommandRow& row = CommandTable(&count)[info.param.row];
  std::string name;
  for (const char* c = row.word; *c; ++c)
    name += isalnum(static_cast<unsigned char>(*c)) ? *c : 'x';
  return name + "_" + std::to_string(info.param.row) + (info.param.operand ? "_operand" : "_value");
}

INSTANTIATE_TEST_SUITE_P(EveryRow, RowExpansionTest, ::testing::ValuesIn(SlotsOfTable()), SlotName);

}  // namespace
