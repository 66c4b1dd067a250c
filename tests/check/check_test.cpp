// tallow-check: the corpus of faulty scripts (each beside the exact output expected of it), the
// sample installer, which must pass in silence, the program's exit statuses, and its readers
// under bad input.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../host/script_fixture.h"
#include "check/checker.h"
#include "check/dialog_template.h"
#include "check/nearest.h"
#include "check/pe_resources.h"
#include "check/script_file.h"
#include "journal/journal.h"
#include "journal/record_format.h"
#include "pe_image.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Corpus(const std::string& name) {
  return std::string(TALLOW_CHECK_CORPUS) + "/" + name;
}

using check_test::TemplateBytes;
using check_test::TemplateControl;

// The templates the corpus's --exe cases are checked against: pages with a progress bar in
// both layouts, one whose file-name line is an edit box, one whose 4001 is a static.
std::vector<unsigned char> CorpusImage() {
  const TemplateControl bar{4001, 0, "MSCTLS_Progress32", ""};
  const TemplateControl fileName{4002, 0x82, "", ""};
  const TemplateControl button{10, 0x80, "", "Copy"};
  return check_test::MakeImage(
      {"LANGUAGE_", "WELCOME_E", "PROGRESS_E", "PROGRESS_M", "COPYING", "PROGRESS_X"}, {101, 102},
      {{"PROGRESS_E", TemplateBytes(true, true, {bar, fileName})},
       {"PROGRESS_M", TemplateBytes(false, true, {bar, {4002, 0x81, "", "x"}})},
       {"COPYING", TemplateBytes(false, true, {{4001, 0x82, "", ""}, fileName})},
       {"#102", TemplateBytes(true, false, {fileName, bar, button})},
       // A button of a class of its own, with an identifier wider than a click carries.
       {"PROGRESS_X", TemplateBytes(true, true, {bar, {0x1000B, 0, "ButtonWide", "Go"}})}});
}

// The templates the corpus's --exe cases are checked against.
check::DialogTemplates CorpusTemplates() {
  std::vector<unsigned char> image = CorpusImage();
  check::DialogTemplates templates;
  std::string problem;
  EXPECT_TRUE(check::ReadDialogTemplates(image.data(), image.size(), &templates, &problem))
      << problem;
  return templates;
}

struct CorpusCase {
  const char* script;  // NAME.ini, expected output in NAME.expected
  bool withTemplates;  // checked as with --exe and CorpusTemplates()
};

const CorpusCase kCorpus[] = {
    {"unknown_command", false},  {"repeated_key", false},       {"missing_section", false},
    {"key_list_limit", false},   {"long_value", false},         {"registry_root", false},
    {"special_folder", false},   {"unclosed", false},           {"readonly_builtin", false},
    {"control_commas", false},   {"sendcommand_fields", false}, {"resid_template", true},
    {"file_structure", false},   {"data_sections", false},      {"byte_order_mark", false},
    {"variables", false},        {"short_names", false},        {"journal_commands", false},
    {"journal_paths", false},    {"journal_records", false},    {"journal_order", false},
    {"progress_controls", true},
};

