// A journal that cannot take another record: the registry, profile, font and shared-file change
// it would have described is not made, and the command fails.
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "journal/registry_records.h"
#include "journal_fixture.h"

namespace {

// Files cannot grow past their present size while it lives: the journal's next record fails to
// be written, and everything smaller (the profile files here) is still written as usual.
class JournalFull {
 public:
  explicit JournalFull(size_t journalSize) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved_;
    limit.rlim_cur = journalSize;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~JournalFull() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }

 private:
  struct rlimit saved_;
  void (*previous_)(int);
};

TEST_F(JournalTest, AChangeTheJournalCannotHoldIsNotMadeAndItsCommandFails) {
  const std::string appIni = "[s]\r\nold=1\r\n";
  WriteFile("app.ini", appIni);
  WriteFile("fonts/f.ttf", std::string("\x00\x01\x00\x00\x00\x01", 6) + std::string(22, '\0'));
  reg::OwnedKey vendor;
  ASSERT_EQ(CreateRegKey("LOCAL_MACHINE\\Software\\Vendor", vendor.Out()), 0);
  reg::OwnedKey fontList;
  ASSERT_EQ(
      CreateRegKey(("LOCAL_MACHINE\\" + std::string(FontsKey.c_str())).c_str(), fontList.Out()), 0);
  reg::OwnedKey sharedCounts;
  ASSERT_EQ(CreateRegKey("LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
                         sharedCounts.Out()),
            0);
  std::vector<std::string> registry = Registry();
  const char* cases[] = {
      "regaddkey=LOCAL_MACHINE\\Software\\Fresh",
      "#LOCAL_MACHINE\\Software\\Vendor\\v=1",
      "registry=r\n[r]\nkey=LOCAL_MACHINE\\Software\\Vendor\nv=1",
      "registry=r\n[r]\nkey=LOCAL_MACHINE\\Software\\Fresh\nv=1",
      "^C:\\app.ini{s}k=v",
      "^{s}k=v",
      "ini=i\n[i]\ninifile=C:\\app.ini\nsection=s\nk=v",
      "$Font=C:\\fonts\\f.ttf",
  };
  for (const char* entries : cases) {
    SCOPED_TRACE(entries);
    BeginInstall();
    {
      JournalFull full(FileText(kJournalFile).size());
      EXPECT_EQ(RunEntries(entries), 1);
    }
    EndInstall(1);
    EXPECT_EQ(Registry(), registry);
    EXPECT_EQ(FileText("app.ini"), appIni);
    EXPECT_EQ(FileText("WINDOWS/WIN.INI"), "<missing>");
    EXPECT_TRUE(host::LoadedFonts().empty());
  }
  BeginInstall();
  {
    JournalFull full(FileText(kJournalFile).size());
    EXPECT_EQ(journal::CommandShared("C:\\app.ini"), 1);
  }
  EndInstall(1);
  EXPECT_EQ(Registry(), registry);
}

}  // namespace
