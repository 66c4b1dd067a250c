// The Windows build packs but does not sign: osslsigncode is a Linux tool here.
#include "pack/tool/signer.h"

namespace packtool {

const bool kSigningSupported = false;

bool Sign(const SignRequest&, std::string* problem) {
  *problem = "--sign is not supported by the Windows build of tallow-pack";
  return false;
}

}  // namespace packtool