class CorpusTest : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(CorpusTest, ReportsExactlyTheExpectedLines) {
  const CorpusCase& c = GetParam();
  std::string name = std::string(c.script) + ".ini";
  check::DialogTemplates templates = CorpusTemplates();
  check::CheckOptions options;
  if (c.withTemplates) {
    options.templates = &templates;
    options.templatesFile = "installer.exe";
  }
  check::Report report = check::CheckScript(ReadText(Corpus(name)), options);
  std::string expected = ReadText(Corpus(std::string(c.script) + ".expected"));
  ASSERT_FALSE(expected.empty()) << "no expected output for " << name;
  EXPECT_EQ(report.Format(name), expected);
  EXPECT_EQ(report.HasErrors(), expected.find(": error: ") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTest, ::testing::ValuesIn(kCorpus),
                         [](const ::testing::TestParamInfo<CorpusCase>& info) {
                           return std::string(info.param.script);
                         });

// The sample installer as it is in the tree, checked as a product checks it (no executable to
// compare its templates with).
TEST(SampleTest, TheSampleInstallerPassesInSilence) {
  check::Report report = check::CheckScript(ReadText(TALLOW_SAMPLE_SCRIPT), check::CheckOptions());
  EXPECT_EQ(report.Format("examples/tallow.ini"), "");
}

// What depends on the run is not judged: texts built from variables and references, sections
// named through them, templates chosen by a variable with no known values. Each of these scripts
// must pass in silence.
TEST(SilenceTest, WhatOnlyTheRunCanTellIsNotJudged) {
  const char* kScripts[] = {
      // A registry path whose root word comes from a variable, or is completed by one.
      "[main]\n%R=LOCAL_MACHINE\nregaddkey=%R%\\Software\nregaddkey2=LOCAL_%M%\\Software\n%M="
      "MACHINE\n",
      // A reference inside a reference, the doubled "<", a subkey reference.
      "[main]\n%K=CURRENT_USER\\Software\\X\ntitle=<%K%\\<%K%\\Which>>\ntitle2=a<<CURRENT_"
      "USER\\X\\V>\n"
      "title3=<CURRENT_USER\\Software\\>\n",
      // Sections named through variables and references; an empty "error" clears the error
      // section; an empty outcome runs nothing.
      "[main]\n%NEXT=a\nsub=%NEXT%\nsub2=<^C:\\x.ini{s}k>\nerror=\n?NEXT:a=\n",
      // A special folder named through a variable, a path that begins with a quote.
      "[main]\n%F=PROGRAMS\n&C:\\a.exe=(%F%)\\a.lnk\n&C:\\b.exe=\"(STARTUP)\\b.lnk\"\n",
      // A template chosen by a variable that a dialog reads back: its values are not known.
      "[main]\ndialog=ask\ndialog2=next\n[ask]\nresid=LANGUAGE_\ntext12=PAGE, "
      "x\n[next]\nresid=%PAGE%\n",
      // "<" is not expanded in values that only expand variables: registry sections, "^".
      "[main]\nregistry=r\n^C:\\a.ini{s}k=a<b\n[r]\nkey=CURRENT_USER\\X\nv=a<b\n",
      // Dialog sections hold any other entries; "run" and "button" name procedures.
      "[main]\ndialog=d\n[d]\nresid=#101\nnote=anything\nbutton101=b\nrun=b\n[b]\n%A=1\n",
      // A section that nothing names and that holds no command is data.
      "[main]\n%A=1\n[strings]\nTitle=Example\nGreeting=Hello\n",
  };
  check::DialogTemplates templates = CorpusTemplates();
  check::CheckOptions options;
  options.templates = &templates;
  for (const char* script : kScripts)
    EXPECT_EQ(check::CheckScript(script, options).Format("s.ini"), "") << script;
}

struct CheckerRun {
  int status;
  std::string output;
};

CheckerRun RunChecker(const std::string& arguments) {
  std::string command = std::string(TALLOW_CHECK) + " " + arguments + " 2>&1";
  CheckerRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, got);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class ProgramTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::string path = temp_.path() + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string Write(const std::string& name, const std::string& text) {
    return Write(name, std::vector<unsigned char>(text.begin(), text.end()));
  }
  host_test::TempDir temp_;
};

TEST_F(ProgramTest, ExitStatusTellsErrorsFromWarningsAndUsage) {
  std::string clean = Write("clean.ini", "[main]\n%A=1\n");
  std::string warned = Write("warned.ini", "[main]\ntitle=%B%\n");
  std::string faulty = Write("faulty.ini", "[main]\nsbu=x\n");
  struct {
    std::string arguments;
    int status;
    const char* output;  // a part of the output
  } cases[] = {
      {clean, 0, ""},
      {warned, 0, "warned.ini:2: warning: no entry assigns the variable \"B\""},
      {faulty, 1, "faulty.ini:2: error: no command matches the key \"sbu\""},
      {faulty + " --section other", 1, "faulty.ini:1: error: the script has no section \"other\""},
      {"", 2, "usage: tallow-check SCRIPT"},
      {clean + " --frobnicate", 2, "usage:"},
      {temp_.path() + "/missing.ini", 2, "missing.ini: cannot be read"},
  };
  for (const auto& c : cases) {
    CheckerRun run = RunChecker(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.output), std::string::npos) << c.arguments << "\n" << run.output;
    if (c.status == 0 && !*c.output) {
      EXPECT_EQ(run.output, "");
    }
  }
}

