// The installer's file keeps the protections Windows gives a program that asks for them: a load
// address chosen at random (DYNAMIC_BASE with its relocations) and data that never runs as code
// (NX_COMPAT). Its start-up and link are our own, so nothing else makes sure of them.
#include <windows.h>

#include "tests/e2e/installer_run.h"
#include "tests/e2e/pe_imports.h"

namespace e2e {
namespace {

// Windows 95 loads no image whose sections are aligned in the file to less than this.
constexpr uint32_t kMinimumFileAlignment = 512;

TEST(ImageHardening, InstallersAskForRandomAddressAndNoExecutableData) {
  for (const char* program :
       {"tallow.exe", "tallow_strings.exe", "tallow_dialogs.exe", "tallow-sample.exe"}) {
    ImageLoadFacts facts;
    ASSERT_TRUE(ReadImageLoadFacts(ReadFileBytes(BuiltProgram(program)), &facts)) << program;
    EXPECT_TRUE(facts.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE) << program;
    EXPECT_TRUE(facts.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT) << program;
    EXPECT_GT(facts.relocationsSize, 0u) << program;
    EXPECT_TRUE(facts.relocationSection) << program;
    EXPECT_GE(facts.fileAlignment, kMinimumFileAlignment) << program;
  }
}

}  // namespace
}  // namespace e2e
