// Signing setup.exe with osslsigncode and a throw-away certificate authority: the signature
// verifies, setup.exe still checks itself, and one changed byte fails both checks.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "pack/payload_format.h"
#include "pack_test_support.h"

namespace {

using packtest::ReadFile;
using packtest::RunPack;
using packtest::RunProgram;
using packtest::ToolRun;

// The shell's own `command -v` exits with 0 when it finds the program. The name is pasted into the
// command unquoted, so it has to be a plain word.
bool Installed(const char* program) {
  return RunProgram({"sh", "-c", std::string("command -v ") + program}).status == 0;
}

// The certificate authority is made once and shared by all the tests, which only read from it. The
// medium and the scratch folder are new for each test, so damaged files and outputs do not carry
// over.
class PackSigning : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Leaving here keeps `ca_` null, which is how SetUp learns that the tools are missing.
    if (!Installed("osslsigncode") || !Installed("openssl")) return;
    ca_ = new packtest::ScratchFolder;
    ToolRun made = RunProgram({"bash", TALLOW_MAKE_TEST_CA, ca_->path()});
    ASSERT_EQ(made.status, 0) << made.err;
  }
  static void TearDownTestSuite() {
    // Deleting the object is what removes the folder with the keys; with a null pointer it does
    // nothing.
    delete ca_;
    ca_ = nullptr;
  }
  void SetUp() override {
    // This has to come first: a skip in SetUp keeps the test's body from running, and the bodies
    // call Ca, which dereferences `ca_`.
    if (!ca_) GTEST_SKIP() << "osslsigncode or openssl is not installed";
    stub_ = packtest::FixtureProgram("stub-i686.exe");
    if (stub_.empty()) GTEST_SKIP() << "no mingw-w64 tools to build the stub stand-in";
    packtest::MakeMedium(scratch_ / "medium", "MZ");
  }
  static std::string Ca(const std::string& name) { return *ca_ / name; }
  // Packs the test's medium with --sign and the given signing options; the medium stays the last
  // argument. The caller judges the result, since some tests expect a failure.
  ToolRun Pack(std::vector<std::string> signing, const std::string& output) {
    std::vector<std::string> arguments = {"--stub", stub_, "-o", output, "--sign"};
    arguments.insert(arguments.end(), signing.begin(), signing.end());
    arguments.push_back(scratch_ / "medium");
    return RunPack(arguments);
  }
  static ToolRun Verify(const std::string& setup) {
    // The throw-away authority is named as the root, as the system's list of roots does not know
    // it.
    return RunProgram({"osslsigncode", "verify", "-CAfile", Ca("ca.pem"), "-in", setup});
  }

  static packtest::ScratchFolder* ca_;
  packtest::ScratchFolder scratch_;
  std::string stub_;
};

packtest::ScratchFolder* PackSigning::ca_ = nullptr;

