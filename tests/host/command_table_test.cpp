#include "dispatch/command_table.h"

#include <ctype.h>
#include <gtest/gtest.h>

#include <string>

namespace {

struct KeyCase {
  const char* key;
  Command expected;
};

TEST(CommandTable, WordsMatchAsCaseInsensitivePrefixes) {
  const KeyCase cases[] = {
      {"RUN2", Command::kRun},        {"Run_setup", Command::kRun},
      {"runner", Command::kRun},      {"inifile", Command::kIni},
      {"subst", Command::kSub},       {"SUB", Command::kSub},
      {"Restart", Command::kRestart},  // not "start": the table is tried in order
      {"Start", Command::kStart},     {"RegistryX", Command::kRegistry},
      {"Version", Command::kVersion}, {"deleteme", Command::kNone},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(MatchCommand(c.key), c.expected) << c.key;
}

TEST(CommandTable, ShortenedWordsAndOtherCharactersMatchNothing) {
  const KeyCase cases[] = {
      {"reg", Command::kNone},      {"star", Command::kNone}, {"ru", Command::kNone},
      {";comment", Command::kNone}, {"1run", Command::kNone}, {"", Command::kNone},
      {" run", Command::kNone},     {"mc", Command::kNone},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(MatchCommand(c.key), c.expected) << c.key;
}

TEST(CommandTable, EveryRowIsFoundUnderItsWordInEitherCase) {
  size_t count = 0;
  const CommandRow* rows = CommandTable(&count);
  for (size_t i = 0; i < count; ++i) {
    std::string lower = rows[i].word, upper = rows[i].word;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(MatchCommandRow(lower.c_str()), &rows[i]) << lower;
    EXPECT_EQ(MatchCommandRow((upper + "1").c_str()), &rows[i]) << upper;
  }
}

TEST(CommandTable, SignsAreSingleCharactersWithEmptyOperandsAllowed) {
  EXPECT_EQ(MatchCommand("%"), Command::kAssign);
  EXPECT_EQ(MatchCommand("?"), Command::kQuery);
  EXPECT_EQ(MatchCommand("#"), Command::kSetRegValue);
  EXPECT_EQ(MatchCommand("@"), Command::kProgman);
}

}  // namespace
