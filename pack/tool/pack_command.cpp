/*
 * Runs a whole packing job: it finds and loads the stub, reads the medium, gives the stub the
 * installer's look, writes the setup and signs it on request. The steps pass their results on
 * through SetupContents and Medium, and the first failure ends the job with its reason in
 * `problem`. The output is built in a TemporaryFile, and Commit is called as the last step, after
 * everything else has succeeded.
 */
#include "pack/tool/pack_command.h"

#include "pack/tool/installer_look.h"
#include "pack/tool/medium.h"
#include "pack/tool/setup_signing.h"
#include "pack/tool/setup_writer.h"
#include "pack/tool/signer.h"
#include "pack/tool/tool_files.h"

namespace packtool {
namespace {

bool Exists(const std::string& path) {
  FILE* file = OpenFile(path, "rb");
  if (file) fclose(file);
  return file != nullptr;
}

// Whether `inner` is `outer` or lies under it (both full paths). Letter case is compared as it
// is: a case-insensitive file system may let a differently written path through, which costs
// only a larger setup.exe.
bool IsWithin(const std::string& inner, const std::string& outer) {
  // The prefix has to end at a separator: /a/medium begins with /a/med but does not lie under it.
  // An outer path that itself ends in a separator, such as the root, needs no further one. The
  // caller makes sure that outer is not empty.
  if (inner.compare(0, outer.size(), outer) != 0) return false;
  return inner.size() == outer.size() || inner[outer.size()] == '/' ||
         inner[outer.size()] == '\\' || outer.back() == '/' || outer.back() == '\\';
}

}  // namespace

std::string FindStub(const Options& options, std::string* problem) {
  // A path given by the user is returned without a look at the disk; if it is wrong, reading the
  // stub reports it.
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

bool Pack(const Options& options, std::string* warning, std::string* problem) {
  if (options.sign && !kSigningSupported) {
    *problem =
        "--sign is not supported by this build of tallow-pack: pack here and sign with signtool, "
        "or pack and sign with the Linux build";
    return false;
  }
  std::string stub = FindStub(options, problem);
  if (stub.empty()) return false;
  SetupContents contents;
  if (!ReadWholeFile(stub, &contents.stub_image, problem)) return false;

  // A setup.exe written into the medium would be packed into the next one.
  std::string medium_path = FullFolderPath(options.medium);
  std::string output_folder = FullFolderPath(FolderOf(options.output));
  // The check is left out when either full path is unknown. It comes before anything is created,
  // so a refused job has written nothing.
  if (!medium_path.empty() && !output_folder.empty() && IsWithin(output_folder, medium_path)) {
    *problem = "the output " + options.output + " lies inside the medium " + options.medium +
               "; write it elsewhere";
    return false;
  }
  Medium medium;
  if (!ReadMedium(options.medium, &medium, problem)) return false;
  // This points into medium.files, so the medium must stay unchanged for as long as the installer
  // is used.
  const MediumFile* installer = FindMediumFile(medium, options.installer);
  if (!installer) {
    *problem = "no installer " + options.installer + " in the medium " + options.medium;
    return false;
  }
  // The look has to be in place before WriteSetup, which takes the finished stub image from the
  // contents.
  if (!CopyInstallerLook(*installer, &contents.stub_image, warning, problem)) return false;
  // The name as the medium spells it is used, not as the user typed it, so it agrees with the
  // cabinet in case and separators.
  contents.installer = installer->name;
  contents.arguments = options.arguments;
  contents.compression = options.compression;
  TemporaryFile setup;
  if (!setup.Create(options.output, problem) || !WriteSetup(medium, contents, &setup, problem)) {
    return false;
  }
  if (!options.sign) return setup.Commit(problem);
  // Signing goes from one temporary file to another, and the signed one alone is committed. If
  // signing fails, the unsigned setup is not committed in its place.
  TemporaryFile signed_setup;
  return SignSetup(options, setup, &signed_setup, problem) && signed_setup.Commit(problem);
}

}  // namespace packtool