TEST_F(ProgramTest, TemplatesComeFromTheExecutableGiven) {
  std::string exe =
      Write("installer.exe", check_test::MakeImage({"LANGUAGE_", "WELCOME_E"}, {101}));
  CheckerRun run = RunChecker(Corpus("resid_template.ini") + " --exe " + exe);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("resid_template.ini:26: error: \"resid\" names the template "
                            "\"WELCOM_E\", which \"" +
                            exe + "\" does not carry"),
            std::string::npos)
      << run.output;

  // The templates' controls too: warnings only, status 0.
  std::string pages = Write("pages.exe", CorpusImage());
  CheckerRun warned = RunChecker(Corpus("progress_controls.ini") + " --exe " + pages);
  EXPECT_EQ(warned.status, 0) << warned.output;
  EXPECT_NE(warned.output.find("progress_controls.ini:31: warning: the template \"PROGRESS_E\" "
                               "has the progress bar 4001"),
            std::string::npos)
      << warned.output;

  // Not an executable, one whose resource directory points outside the file, or one with a
  // template cut short: a message and status 2, never a crash.
  std::vector<unsigned char> broken = check_test::MakeImage({"A"}, {});
  broken.resize(0x210);
  std::vector<unsigned char> cutTemplate = TemplateBytes(false, true, {{4001, 0x82, "", ""}});
  cutTemplate.resize(cutTemplate.size() - 2);
  for (const auto& bad :
       {Write("text.exe", "[main]\n"), Write("broken.exe", broken),
        Write("cut.exe", check_test::MakeImage({}, {7}, {{"#7", cutTemplate}}))}) {
    CheckerRun refused = RunChecker(Corpus("resid_template.ini") + " --exe " + bad);
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_NE(refused.output.find("tallow-check: " + bad + ": "), std::string::npos)
        << refused.output;
  }
}

TEST(PeResourcesTest, ReadsNamesAndNumbersOfDialogs) {
  std::vector<unsigned char> image = check_test::MakeImage({"LANGUAGE_", "Welcome_E"}, {101, 7});
  check::DialogTemplates templates;
  std::string problem;
  ASSERT_TRUE(check::ReadDialogTemplates(image.data(), image.size(), &templates, &problem));
  EXPECT_TRUE(templates.HasName("language_"));
  EXPECT_TRUE(templates.HasName("WELCOME_E"));
  EXPECT_FALSE(templates.HasName("WELCOME"));
  EXPECT_TRUE(templates.HasNumber(101));
  EXPECT_TRUE(templates.HasNumber(7));
  EXPECT_FALSE(templates.HasNumber(102));
}

// A template's controls, as the reader gives them: "id class" each.
std::vector<std::string> Listed(const std::vector<check::DialogControl>& controls) {
  std::vector<std::string> listed;
  for (const check::DialogControl& control : controls)
    listed.push_back(std::to_string(control.id) + " " + control.className);
  return listed;
}

// Every way a template's header and its controls' fields can be written, in both layouts: a
// class by ordinal (each predefined one, and an unknown one) or by name, a title by text or by
// ordinal, creation data of odd and even sizes (which moves the next control's alignment), a
// header with and without its font.
TEST(DialogTemplateTest, ReadsTheControlsOfBothLayouts) {
  const std::vector<TemplateControl> kControls = {
      {1, 0x80, "", "OK"},
      {4001, 0, "msctls_progress32", "", 3},
      {4002, 0x82, "", "#5"},
      {110, 0x81, "", "", 8},
      {111, 0x83, "", "list"},
      {112, 0x84, "", ""},
      {113, 0x85, "", "", 1},
      {114, 0x90, "", "odd"},
      {115, 0, "RichEdit20W", "text"},
  };
  const std::vector<std::string> kListed = {
      "1 Button",      "4001 msctls_progress32", "4002 Static", "110 Edit",        "111 ListBox",
      "112 ScrollBar", "113 ComboBox",           "114 #144",    "115 RichEdit20W",
  };
  for (bool extended : {false, true}) {
    for (bool font : {false, true}) {
      SCOPED_TRACE(std::string(extended ? "extended" : "standard") + (font ? ", font" : ""));
      std::vector<unsigned char> bytes = TemplateBytes(extended, font, kControls);
      std::vector<check::DialogControl> controls;
      std::string problem;
      ASSERT_TRUE(check::ReadDialogControls(bytes.data(), bytes.size(), &controls, &problem))
          << problem;
      EXPECT_EQ(Listed(controls), kListed);
    }
  }
  // Only the extended layout has room for identifiers above 0xFFFF.
  std::vector<unsigned char> wide = TemplateBytes(true, true, {{0x12345, 0x82, "", ""}});
  std::vector<check::DialogControl> controls;
  std::string problem;
  ASSERT_TRUE(check::ReadDialogControls(wide.data(), wide.size(), &controls, &problem));
  EXPECT_EQ(Listed(controls), std::vector<std::string>{"74565 Static"});
}

