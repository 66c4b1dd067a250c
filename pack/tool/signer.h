// Authenticode signing of a finished setup.exe, by osslsigncode.
#pragma once

#include <string>

namespace packtool {

struct SignRequest {
  std::string input;
  std::string output;  // must not exist yet (osslsigncode does not overwrite)
  std::string cert;    // PEM certificate and key, or
  std::string key;
  std::string pkcs12;  // both in one PKCS#12 file
  bool has_password = false;
  std::string password;  // handed over through a pipe, never on a command line
  std::string timestamp;
};

// Whether this build can sign at all (the Windows build cannot).
extern const bool kSigningSupported;

// False with the reason, including osslsigncode's own words, when it could not sign.
bool Sign(const SignRequest& request, std::string* problem);

}  // namespace packtool
