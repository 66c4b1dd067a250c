/*
 * Takes a setup.exe apart starting from its end: the trailer lies right before the certificate
 * table, or at the end of the file when there is none, and its offsets and sizes lead to the
 * command block and the cabinet. ReadSetup fills info step by step, and later steps use what
 * earlier ones stored there. A digest mismatch does not stop it but clears info->whole, which must
 * be settled before Unreadable words its message.
 */
#include "pack/tool/setup_reader.h"

#include "pack/sha256.h"
#include "pack/tool/tool_files.h"

namespace packtool {
namespace {

class ReadOnlyFile {
 public:
  // Takes over the handle, which may be null, so that every early return in ReadSetup closes it.
  explicit ReadOnlyFile(FILE* file) : file_(file) {}
  ~ReadOnlyFile() {
    if (file_) fclose(file_);
  }
  FILE* get() const { return file_; }

 private:
  FILE* file_;
};

// Sums the first `size` bytes of the file as the packer did.
bool SumFile(FILE* file, uint64_t size, const pack::SignedFields& fields,
             unsigned char digest[pack::kDigestSize]) {
  if (fseek(file, 0, SEEK_SET) != 0) return false;
  pack::Sha256 sum;
  unsigned char chunk[65536];
  uint64_t done = 0;
  while (done < size) {
    // The last chunk is cut to what is left: 70000 bytes are read as 65536 and then 4464. A short
    // read is a failure, because the digest must cover exactly `size` bytes.
    size_t want = size - done < sizeof chunk ? size_t(size - done) : sizeof chunk;
    if (fread(chunk, 1, want, file) != want) return false;
    pack::AddImageBytes(&sum, chunk, want, done, fields);
    done += want;
  }
  sum.Finish(digest);
  return true;
}

// The file's size, read by walking to its end (fseek/ftell are 32-bit on Windows).
bool FileSize(FILE* file, uint64_t* size) {
  if (fseek(file, 0, SEEK_SET) != 0) return false;
  char chunk[65536];
  size_t got;
  *size = 0;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) *size += got;
  // fread gives 0 both at the end and on an error, so ferror decides whether the count is
  // complete.
  return !ferror(file);
}

// A part that cannot be read is reported as damage when the digest has already told so.
bool Unreadable(const std::string& path, const SetupInfo& info, const std::string& reason,
                std::string* problem) {
  *problem =
      path + (info.whole ? ": " : " is damaged: its digest does not match its contents; ") + reason;
  return false;
}

}  // namespace

bool ReadSetup(const std::string& path, SetupInfo* info, std::string* problem) {
  ReadOnlyFile file(OpenFile(path, "rb"));
  if (!file.get()) {
    *problem = "cannot open " + path;
    return false;
  }
  unsigned char head[1024] = {};
  size_t head_size = fread(head, 1, sizeof head, file.get());
  if (!pack::ReadSignedFields(head, head_size, &info->signed_fields)) {
    *problem = path + " is not a Windows program";
    return false;
  }
  if (!FileSize(file.get(), &info->file_size) || info->file_size > 0xFFFFFFFFu) {
    *problem = "cannot read " + path;
    return false;
  }
  // The trailer ends where the certificate table begins, or at the end of the file.
  uint64_t end =
      info->signed_fields.certificates_at ? info->signed_fields.certificates_at : info->file_size;
  // Keeps the subtraction below from going under zero; together with the size limit above it also
  // makes the cast to 32 bits lossless.
  if (end > info->file_size || end < pack::kTrailerSize) {
    *problem = path + " has no setup.exe trailer (the certificate table is out of place)";
    return false;
  }
  info->trailer_at = uint32_t(end - pack::kTrailerSize);
  unsigned char trailer[pack::kTrailerSize];
  if (fseek(file.get(), long(info->trailer_at), SEEK_SET) != 0 ||
      fread(trailer, 1, sizeof trailer, file.get()) != sizeof trailer ||
      !pack::ReadTrailer(trailer, info->trailer_at, &info->trailer)) {
    *problem = path + " is not a setup.exe made by tallow-pack, or its trailer is damaged";
    return false;
  }

  unsigned char digest[pack::kDigestSize];
  if (!SumFile(file.get(), info->trailer_at + pack::kTrailerDigestAt, info->signed_fields,
               digest)) {
    *problem = "cannot read " + path;
    return false;
  }
  info->whole = true;
  for (size_t i = 0; i < pack::kDigestSize; ++i) {
    if (digest[i] != info->trailer.digest[i]) info->whole = false;
  }

  std::string command(info->trailer.command_size, '\0');
  // Added in 64 bits, because two 32-bit values can sum to more than 32 bits hold.
  uint64_t command_at = uint64_t(info->trailer.cabinet_offset) + info->trailer.cabinet_size;
  if (fseek(file.get(), long(command_at), SEEK_SET) != 0 ||
      fread(&command[0], 1, command.size(), file.get()) != command.size()) {
    *problem = "cannot read " + path;
    return false;
  }
  size_t installer_end = command.find('\0');
  // In "a.exe\0/q\0" the NULs are at 5 and 8, which gives "a.exe" and "/q". Without any NUL
  // installer_end is npos, adding 1 wraps it to 0, and this search finds nothing either, so the
  // block is refused.
  size_t arguments_end = command.find('\0', installer_end + 1);
  if (installer_end == 0 || arguments_end == std::string::npos) {
    return Unreadable(path, *info, "the command block is damaged", problem);
  }
  info->installer = command.substr(0, installer_end);
  info->arguments = command.substr(installer_end + 1, arguments_end - installer_end - 1);
  std::string reason;
  if (!ReadCabinetDirectory(file.get(), info->trailer.cabinet_offset, info->trailer.cabinet_size,
                            &info->cabinet, &reason)) {
    return Unreadable(path, *info, reason, problem);
  }
  return true;
}

}  // namespace packtool