TEST_F(PackSigning, APemOrPkcs12SignatureVerifiesAndSetupExeStillChecksItself) {
  // Only the first 32 characters of the file go into the variable, so nothing after them, such as
  // a line end, becomes part of the password.
  setenv("PACK_TEST_PASSWORD", ReadFile(Ca("password")).substr(0, 32).c_str(), 1);
  struct Case {
    const char* what;
    std::vector<std::string> signing;
  } cases[] = {
      {"PEM, password in a file",
       {"--cert", Ca("signer.pem"), "--key", Ca("signer.key"), "--password-file", Ca("password")}},
      {"PKCS#12, password in the environment",
       {"--pkcs12", Ca("signer.p12"), "--password-env", "PACK_TEST_PASSWORD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases write to the same path, so the second run also has to replace a signed setup.exe
    // that is already there.
    std::string setup = scratch_ / "setup.exe";
    ToolRun packed = Pack(c.signing, setup);
    ASSERT_EQ(packed.status, 0) << packed.err;
    ToolRun verified = Verify(setup);
    EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
    ToolRun list = RunPack({"--list", setup});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("bytes of certificates"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("the file is whole"), std::string::npos) << list.out;
  }
  unsetenv("PACK_TEST_PASSWORD");
}

TEST_F(PackSigning, OneChangedByteFailsTheSignatureAndTheDigest) {
  std::string setup = scratch_ / "setup.exe";
  ToolRun packed = Pack({"--pkcs12", Ca("signer.p12"), "--password-file", Ca("password")}, setup);
  ASSERT_EQ(packed.status, 0) << packed.err;
  std::string whole = ReadFile(setup);
  ToolRun list = RunPack({"--list", setup});
  ASSERT_EQ(list.status, 0) << list.err;
  size_t stub_size = ReadFile(stub_).size();
  // In a signed file the certificates come after the trailer, so its place cannot be counted back
  // from the end as in an unsigned one. The search for its magic starts behind the stub, so that
  // the same text inside the stub's code could not be taken for it.
  size_t trailer_at = whole.find("TLWPACK1", stub_size);
  ASSERT_NE(trailer_at, std::string::npos);
  ASSERT_LT(trailer_at + pack::kTrailerSize, whole.size()) << "the certificates follow";
  struct Change {
    const char* part;
    size_t at;
  } changes[] = {
      {"the stub", stub_size / 2},
      {"the payload", stub_size + (trailer_at - stub_size) / 2},
      {"the trailer's cabinet size", trailer_at + pack::kTrailerCabinetSizeAt},
      {"the trailer's digest", trailer_at + pack::kTrailerDigestAt + 5},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.part);
    std::string damaged = whole;
    // One flipped bit is the smallest change possible. Every round starts from a fresh copy of
    // `whole`, so the changes do not add up.
    damaged[change.at] = char(damaged[change.at] ^ 0x01);
    std::string path = scratch_ / "damaged.exe";
    packtest::WriteFile(path, damaged);
    // Two independent checks have to notice the change: osslsigncode's of the signature and the
    // packer's of its own digest.
    EXPECT_NE(Verify(path).status, 0);
    EXPECT_EQ(RunPack({"--list", path}).status, 2);
  }
}

TEST_F(PackSigning, AKeyThatCannotBeReadFailsAndLeavesNothing) {
  packtest::WriteFile(scratch_ / "wrong-password", "not the password\n");
  struct Case {
    const char* what;
    std::vector<std::string> signing;
    const char* message;
  } cases[] = {
      {"a wrong password",
       {"--cert", Ca("signer.pem"), "--key", Ca("signer.key"), "--password-file",
        scratch_ / "wrong-password"},
       "osslsigncode could not sign setup.exe"},
      {"a wrong PKCS#12 password",
       {"--pkcs12", Ca("signer.p12"), "--password-file", scratch_ / "wrong-password"},
       "osslsigncode could not sign setup.exe"},
      {"no password for an encrypted key",
       {"--cert", Ca("signer.pem"), "--key", Ca("signer.key")},
       "osslsigncode could not sign setup.exe"},
      {"an unset password variable",
       {"--pkcs12", Ca("signer.p12"), "--password-env", "PACK_TEST_NO_SUCH_VARIABLE"},
       "PACK_TEST_NO_SUCH_VARIABLE is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The output gets a folder apart from `scratch_`, which already holds the medium and the
    // password file, so anything found in it was left by the packer.
    packtest::ScratchFolder out;
    ToolRun packed = Pack(c.signing, out / "setup.exe");
    EXPECT_EQ(packed.status, 2);
    EXPECT_NE(packed.err.find(c.message), std::string::npos) << packed.err;
    EXPECT_EQ(packtest::NamesIn(out.path()), std::vector<std::string>{});
  }
}

// An osslsigncode stand-in first on the PATH records what it was given: the password comes
// through the file it is told to read, never in its arguments.
TEST_F(PackSigning, ThePasswordReachesOsslsigncodeThroughAFileNeverItsArguments) {
  packtest::WriteFile(scratch_ / "bin/osslsigncode",
                      "#!/bin/sh\n"
                      "echo \"$@\" > \"$PACK_TEST_RECORD/arguments\"\n"
                      "while [ \"$1\" != -readpass ]; do shift; done\n"
                      "cat \"$2\" > \"$PACK_TEST_RECORD/password\"\n"
                      "exit 1\n");
  // WriteFile creates the script without execute permission, and the search along the PATH would
  // not run it.
  chmod((scratch_ / "bin/osslsigncode").c_str(), 0755);
  // The value is copied before setenv changes the variable, since the pointer from getenv may not
  // stay valid. The copy is also what the PATH is restored from.
  std::string path = getenv("PATH");
  setenv("PATH", (scratch_ / "bin:" + path).c_str(), 1);
  setenv("PACK_TEST_RECORD", scratch_.path().c_str(), 1);
  // The Windows line end must be dropped and the space inside kept: the expected password is
  // "s3cret words".
  packtest::WriteFile(scratch_ / "password-file", "s3cret words\r\n");
  setenv("PACK_TEST_PASSWORD", "env s3cret", 1);
  struct Case {
    std::vector<std::string> password;
    const char* expected;
  } cases[] = {
      {{"--password-file", scratch_ / "password-file"}, "s3cret words"},
      {{"--password-env", "PACK_TEST_PASSWORD"}, "env s3cret"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> signing = {"--pkcs12", Ca("signer.p12"), "--timestamp",
                                        "http://timestamp.invalid/"};
    signing.insert(signing.end(), c.password.begin(), c.password.end());
    ToolRun packed = Pack(signing, scratch_ / "setup.exe");
    EXPECT_EQ(packed.status, 2);
    std::string arguments = ReadFile(scratch_ / "arguments");
    // Both passwords contain "s3cret", so one search serves both cases.
    EXPECT_EQ(arguments.find("s3cret"), std::string::npos) << arguments;
    // The script's echo joins the arguments with single spaces, so an option and its value appear
    // side by side.
    EXPECT_NE(arguments.find("-ts http://timestamp.invalid/"), std::string::npos) << arguments;
    EXPECT_EQ(ReadFile(scratch_ / "password"), c.expected);
  }
  setenv("PATH", path.c_str(), 1);
  unsetenv("PACK_TEST_PASSWORD");
  unsetenv("PACK_TEST_RECORD");
}

}  // namespace
