/*
 * Has Sign make a signed copy of a written setup.exe, then reads that copy back with ReadSetup and
 * accepts it only if the digest still matches. The password is fetched first, so a missing one
 * fails before the output is created.
 */
#include "pack/tool/setup_signing.h"

#include <stdlib.h>

#include "pack/tool/setup_reader.h"
#include "pack/tool/signer.h"

namespace packtool {
namespace {

// The key's password: the first line of the file, or the environment variable's value.
bool ReadPassword(const Options& options, SignRequest* request, std::string* problem) {
  if (!options.password_file.empty()) {
    if (!ReadWholeFile(options.password_file, &request->password, problem)) return false;
    // Without a line end find_first_of gives npos and the whole file is the password.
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

}  // namespace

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
  // Sign needs an output that does not exist yet, so only the reserved name is kept.
  signed_setup->RemoveNow();
  request.output = signed_setup->path();
  if (!Sign(request, problem)) return false;
  SetupInfo info;
  if (!ReadSetup(signed_setup->path(), &info, problem)) {
    *problem = "after signing: " + *problem;
    return false;
  }
  // ReadSetup counts the trailer back from the certificate table if there is one, so the second
  // test fails just when certificates_at is 0, meaning the output carries no signature.
  if (!info.whole || info.signed_fields.certificates_at != info.trailer_at + pack::kTrailerSize) {
    *problem = "after signing, setup.exe no longer checks itself: the signer moved or changed it";
    return false;
  }
  return true;
}

}  // namespace packtool
