#include "pack/tool/pack_command.h"

#include "pack/tool/medium.h"
#include "pack/tool/setup_writer.h"
#include "pack/tool/tool_files.h"

namespace packtool {
namespace {

bool Exists(const std::string& path) {
  FILE* file = OpenFile(path, "rb");
  if (file) fclose(file);
  return file != nullptr;
}

}  // namespace

std::string FindStub(const Options& options, std::string* problem) {
  if (!options.stub.empty()) return options.stub;
  std::string folder = ProgramFolder();
  std::string beside = folder + "/tallow-stub.exe";
  std::string build_tree = folder + "/../win32/tallow-stub.exe";
  if (!folder.empty() && Exists(beside)) return beside;
  if (!folder.empty() && Exists(build_tree)) return build_tree;
  *problem = "no stub: give --stub FILE, or put tallow-stub.exe beside tallow-pack (looked for " +
             beside + " and " + build_tree + ")";
  return "";
}

bool Pack(const Options& options, std::string* problem) {
  std::string stub = FindStub(options, problem);
  if (stub.empty()) return false;
  SetupContents contents;
  if (!ReadWholeFile(stub, &contents.stub_image, problem)) return false;

  Medium medium;
  if (!ReadMedium(options.medium, &medium, problem)) return false;
  const MediumFile* installer = FindMediumFile(medium, options.installer);
  if (!installer) {
    *problem = "no installer " + options.installer + " in the medium " + options.medium;
    return false;
  }
  contents.installer = installer->name;
  contents.arguments = options.arguments;
  contents.compression = options.compression;
  return WriteSetup(medium, contents, options.output, problem);
}

}  // namespace packtool
