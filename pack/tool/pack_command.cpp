#include "pack/tool/pack_command.h"

#include <stdlib.h>

#include "pack/tool/installer_look.h"
#include "pack/tool/medium.h"
#include "pack/tool/pe_resources.h"
#include "pack/tool/setup_reader.h"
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

// Installers are small; a larger file named as the installer is not read for its icon.
constexpr uint64_t kMostInstallerRead = 64u << 20;

// Gives the stub the installer's icon and version information when it carries them. A damaged
// installer only costs the look (with a warning); a stub whose resources cannot be read fails.
bool TakeLook(const MediumFile& installer, std::string* stub_image, std::string* warning,
              std::string* problem) {
  std::string image;
  std::string reason;
  if (installer.size > kMostInstallerRead || !ReadWholeFile(installer.source, &image, &reason) ||
      image.compare(0, 2, "MZ") != 0) {
    return true;
  }
  std::vector<Resource> from_installer;
  if (!ReadResources(image, &from_installer, &reason)) {
    *warning = "the installer's icon and version information are not copied: " + reason;
    return true;
  }
  std::vector<Resource> resources;
  if (!ReadResources(*stub_image, &resources, &reason)) {
    *problem = "cannot read the stub's resources: " + reason;
    return false;
  }
  if (!TakeInstallerLook(from_installer, &resources)) return true;
  if (!ReplaceResources(stub_image, resources, &reason)) {
    *problem = "cannot give the stub the installer's icon and version information: " + reason;
    return false;
  }
  return true;
}

// The key's password: the first line of the file, or the environment variable's value.
bool ReadPassword(const Options& options, SignRequest* request, std::string* problem) {
  if (!options.password_file.empty()) {
    if (!ReadWholeFile(options.password_file, &request->password, problem)) return false;
    request->password = request->password.substr(0, request->password.find_first_of("\r\n"));
    request->has_password = true;
  } else if (!options.password_env.empty()) {
    const char* value = getenv(options.password_env.c_str());
    if (!value) {
      *problem = "the environment variable " + options.password_env + " is not set";
      return false;
    }
    request->password = value;
    request->has_password = true;
  }
  return true;
}

// Signs `setup` into `signed_setup`, then makes sure the stub still finds its trailer (right
// before the certificate table) and that the digest still holds.
bool SignSetup(const Options& options, const TemporaryFile& setup, TemporaryFile* signed_setup,
               std::string* problem) {
  SignRequest request;
  request.cert = options.cert;
  request.key = options.key;
  request.pkcs12 = options.pkcs12;
  request.timestamp = options.timestamp;
  if (!ReadPassword(options, &request, problem)) return false;
  request.input = setup.path();
  if (!signed_setup->Create(options.output, problem)) return false;
  signed_setup->RemoveNow();
  request.output = signed_setup->path();
  if (!Sign(request, problem)) return false;
  SetupInfo info;
  if (!ReadSetup(signed_setup->path(), &info, problem)) {
    *problem = "after signing: " + *problem;
    return false;
  }
  if (!info.whole || info.signed_fields.certificates_at != info.trailer_at + pack::kTrailerSize) {
    *problem = "after signing, setup.exe no longer checks itself: the signer moved or changed it";
    return false;
  }
  return true;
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

bool Pack(const Options& options, std::string* warning, std::string* problem) {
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
  if (!TakeLook(*installer, &contents.stub_image, warning, problem)) return false;
  contents.installer = installer->name;
  contents.arguments = options.arguments;
  contents.compression = options.compression;
  TemporaryFile setup;
  if (!setup.Create(options.output, problem) || !WriteSetup(medium, contents, &setup, problem)) {
    return false;
  }
  if (!options.sign) return setup.Commit(problem);
  TemporaryFile signed_setup;
  return SignSetup(options, setup, &signed_setup, problem) && signed_setup.Commit(problem);
}

}  // namespace packtool