TEST(DialogTemplateTest, ClassesCompareWithoutRegardToCase) {
  EXPECT_TRUE(check::IsClass({4001, "MSCTLS_PROGRESS32"}, "msctls_progress32"));
  EXPECT_TRUE(check::IsClass({4002, "static"}, "Static"));
  EXPECT_FALSE(check::IsClass({4001, "msctls_progress"}, "msctls_progress32"));
}

// The executable's templates reach the checker through their resource directory, each under
// its name or number.
TEST(PeResourcesTest, ReadsTheControlsOfEachTemplate) {
  std::vector<unsigned char> image = CorpusImage();
  check::DialogTemplates templates;
  std::string problem;
  ASSERT_TRUE(check::ReadDialogTemplates(image.data(), image.size(), &templates, &problem))
      << problem;
  const std::vector<check::DialogControl>* progress = templates.ControlsOfName("progress_e");
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(Listed(*progress), (std::vector<std::string>{"4001 MSCTLS_Progress32", "4002 Static"}));
  const std::vector<check::DialogControl>* numbered = templates.ControlsOfNumber(102);
  ASSERT_NE(numbered, nullptr);
  EXPECT_EQ(Listed(*numbered),
            (std::vector<std::string>{"4002 Static", "4001 MSCTLS_Progress32", "10 Button"}));
  ASSERT_NE(templates.ControlsOfNumber(101), nullptr);
  EXPECT_TRUE(templates.ControlsOfNumber(101)->empty());
  EXPECT_EQ(templates.ControlsOfNumber(103), nullptr);
  EXPECT_EQ(templates.ControlsOfName("PROGRESS"), nullptr);
}

// A template cut anywhere, or of an extended layout Windows does not know, is refused with the
// reason; so is the executable that carries it, naming the template.
TEST(DialogTemplateTest, CutOrUnknownTemplatesAreRefused) {
  std::vector<unsigned char> bytes =
      TemplateBytes(true, true, {{4001, 0, "msctls_progress32", "", 2}, {4002, 0x82, "", "x"}});
  std::vector<check::DialogControl> controls;
  std::string problem;
  for (size_t size = 0; size < bytes.size(); ++size) {
    controls.clear();
    EXPECT_FALSE(check::ReadDialogControls(bytes.data(), size, &controls, &problem)) << size;
    EXPECT_EQ(problem.rfind("is cut short in its ", 0), 0u) << problem;
  }
  std::vector<unsigned char> version2 = bytes;
  version2[0] = 2;
  EXPECT_FALSE(check::ReadDialogControls(version2.data(), version2.size(), &controls, &problem));
  EXPECT_EQ(problem, "is of an extended layout of version 2, which Windows does not know");

  std::vector<unsigned char> cut = bytes;
  cut.resize(cut.size() - 3);
  std::vector<unsigned char> image =
      check_test::MakeImage({"PROGRESS_E"}, {}, {{"PROGRESS_E", cut}});
  check::DialogTemplates templates;
  EXPECT_FALSE(check::ReadDialogTemplates(image.data(), image.size(), &templates, &problem));
  EXPECT_EQ(problem, "the dialog template \"PROGRESS_E\" is cut short in its control 2 of 2");
}

// A refusal is one printable line, whatever the file holds.
void ExpectClearOutcome(bool read, const std::string& problem) {
  if (read) return;
  EXPECT_FALSE(problem.empty());
  for (char c : problem) ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << problem;
}

