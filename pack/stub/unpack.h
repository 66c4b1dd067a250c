// Unpacking the medium's cabinet out of setup.exe's own file with the cabinet support of
// Windows (cabinet.dll, taken from the system directory only).
#pragma once

#include <stdint.h>

#include "pack/stub/self_file.h"

namespace stub {

enum class UnpackResult {
  kDone,
  kNoCabinetSupport,  // cabinet.dll or its functions could not be loaded
  kRefusedName,       // an entry's name would leave the folder or name no file
  kFailed,            // a damaged cabinet, or a file that could not be written
};

// Unpacks the cabinet lying at [offset, offset + size) of `file` into `folder` (a full path
// without a trailing backslash). Never overwrites: every file is created new. Stops at the
// first refused name or failure, leaving what it wrote for the caller to remove.
UnpackResult UnpackCabinet(const SelfFile& file, uint32_t offset, uint32_t size,
                           const wchar_t* folder);

}  // namespace stub
