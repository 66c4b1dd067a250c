// Installs with the journal on and their uninstall, on the host platform: the install script
// runs with its journal at C:\app\uninstall.ini, then the journal runs as the uninstall script.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "actions/journal_commands.h"
#include "journal/journal.h"
#include "journal/record_format.h"
#include "journal/undo.h"
#include "script/transcript.h"
#include "script_fixture.h"

// Every key and value below a root key, one line each ("path" for a key, "path\name=type:hex"
// for a value), keys before their values and subkeys.
inline void DumpRegistry(reg::Key parent, const std::string& path,
                         std::vector<std::string>* lines) {
  lines->push_back(path);
  char name[kRegNameSize];
  for (uint32_t i = 0; reg::EnumValue(parent, i, name, sizeof name) == reg::kSuccess; ++i) {
    unsigned char data[65536];
    uint32_t type = 0;
    uint32_t size = sizeof data;
    ASSERT_EQ(reg::QueryValue(parent, name, &type, data, &size), reg::kSuccess);
    lines->push_back(path + "\\" + name + "=" + std::to_string(type) + ":" +
                     journal::HexBytes(data, size).c_str());
  }
  for (uint32_t i = 0; reg::EnumKey(parent, i, name, sizeof name) == reg::kSuccess; ++i) {
    reg::OwnedKey child;
    ASSERT_EQ(reg::OpenKey(parent, name, child.Out()), reg::kSuccess);
    DumpRegistry(child.Get(), path + "\\" + name, lines);
  }
}

inline std::vector<std::string> Registry() {
  std::vector<std::string> lines;
  DumpRegistry(reg::kLocalMachine, "LOCAL_MACHINE", &lines);
  DumpRegistry(reg::kCurrentUser, "CURRENT_USER", &lines);
  return lines;
}

class JournalTest : public ScriptTest {
 protected:
  static constexpr const char* kJournal = "C:\\app\\uninstall.ini";
  static constexpr const char* kJournalFile = "app/uninstall.ini";

  void SetUp() override {
    ScriptTest::SetUp();
    journal::Reset();
    std::filesystem::create_directories(root_ + "/app");
  }

  void TearDown() override {
    journal::Reset();
    ScriptTest::TearDown();
  }

  // Opens the journal for a run of the install script.
  void BeginInstall() { ASSERT_EQ(CommandJournal(kJournal), 0); }

  // Runs `entries` as the install script's [main] with the journal open; its status.
  int RunEntries(const std::string& entries) {
    WriteScript("[main]\n" + entries + "\n");
    return Run("main");
  }

  void EndInstall(int status) {
    journal::EndRun(status);
    journal::Reset();
  }

  // One whole install run: journal on, the entries, the end of the run.
  int Install(const std::string& entries) {
    BeginInstall();
    int status = RunEntries(entries);
    EndInstall(status);
    return status;
  }

  // Runs the journal as the uninstall script (tallow.exe uninstall.ini).
  void Uninstall() {
    TString installScript = ScriptPath;
    ScriptPath = kJournal;
    EXPECT_EQ(Run("main"), 0);
    ScriptPath = installScript;
  }

  // Runs the uninstall with the transcript on; the notes of what it left, in order.
  std::vector<std::string> UninstallNotingWhatIsLeft() {
    std::string log = root_ + "/transcript.log";
    setenv(kTranscriptVariable, log.c_str(), 1);
    OpenTranscript();
    Uninstall();
    CloseTranscript();
    unsetenv(kTranscriptVariable);
    std::vector<std::string> notes;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find(": left ") != std::string::npos) notes.push_back(line);
    }
    return notes;
  }

  // The journal's whole records, as "kind=field|field" (escapes undone, CRC dropped).
  std::vector<std::string> Records() {
    std::vector<std::string> records;
    std::string text = FileText(kJournalFile);
    size_t start = text.find(std::string("[") + journal::kChangesSection + "]");
    if (start == std::string::npos) return records;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      journal::Record record;
      if (!journal::ParseRecord(line.c_str(), line.size(), &record)) continue;
      std::string shown = std::string(record.kind.c_str()) + "=";
      for (size_t i = 0; i < record.count; ++i)
        shown += (i ? "|" : "") + std::string(record.Field(i));
      records.push_back(shown);
    }
    return records;
  }

  // The records of one kind.
  std::vector<std::string> RecordsOf(const std::string& kind) {
    std::vector<std::string> matching;
    for (const std::string& record : Records()) {
      if (record.compare(0, kind.size() + 1, kind + "=") == 0) matching.push_back(record);
    }
    return matching;
  }
};