TEST(PeResourcesTest, CutOrDamagedImagesNeverCrashTheReader) {
  // Templates in both layouts, with and without controls.
  std::vector<unsigned char> image = CorpusImage();
  check::DialogTemplates templates;
  std::string problem;
  // Every length the image can be cut to; then every byte of its headers and resources set to
  // values that make offsets and counts large.
  for (size_t size = 0; size <= image.size(); ++size)
    ExpectClearOutcome(check::ReadDialogTemplates(image.data(), size, &templates, &problem),
                       problem);
  for (size_t at = 0; at < image.size(); ++at) {
    for (unsigned char value : {0x00, 0x7F, 0x80, 0xFF}) {
      std::vector<unsigned char> damaged = image;
      damaged[at] = value;
      ExpectClearOutcome(
          check::ReadDialogTemplates(damaged.data(), damaged.size(), &templates, &problem),
          problem);
    }
  }
  EXPECT_FALSE(check::ReadDialogTemplates(image.data(), 0x40, &templates, &problem));
  EXPECT_FALSE(problem.empty());
}

// Random bytes as a template, and as the resources of an image.
TEST(DialogTemplateTest, RandomBytesNeverCrashTheReader) {
  std::mt19937 random(20261218);
  std::vector<unsigned char> image = CorpusImage();
  const size_t resources = 0x200;
  for (int i = 0; i < 500; ++i) {
    std::vector<unsigned char> bytes(random() % 600);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(random() % 256);
    // Half of them with a header that claims the extended layout.
    if (i % 2 && bytes.size() >= 4) bytes[0] = 1, bytes[1] = 0, bytes[2] = bytes[3] = 0xFF;
    std::vector<check::DialogControl> controls;
    std::string problem;
    ExpectClearOutcome(check::ReadDialogControls(bytes.data(), bytes.size(), &controls, &problem),
                       problem);

    std::vector<unsigned char> damaged = image;
    for (int k = 0; k < 8; ++k)
      damaged[resources + random() % (damaged.size() - resources)] =
          static_cast<unsigned char>(random() % 256);
    check::DialogTemplates templates;
    ExpectClearOutcome(
        check::ReadDialogTemplates(damaged.data(), damaged.size(), &templates, &problem), problem);
  }
}

// Counts and lengths that a damaged or hostile file can make huge are bounded, so that reading
// it takes little time and memory: more sections or dialog entries than any installer has are
// refused, and a name longer than any "resid" value can give is passed over.
TEST(PeResourcesTest, HugeCountsAreRefusedAndOverlongNamesPassedOver) {
  check::DialogTemplates templates;
  std::string problem;
  std::vector<unsigned char> manySections = check_test::MakeImage({"A"}, {});
  manySections[0x40 + 6] = 97;  // the section count; the table runs on into zeros
  manySections.resize(manySections.size() + 97 * 40);
  EXPECT_FALSE(
      check::ReadDialogTemplates(manySections.data(), manySections.size(), &templates, &problem));
  EXPECT_EQ(problem, "it has more than 96 sections");

  std::vector<unsigned char> manyDialogs =
      check_test::MakeImage({}, std::vector<uint16_t>(4097, 7));
  EXPECT_FALSE(
      check::ReadDialogTemplates(manyDialogs.data(), manyDialogs.size(), &templates, &problem));
  EXPECT_EQ(problem, "it lists more dialog resources than any installer has");

  std::vector<unsigned char> manyLanguages = check_test::MakeImage({"A"}, {});
  manyLanguages[0x200 + 52 + 14] = 65;  // the count of A's languages (its directory is at 52)
  EXPECT_FALSE(
      check::ReadDialogTemplates(manyLanguages.data(), manyLanguages.size(), &templates, &problem));
  EXPECT_EQ(problem,
            "the dialog template \"A\" is listed in more languages than any installer has");

  // Dialogs whose templates take more bytes in all than any installer's: a hostile file can
  // point thousands of them at one large template.
  std::vector<unsigned char> large = TemplateBytes(false, false, {{1, 0x82, "", "", 60000}});
  std::map<std::string, std::vector<unsigned char>> largeTemplates;
  for (uint16_t n = 1; n <= 300; ++n) largeTemplates["#" + std::to_string(n)] = large;
  std::vector<uint16_t> numbers;
  for (uint16_t n = 1; n <= 300; ++n) numbers.push_back(n);
  std::vector<unsigned char> manyBytes = check_test::MakeImage({}, numbers, largeTemplates);
  EXPECT_FALSE(
      check::ReadDialogTemplates(manyBytes.data(), manyBytes.size(), &templates, &problem));
  EXPECT_EQ(problem, "its dialog templates take more than 16 MiB, far more than any installer's");

  std::vector<unsigned char> image =
      check_test::MakeImage({std::string(255, 'L'), std::string(256, 'M'), "B"}, {});
  ASSERT_TRUE(check::ReadDialogTemplates(image.data(), image.size(), &templates, &problem));
  EXPECT_EQ(templates.names, (std::vector<std::string>{std::string(255, 'L'), "B"}));
}

