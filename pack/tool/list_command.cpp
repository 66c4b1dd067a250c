/*
 * Prints what ReadSetup finds in a setup.exe: the command it runs, the sizes of its parts, the
 * signature, the digest result and the files in its cabinet. The listing goes out in full before
 * the digest decides the return value, so a damaged but readable file can still be inspected.
 */
#include "pack/tool/list_command.h"

#include <inttypes.h>

#include "pack/tool/setup_reader.h"

namespace packtool {

bool List(const std::string& path, FILE* out, std::string* problem) {
  SetupInfo info;
  if (!ReadSetup(path, &info, problem)) return false;
  fprintf(out, "%s\n", path.c_str());
  fprintf(out, "  installer:   %s\n", info.installer.c_str());
  fprintf(out, "  arguments:   %s\n", info.arguments.empty() ? "(none)" : info.arguments.c_str());
  // The stub fills the file from its start up to the cabinet, so the cabinet's offset is also the
  // stub's size.
  fprintf(out, "  stub:        %" PRIu32 " bytes\n", info.trailer.cabinet_offset);
  fprintf(out, "  cabinet:     %" PRIu32 " bytes, %s\n", info.trailer.cabinet_size,
          CompressionName(info.cabinet.compression));
  if (info.signed_fields.certificates_at) {
    fprintf(out, "  signature:   %" PRIu32 " bytes of certificates\n",
            info.signed_fields.certificates_size);
  } else {
    fprintf(out, "  signature:   none\n");
  }
  fprintf(out, "  digest:      %s\n", info.whole ? "matches: the file is whole" : "DOES NOT MATCH");
  // The sum is 64 bits wide because the 32-bit sizes of several files can exceed 4 GiB together.
  uint64_t total = 0;
  for (const CabinetEntry& entry : info.cabinet.files) {
    fprintf(out, "  %12" PRIu32 "  %s\n", entry.size, entry.name.c_str());
    total += entry.size;
  }
  fprintf(out, "  %12" PRIu64 "  %zu files\n", total, info.cabinet.files.size());
  if (!info.whole) {
    *problem = path + " is damaged: its digest does not match its contents";
    return false;
  }
  return true;
}

}  // namespace packtool
