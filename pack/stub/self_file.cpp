#include "pack/stub/self_file.h"

#include "pack/entry_name.h"
#include "pack/payload_format.h"
#include "pack/sha256.h"
#include "pack/stub/memory.h"
#include "pack/stub/wide_text.h"

namespace stub {
namespace {

// The DOS and PE headers lie in the first kilobyte of the stub's image.
constexpr uint32_t kHeadSize = 1024;
constexpr uint32_t kChunkSize = 64 * 1024;
// The installer's name is a path inside the medium; the arguments fit a command line.
constexpr int kMaxInstallerName = MAX_PATH;
constexpr int kMaxArguments = 32768;

// The UTF-8 text at `text` (`size` bytes, no NUL) as a new NUL-terminated UTF-16 text of at
// most `capacity` units; null when it is not valid UTF-8 or too long.
wchar_t* FromUtf8(const char* text, int size, int capacity) {
  wchar_t* wide = static_cast<wchar_t*>(Allocate(capacity * sizeof(wchar_t)));
  if (!wide) return nullptr;
  int length = 0;
  if (size > 0) {
    length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, size, wide, capacity - 1);
    if (length <= 0) {
      Release(wide);
      return nullptr;
    }
  }
  wide[length] = 0;
  return wide;
}

// "name\0arguments\0" and NULs of padding: the name must not be empty.
bool ReadCommandBlock(const char* block, uint32_t size, Payload* payload) {
  uint32_t name_end = 0;
  while (name_end < size && block[name_end]) ++name_end;
  uint32_t arguments_end = name_end + 1;
  while (arguments_end < size && block[arguments_end]) ++arguments_end;
  if (name_end == 0 || arguments_end >= size) return false;
  payload->installer = FromUtf8(block, name_end, kMaxInstallerName);
  payload->arguments = FromUtf8(block + name_end + 1, arguments_end - name_end - 1, kMaxArguments);
  // The installer lies inside the medium, as every file unpacked from it.
  return payload->installer && payload->arguments &&
         pack::IsSafeEntryName(reinterpret_cast<const char16_t*>(payload->installer),
                               WideLength(payload->installer));
}

bool SameDigest(const unsigned char* a, const unsigned char* b) {
  unsigned char difference = 0;
  for (size_t i = 0; i < pack::kDigestSize; ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

}  // namespace

SelfFile::~SelfFile() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

bool SelfFile::Open() {
  wchar_t path[MAX_PATH + 1];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
  // A path that filled the buffer may have been cut.
  if (length == 0 || length > MAX_PATH) return false;
  handle_ = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  DWORD low = GetFileSize(handle_, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  size_ = (uint64_t(high) << 32) | low;
  return true;
}

bool SelfFile::Read(uint64_t offset, void* to, uint32_t size) const {
  LONG high = static_cast<LONG>(offset >> 32);
  if (SetFilePointer(handle_, static_cast<LONG>(offset), &high, FILE_BEGIN) ==
          INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR) {
    return false;
  }
  DWORD read = 0;
  return ReadFile(handle_, to, size, &read, nullptr) && read == size;
}

bool CheckPayload(const SelfFile& file, Payload* payload) {
  // The format's offsets are 32 bits; so is everything a signature may cover.
  if (file.size() < kHeadSize || file.size() >= 0xFFFFFFFFu) return false;
  uint32_t file_size = static_cast<uint32_t>(file.size());
  unsigned char* buffer = static_cast<unsigned char*>(Allocate(kChunkSize));
  if (!buffer) return false;
  bool whole = false;
  pack::SignedFields fields;
  pack::Trailer trailer;
  unsigned char trailer_bytes[pack::kTrailerSize];
  uint32_t trailer_end = file_size;
  if (file.Read(0, buffer, kHeadSize) && pack::ReadSignedFields(buffer, kHeadSize, &fields)) {
    // Signed: the certificate table ends the file and the trailer ends where it begins.
    if (fields.certificates_at != 0) {
      trailer_end = fields.certificates_at;
      if (uint64_t(fields.certificates_at) + fields.certificates_size != file_size) trailer_end = 0;
    }
    uint32_t trailer_at = trailer_end - pack::kTrailerSize;
    whole = trailer_end >= kHeadSize + pack::kTrailerSize &&
            file.Read(trailer_at, trailer_bytes, pack::kTrailerSize) &&
            pack::ReadTrailer(trailer_bytes, trailer_at, &trailer);
    // Everything before the digest field, the signed fields read as zeros.
    uint32_t summed_end = trailer_at + pack::kTrailerDigestAt;
    pack::Sha256 sum;
    for (uint32_t at = 0; whole && at < summed_end;) {
      uint32_t take = summed_end - at < kChunkSize ? summed_end - at : kChunkSize;
      whole = file.Read(at, buffer, take);
      pack::AddImageBytes(&sum, buffer, take, at, fields);
      at += take;
    }
    if (whole) {
      unsigned char digest[pack::kDigestSize];
      sum.Finish(digest);
      whole = SameDigest(digest, trailer.digest);
    }
  }
  Release(buffer);
  if (!whole) return false;
  uint32_t command_at = trailer.cabinet_offset + trailer.cabinet_size;
  char* block = static_cast<char*>(Allocate(trailer.command_size));
  bool read = block && file.Read(command_at, block, trailer.command_size) &&
              ReadCommandBlock(block, trailer.command_size, payload);
  Release(block);
  payload->cabinet_offset = trailer.cabinet_offset;
  payload->cabinet_size = trailer.cabinet_size;
  return read;
}

}  // namespace stub