// The checker must survive any file it is handed: random bytes, every byte value, and long
// lines, with nothing printed but whole diagnostic lines.
TEST(RobustnessTest, BinaryInputGivesLinesOfDiagnosticsOnly) {
  std::mt19937 random(20261216);
  std::vector<std::string> inputs;
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  inputs.push_back("[main]\n" + all + "=" + all + "\n" + all);
  for (int i = 0; i < 200; ++i) {
    std::string bytes(random() % 4000, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 256);
    // Some structure, so that the deeper checks are reached too.
    if (i % 2) bytes = "[main]\nsub=s\ndialog=d\n[s]\n" + bytes + "\n[d]\nresid=%X%\n" + bytes;
    inputs.push_back(bytes);
  }
  inputs.push_back("[main]\n" + std::string(100000, '%') + "=" + std::string(100000, '<'));
  // Thousands of sections, each naming one that is missing, with keys no command matches.
  std::string many = "[main]\n";
  for (int i = 0; i < 5000; ++i)
    many += "[s" + std::to_string(i) + "]\nsub=missing" + std::to_string(i) + "\nxq=%V" +
            std::to_string(i) + "%\n";
  inputs.push_back(many);
  check::DialogTemplates templates = CorpusTemplates();
  check::CheckOptions options;
  options.templates = &templates;
  for (const std::string& input : inputs) {
    std::string output = check::CheckScript(input, options).Format("x.ini");
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      ASSERT_EQ(line.rfind("x.ini:", 0), 0u) << line;
      ASSERT_LT(line.size(), 2000u) << line;
    }
  }
}

// A section's name in a finding is shown as texts are: control bytes escaped (a script from a
// stranger cannot send the terminal its escape sequences) and a long name cut.
TEST(RobustnessTest, SectionNamesInFindingsAreEscapedAndCut) {
  const std::string longName(5000, 'n');
  const std::string scripts[] = {
      // A repeated section.
      "[main]\n[\x1B[2Jx]\na=1\n[\x1B[2Jx]\nb=2\n",
      "[main]\n[" + longName + "]\na=1\n[" + longName + "]\nb=2\n",
      // A key list ended by an entry without a key.
      "[main]\nsub=\x07s\n[\x07s]\n=x\ny=1\n",
      // Data sections without their required entries.
      "[main]\nregistry=\x1Br\n[\x1Br]\nroot=x\n",
      "[main]\ndialog=\x1B" + longName + "\n[\x1B" + longName + "]\nok1=x\n",
  };
  for (const std::string& script : scripts) {
    std::string output = check::CheckScript(script, check::CheckOptions()).Format("x.ini");
    EXPECT_NE(output.find("x.ini:"), std::string::npos) << output;
    for (char c : output) {
      ASSERT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n')
          << "a control byte " << static_cast<int>(c) << " in: " << output.substr(0, 200);
    }
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 400u) << line;
  }
}

// The checker's idea of where a section's key list ends agrees with the section runner's, at
// and around the buffer's edge.
class KeyListTest : public ScriptTest {};

int CountEntry(const char*, const char*, int& count) {
  ++count;
  return 0;
}

TEST_F(KeyListTest, TheCheckerStopsWhereTheRunnerStops) {
  for (const char* value : {"v", ""}) {
    for (int last = 1; last <= 12; ++last) {
      // 51 keys of 39 characters take 2040 bytes; the last key's length moves the list's end
      // across the 2048-byte buffer's last bytes.
      std::string text = "[s]\n";
      for (int i = 0; i < 51; ++i)
        text += "key_" + std::string(31, 'x') + std::to_string(1000 + i) + "=v\n";
      text += std::string(last, 'z') + "=" + value + "\nafter=v\n";
      WriteScript(text);
      int ran = 0;
      ForEachEntry(ScriptPath.c_str(), "s", ran, CountEntry);
      check::ScriptFile script(text);
      EXPECT_EQ(check::EntriesWalked(*script.Find("s")), static_cast<size_t>(ran))
          << "last " << last << " value '" << value << "'";
    }
  }
}

