// The error section, "abort", and how a failure unwinds the sections that called it.
#include <string>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

struct ErrorCase {
  const char* name;
  const char* mainSection;  // entries of [main]
  const char* expectedRan;  // the marker sections that ran, in this order, comma-separated
};

// Sections that record their run; [main] is the case's own.
constexpr const char* kMarkerSections =
    "[on_error]\n^$RESULTS{ran}on_error=1\n"
    "[first_error]\n^$RESULTS{ran}first_error=1\n"
    "[sets_error]\nerror=on_error\n"
    "[failing_error]\n^$RESULTS{ran}failing_error=1\nabort=\n^$RESULTS{ran}failing_error_end=1\n"
    "[renaming_error]\nerror=another_error_section\n^$RESULTS{ran}renaming_error_end=1\n";

class ErrorSectionTest : public InstallerTest, public ::testing::WithParamInterface<ErrorCase> {
 protected:
  // Which of the marker entries the run wrote, comma-separated.
  std::string Ran() const {
    std::string ran;
    for (const char* marker : {"main_end", "on_error", "first_error", "failing_error",
                               "failing_error_end", "renaming_error_end"}) {
      if (Result("ran", marker) != kMissing) ran += std::string(ran.empty() ? "" : ",") + marker;
    }
    return ran;
  }
};

TEST_P(ErrorSectionTest, RunsOnlyAfterTheStartSectionFailed) {
  const ErrorCase& c = GetParam();
  ASSERT_TRUE(RunScript(std::string("[main]\n") + c.mainSection + "\n^$RESULTS{ran}main_end=1\n" +
                        kMarkerSections));
  EXPECT_EQ(Ran(), c.expectedRan);
}

const ErrorCase kErrorCases[] = {
    {"StartSectionSucceeds", "error=on_error", "main_end"},
    {"AbortAfterError", "error=on_error\nabort=", "on_error"},
    {"FailingCommandAfterError", "error=on_error\n%WINDIR=changed", "on_error"},
    {"LatestErrorEntryDecides", "error1=first_error\nerror2=on_error\nabort=", "on_error"},
    {"ErrorNamedAfterTheFailureIsNeverReached", "abort=\nerror=on_error", ""},
    {"NoErrorSectionNamed", "abort=", ""},
    {"ErrorNamedThroughAVariable", "%E=on_error\nerror=%E%\nabort=", "on_error"},
    {"ErrorNamedInsideACalledSection", "sub=sets_error\nabort=", "on_error"},
    {"FailingErrorSectionStopsQuietly", "error=failing_error\nabort=", "failing_error"},
    {"ErrorSectionThatDoesNotExist", "error=no_such_section\nabort=", ""},
    // The running error section names another for later and still runs to its end.
    {"ErrorSectionNamingAnother", "error=renaming_error\nabort=", "renaming_error_end"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ErrorSectionTest, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                           return std::string(info.param.name);
                         });

using AbortTest = InstallerTest;

// A failure deep inside nested calls stops every caller, however it was called (a "sub", a
// conditional, a switch case), and then the error section runs.
TEST_F(AbortTest, UnwindsEveryEnclosingSection) {
  struct Case {
    const char* how;
    const char* call;  // the [main] entries that call [level1]
  };
  const Case cases[] = {
      {"sub", "sub=level1"},
      {"conditional", "%X=go\n?X:go=level1"},
      {"switch case", "%X=go\n?X=cases"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    DeleteFileA(results_.c_str());
    ASSERT_TRUE(RunScript(std::string("[main]\n"
                                      "error=on_error\n"
                                      "^$RESULTS{ran}main_begin=1\n") +
                          c.call +
                          "\n^$RESULTS{ran}main_end=1\n"
                          "[cases]\ngo=level1\n*=default\n"
                          "[default]\n^$RESULTS{ran}default=1\n"
                          "[level1]\nsub=level2\n^$RESULTS{ran}level1_end=1\n"
                          "[level2]\nsub=level3\n^$RESULTS{ran}level2_end=1\n"
                          "[level3]\n^$RESULTS{ran}level3_begin=1\nabort=\n"
                          "^$RESULTS{ran}level3_end=1\n"
                          "[on_error]\n^$RESULTS{ran}on_error=1\n"));
    EXPECT_EQ(Result("ran", "main_begin"), "1");
    EXPECT_EQ(Result("ran", "level3_begin"), "1");
    for (const char* skipped : {"level3_end", "level2_end", "level1_end", "main_end", "default"}) {
      EXPECT_EQ(Result("ran", skipped), kMissing) << skipped;
    }
    EXPECT_EQ(Result("ran", "on_error"), "1");
  }
}

TEST_F(AbortTest, CalledSectionsThatSucceedLetTheCallerGoOn) {
  ASSERT_TRUE(
      RunScript("[main]\nerror=on_error\nsub=level1\n^$RESULTS{ran}main_end=1\n"
                "[level1]\nsub=level2\n^$RESULTS{ran}level1_end=1\n"
                "[level2]\n^$RESULTS{ran}level2_end=1\n"
                "[on_error]\n^$RESULTS{ran}on_error=1\n"));
  EXPECT_EQ(Result("ran", "level2_end"), "1");
  EXPECT_EQ(Result("ran", "level1_end"), "1");
  EXPECT_EQ(Result("ran", "main_end"), "1");
  EXPECT_EQ(Result("ran", "on_error"), kMissing);
}

}  // namespace
}  // namespace e2e
