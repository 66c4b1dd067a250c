// Input tallow-pack refuses: each case fails with exit status 2 and its reason on stderr, and
// leaves nothing in the output's folder (no setup.exe, no temporary file).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "pack/tool/cabinet_limits.h"
#include "pack_test_support.h"

namespace {

using packtest::WriteFile;

// One way to spoil a good medium or its command line. The argument list that `change` gets is
// {"--stub", stub, "-o", output, medium}, so a case reaches the stub as element 1 and the output
// as element 3.
struct Case {
  const char* what;
  // Changes the good medium at `medium` (and may change the arguments).
  std::function<void(const std::string& medium, std::vector<std::string>* arguments)> change;
  // Null means that the case cannot fail for the user running the tests, and the loop passes it
  // over.
  const char* message;  // a part of what stderr must say
};

void Remove(const std::string& path) {
  std::filesystem::remove(path);
}

TEST(PackBadInput, EachFailsWithItsReasonAndLeavesNoOutput) {
  std::string stub = packtest::FixtureProgram("stub-i686.exe");
  if (stub.empty()) GTEST_SKIP() << "no mingw-w64 tools to build the stub stand-in";
  const Case cases[] = {
      {"no installer", [](auto& m, auto*) { Remove(m + "/tallow.exe"); },
       "no installer tallow.exe in the medium"},
      {"another installer that is not there",
       [](auto&, auto* a) {
         // New options go in at the front, which keeps the medium as the last argument. A case
         // that does this can no longer count on the stub and the output being elements 1 and 3.
         a->insert(a->begin(), {"--installer", "setup2.exe"});
       },
       "no installer setup2.exe"},
      {"a link to nothing",
       [](auto& m, auto*) { symlink("nowhere", (m + "/files/gone.txt").c_str()); },
       "files/gone.txt: not a file or a folder"},
      {"a pipe", [](auto& m, auto*) { mkfifo((m + "/files/pipe").c_str(), 0600); },
       "files/pipe: not a file or a folder"},
      {"an unreadable folder",
       [](auto& m, auto*) {
         std::filesystem::create_directory(m + "/locked");
         // Mode 0 also keeps the test itself out of the folder; ScratchFolder's destructor gives
         // the owner's permissions back before it removes the tree.
         chmod((m + "/locked").c_str(), 0);
       },
       geteuid() == 0 ? nullptr : "cannot read the folder"},
      {"an unreadable file", [](auto& m, auto*) { chmod((m + "/tallow.ini").c_str(), 0); },
       geteuid() == 0 ? nullptr : "cannot read"},
      // Its read fails for everyone: the packer's own memory at address 0.
      {"a file whose read fails",
       [](auto& m, auto*) { symlink("/proc/self/mem", (m + "/files/broken.bin").c_str()); },
       "cannot read"},
      {"a backslash in a name", [](auto& m, auto*) { WriteFile(m + "/files/a\\b.txt", "x"); },
       "the character \\ cannot be in a Windows name"},
      {"a colon in a name", [](auto& m, auto*) { WriteFile(m + "/c:d.txt", "x"); },
       "the character : cannot be in a Windows name"},
      {"a device name", [](auto& m, auto*) { WriteFile(m + "/files/Aux.txt", "x"); },
       "the name of a Windows device"},
      {"a dot at the end", [](auto& m, auto*) { WriteFile(m + "/files/readme.", "x"); },
       "Windows drops a dot or space"},
      {"a name that is not UTF-8", [](auto& m, auto*) { WriteFile(m + "/b\xe9la.txt", "x"); },
       "not UTF-8"},
      {"two names Windows takes for one",
       [](auto& m, auto*) { WriteFile(m + "/files/NUMBERS.txt", "x"); }, "Windows takes it for"},
      {"a name longer than a cabinet holds",
       [](auto& m, auto*) { WriteFile(m + "/files/" + std::string(250, 'n'), "x"); },
       "longer than 255 bytes"},
      {"more than a cabinet holds",
       [](auto& m, auto*) {
         WriteFile(m + "/huge.bin", "");
         // Resizing sets the length without writing the bytes, so on a file system with sparse
         // files this 2 GB file takes next to no room. It is as long as the whole limit by itself,
         // and the medium's other files come on top.
         std::filesystem::resize_file(m + "/huge.bin", packtool::kMaxCabinetBytes);
       },
       "a cabinet holds at most 2147450880"},
      {"no medium folder", [](auto& m, auto*) { std::filesystem::remove_all(m); },
       "cannot read the folder"},
      {"a stub that is not a program",
       [](auto& m, auto* a) {
         // The file lies beside the medium, not in it, so the stub is the only thing wrong here.
         WriteFile(m + "/../bad-stub.exe", "not a program");
         (*a)[1] = m + "/../bad-stub.exe";
       },
       "the stub is not a Windows program"},
      {"no stub", [](auto& m, auto* a) { (*a)[1] = m + "/../missing-stub.exe"; },
       "missing-stub.exe"},
      {"an output inside the medium",
       [](auto& m, auto* a) { (*a)[3] = m + "/files/../files/setup.exe"; },
       "lies inside the medium"},
      {"a compression the cabinet library has not",
       [](auto&, auto* a) {
         a->insert(a->begin(), {"--compression", "lzx"});
       },
       "--compression is mszip or none, not lzx"},
      {"a signing option without --sign",
       [](auto&, auto* a) {
         a->insert(a->begin(), {"--pkcs12", "signer.p12"});
       },
       "need --sign"},
  };
  for (const Case& c : cases) {
    if (!c.message) continue;  // a permission test, which the superuser passes anyway
    SCOPED_TRACE(c.what);
    // Each case gets its own folder and medium, because the changes are destructive: one of them
    // deletes the whole medium.
    packtest::ScratchFolder scratch;
    std::string medium = scratch / "medium";
    packtest::MakeMedium(medium, "MZ");
    // The folder has to exist before the run, since NamesIn throws for a folder that is not there.
    // Being empty at first, it shows whatever the packer leaves behind.
    std::filesystem::create_directory(scratch / "out");
    std::vector<std::string> arguments = {"--stub", stub, "-o", scratch / "out/setup.exe", medium};
    c.change(medium, &arguments);
    packtest::ToolRun run = packtest::RunPack(arguments);
    EXPECT_EQ(run.status, 2);
    // The exit status is the same for every case, so the message is what proves that the packer
    // refused the medium for the intended reason and not for some other one.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(packtest::NamesIn(scratch / "out"), std::vector<std::string>{});
  }
}

// The output exists before the run here, and the dangling link makes the packing fail. A packer
// that opened or removed its output before it had read the medium would lose the earlier file.
TEST(PackBadInput, AFailureLeavesAnEarlierSetupExeAsItWas) {
  std::string stub = packtest::FixtureProgram("stub-i686.exe");
  if (stub.empty()) GTEST_SKIP() << "no mingw-w64 tools to build the stub stand-in";
  packtest::ScratchFolder scratch;
  packtest::MakeMedium(scratch / "medium", "MZ");
  WriteFile(scratch / "out/setup.exe", "the earlier one");
  symlink("nowhere", (scratch / "medium/files/gone.txt").c_str());
  packtest::ToolRun run =
      packtest::RunPack({"--stub", stub, "-o", scratch / "out/setup.exe", scratch / "medium"});
  EXPECT_EQ(run.status, 2);
  // The exact list of names also rules out a temporary file next to setup.exe; the comparison of
  // the bytes below rules out a replaced or shortened one.
  EXPECT_EQ(packtest::NamesIn(scratch / "out"), std::vector<std::string>{"setup.exe"});
  EXPECT_EQ(packtest::ReadFile(scratch / "out/setup.exe"), "the earlier one");
}

}  // namespace