class WrittenJournalTest : public ScriptTest {};

// Whatever kind of record a run writes, the checker reads it as the undo does: a journal that
// tallow wrote, cut or not, holds nothing it reports as an error.
TEST_F(WrittenJournalTest, AJournalARunWroteHasNoErrorsWhereverItsRecordsAreCut) {
  WriteFile("src/a.txt", "alpha");
  WriteFile("src/b.txt", "bravo");
  WriteFile("old/b.txt", "the earlier b");
  WriteFile("WINDOWS/example.ini", "[s]\r\nk=old\r\n");
  WriteScript(
      "[main]\n"
      "journal=C:\\app\\uninstall.ini\n"
      ":C:\\src\\*.*=C:\\app\\bin|1\n"
      ":C:\\src\\b.txt=C:\\old\n"
      "regaddkey=CURRENT_USER\\Software\\Example\\Settings\n"
      "#CURRENT_USER\\Software\\Example\\Settings\\Path=C:\\app|bin\n"
      "#CURRENT_USER\\Software\\Example\\Settings\\Count=#3\n"
      "^C:\\WINDOWS\\example.ini{s}k=new\n"
      "^C:\\WINDOWS\\example.ini{t}added=1\n"
      "start=C:\\app\\bin\\a.txt\n");
  ASSERT_EQ(Run("main"), 0);
  journal::EndRun(0);
  std::string journal = FileText("app/uninstall.ini");
  ASSERT_EQ(journal.rfind(journal::kSignature, 0), 0u);

  check::Report whole = check::CheckScript(journal, check::CheckOptions());
  EXPECT_EQ(whole.Format("uninstall.ini"), "");
  // A run killed while appending leaves a journal whose last record may be cut: at most a
  // warning.
  for (size_t cut = journal.find('\n', journal.find("[changes]")); cut < journal.size(); ++cut) {
    check::Report report = check::CheckScript(journal.substr(0, cut), check::CheckOptions());
    EXPECT_FALSE(report.HasErrors()) << report.Format("uninstall.ini");
  }
}

TEST(NearestTest, DistancesIgnoreCaseAndStopAtTheLimit) {
  struct Case {
    const char* a;
    const char* b;
    size_t limit;
    size_t expected;
  } cases[] = {
      {"install", "INSTALL", SIZE_MAX, 0},
      {"instal_files", "install_files", SIZE_MAX, 1},
      {"", "abc", SIZE_MAX, 3},
      {"kitten", "sitting", SIZE_MAX, 3},
      {"kitten", "sitting", 3, 3},
      {"kitten", "sitting", 2, 2},
      {"a", "abcdefgh", 4, 4},
      {"abcdef", "uvwxyz", 4, 4},
      {"abcdef", "abcdeg", 4, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check::EditDistance(c.a, c.b, c.limit), c.expected) << c.a << " / " << c.b;
  }
  // The first nearest candidate wins; none is offered when all are too far.
  EXPECT_EQ(check::NearestName("instal_files", {"main", "install_file", "install_files"}),
            "install_files");
  EXPECT_EQ(check::NearestName("instal_files", {"main", "instal_filex", "instal_filey"}),
            "instal_filex");
  EXPECT_EQ(check::NearestName("main", {"options", "finish"}), "");
}

}  // namespace

// Templates known by name or number alone (no controls read) are still carried, with no
// controls; the look-up never reads past the lists it was given.
TEST(PeResourcesTest, TemplatesKnownWithoutTheirControlsAreCarriedWithNone) {
  check::DialogTemplates templates;
  templates.names = {"LANGUAGE_", "WELCOME_E"};
  templates.numbers = {101};
  for (const std::vector<check::DialogControl>* controls :
       {templates.ControlsOfName("welcome_e"), templates.ControlsOfNumber(101)}) {
    ASSERT_NE(controls, nullptr);
    EXPECT_TRUE(controls->empty());
  }
  EXPECT_EQ(templates.ControlsOfName("MISSING"), nullptr);
  EXPECT_EQ(templates.ControlsOfNumber(7), nullptr);
}
