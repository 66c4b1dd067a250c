// Arguments quoted for a Windows command line come back unchanged from the C runtime's splitting.
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLineTest, QuotesWhatTheSplittingWouldChange) {
  struct Case {
    const char* arg;
    const char* quoted;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"C:\\dir\\file.rc", "C:\\dir\\file.rc"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"tab\there", "\"tab\there\""},
      // A trailing backslash is literal unless it comes before the closing quote.
      {"C:\\", "C:\\"},
      {"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      // Backslashes not before a quote are literal.
      {"a\\\\b c", "\"a\\\\b c\""},
  };
  for (const Case& c : cases) EXPECT_EQ(cmdline::QuoteArgument(c.arg), c.quoted) << c.arg;
}

TEST(CommandLineTest, JoinQuotesTheProgramAndEachArgument) {
  EXPECT_EQ(cmdline::Join("C:\\Program Files\\w.exe", {"-I", "C:\\My Files\\", "-o", "a"}),
            "\"C:\\Program Files\\w.exe\" -I \"C:\\My Files\\\\\" -o a");
  EXPECT_EQ(cmdline::Join("x.exe", {}), "\"x.exe\"");
}

}  // namespace
