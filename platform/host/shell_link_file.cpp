#include "platform/host/shell_link_file.h"

#include <string.h>

namespace host {
namespace {

// ShellLinkHeader: its size, the shell link's class identifier, and where the fields we use sit.
constexpr size_t kHeaderSize = 0x4C;
constexpr unsigned char kLinkClassId[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                            0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr size_t kSignatureSize = 4 + sizeof(kLinkClassId);
constexpr size_t kFlagsAt = 0x14;
constexpr size_t kIconIndexAt = 0x38;
constexpr size_t kShowCommandAt = 0x3C;

// LinkFlags: which structures follow the header.
constexpr uint32_t kHasIdList = 0x01;
constexpr uint32_t kHasLinkInfo = 0x02;
constexpr uint32_t kHasName = 0x04;
constexpr uint32_t kHasRelativePath = 0x08;
constexpr uint32_t kHasWorkingDir = 0x10;
constexpr uint32_t kHasArguments = 0x20;
constexpr uint32_t kHasIconLocation = 0x40;
constexpr uint32_t kIsUnicode = 0x80;

// LinkInfo: a header of seven 32-bit fields, or nine when it adds offsets of UTF-16 copies.
constexpr uint32_t kLinkInfoHeaderSize = 0x1C;
constexpr uint32_t kLinkInfoUnicodeHeaderSize = 0x24;
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x01;
constexpr uint32_t kCommonNetworkRelativeLink = 0x02;
// VolumeID: size, drive type, serial number, label offset; then the label.
constexpr uint32_t kVolumeIdHeaderSize = 0x10;
constexpr uint32_t kDriveUnknown = 0;
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kDriveRemote = 4;
// CommonNetworkRelativeLink: size, flags, net name offset, device name offset, provider type.
constexpr uint32_t kNetworkLinkHeaderSize = 0x14;

// ExtraData: blocks of at least a size and a signature, closed by a block whose size is below 4.
constexpr uint32_t kTerminalBlockLimit = 4;
constexpr uint32_t kMinExtraBlock = 8;

uint16_t Get16(const unsigned char* at) {
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint32_t Get32(const unsigned char* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void Put16(std::string* out, uint32_t value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string* out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A text as the Windows calls see it: up to its first NUL.
size_t TextLength(const std::string& text) {
  size_t nul = text.find('\0');
  return nul == std::string::npos ? text.size() : nul;
}

// ---- Writing ----

uint32_t DriveType(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return kDriveFixed;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') return kDriveRemote;
  return kDriveUnknown;
}

// LinkInfo with the whole target as local base path and an empty common path suffix. The
// volume's serial number and label are not known here and are left empty.
void PutLinkInfo(std::string* out, const std::string& target, size_t length) {
  const uint32_t volumeSize = kVolumeIdHeaderSize + 1;
  const uint32_t pathAt = kLinkInfoHeaderSize + volumeSize;
  const uint32_t suffixAt = pathAt + static_cast<uint32_t>(length) + 1;
  Put32(out, suffixAt + 1);
  Put32(out, kLinkInfoHeaderSize);
  Put32(out, kVolumeIdAndLocalBasePath);
  Put32(out, kLinkInfoHeaderSize);  // VolumeID
  Put32(out, pathAt);
  Put32(out, 0);  // no network link
  Put32(out, suffixAt);
  Put32(out, volumeSize);
  Put32(out, DriveType(target));
  Put32(out, 0);  // serial number
  Put32(out, kVolumeIdHeaderSize);
  out->push_back('\0');  // label
  out->append(target, 0, length);
  out->push_back('\0');
  out->push_back('\0');  // suffix
}

void PutText(std::string* out, const std::string& text) {
  size_t length = TextLength(text);
  Put16(out, static_cast<uint32_t>(length));
  out->append(text, 0, length);
}

void PutHeader(std::string* out, uint32_t flags, int32_t iconIndex, int32_t showCommand) {
  Put32(out, kHeaderSize);
  out->append(reinterpret_cast<const char*>(kLinkClassId), sizeof(kLinkClassId));
  Put32(out, flags);
  Put32(out, 0);             // target's attributes
  out->append(3 * 8, '\0');  // target's creation, access and write times
  Put32(out, 0);             // target's size
  Put32(out, static_cast<uint32_t>(iconIndex));
  Put32(out, static_cast<uint32_t>(showCommand));
  Put16(out, 0);                 // hot key
  out->append(2 + 4 + 4, '\0');  // reserved
}

// ---- Reading ----

// A read position in a byte range; every step is checked against what is left.
class Cursor {
 public:
  Cursor(const unsigned char* data, size_t size) : data_(data), size_(size) {}

  size_t left() const { return size_ - at_; }
  bool Peek32(uint32_t* value) const {
    if (left() < 4) return false;
    *value = Get32(data_ + at_);
    return true;
  }
  bool Read16(uint16_t* value) {
    if (left() < 2) return false;
    *value = Get16(data_ + at_);
    at_ += 2;
    return true;
  }
  bool Take(size_t count, const unsigned char** bytes) {
    if (left() < count) return false;
    *bytes = data_ + at_;
    at_ += count;
    return true;
  }
  bool Skip(size_t count) {
    const unsigned char* ignored;
    return Take(count, &ignored);
  }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t at_ = 0;
};

// The item ID list: a 16-bit size, then items that each begin with their own 16-bit size,
// closed by an empty item that must end the list exactly.
bool SkipIdList(Cursor* in) {
  uint16_t listSize;
  const unsigned char* list;
  if (!in->Read16(&listSize) || !in->Take(listSize, &list)) return false;
  Cursor items(list, listSize);
  for (;;) {
    uint16_t itemSize;
    if (!items.Read16(&itemSize)) return false;
    if (itemSize == 0) return items.left() == 0;
    if (itemSize < 2 || !items.Skip(itemSize - 2u)) return false;
  }
}

// The NUL-terminated text at `offset` of a structure of `size` bytes, whose own header takes the
// first `headerSize` bytes.
bool TextAt(const unsigned char* base, size_t size, size_t headerSize, uint32_t offset,
            std::string* text) {
  if (offset < headerSize || offset >= size) return false;
  const void* nul = memchr(base + offset, '\0', size - offset);
  if (!nul) return false;
  text->assign(reinterpret_cast<const char*>(base + offset),
               static_cast<const unsigned char*>(nul) - (base + offset));
  return true;
}

bool CheckVolumeId(const unsigned char* info, size_t infoSize, size_t headerSize, uint32_t offset) {
  if (offset < headerSize || offset > infoSize || infoSize - offset < 4) return false;
  uint32_t volumeSize = Get32(info + offset);
  if (volumeSize <= kVolumeIdHeaderSize || volumeSize > infoSize - offset) return false;
  uint32_t labelAt = Get32(info + offset + 12);
  return labelAt < volumeSize;
}

bool NetName(const unsigned char* info, size_t infoSize, size_t headerSize, uint32_t offset,
             std::string* name) {
  if (offset < headerSize || offset > infoSize || infoSize - offset < 4) return false;
  uint32_t linkSize = Get32(info + offset);
  if (linkSize < kNetworkLinkHeaderSize || linkSize > infoSize - offset) return false;
  return TextAt(info + offset, linkSize, kNetworkLinkHeaderSize, Get32(info + offset + 8), name);
}

// The target named by a LinkInfo block: the local base path and the common path suffix, or,
// without a local path, the network share's name and the suffix.
bool ReadLinkInfo(Cursor* in, std::string* target) {
  uint32_t infoSize;
  const unsigned char* info;
  if (!in->Peek32(&infoSize) || infoSize < kLinkInfoHeaderSize || !in->Take(infoSize, &info)) {
    return false;
  }
  uint32_t headerSize = Get32(info + 4);
  if (headerSize != kLinkInfoHeaderSize &&
      (headerSize < kLinkInfoUnicodeHeaderSize || headerSize > infoSize)) {
    return false;
  }
  uint32_t flags = Get32(info + 8);
  if (!(flags & (kVolumeIdAndLocalBasePath | kCommonNetworkRelativeLink))) {
    target->clear();
    return true;
  }
  std::string base;
  if (flags & kVolumeIdAndLocalBasePath) {
    if (!CheckVolumeId(info, infoSize, headerSize, Get32(info + 12)) ||
        !TextAt(info, infoSize, headerSize, Get32(info + 16), &base)) {
      return false;
    }
  }
  std::string net;
  if ((flags & kCommonNetworkRelativeLink) &&
      !NetName(info, infoSize, headerSize, Get32(info + 20), &net)) {
    return false;
  }
  std::string suffix;
  if (!TextAt(info, infoSize, headerSize, Get32(info + 24), &suffix)) return false;
  if (flags & kVolumeIdAndLocalBasePath) {
    *target = base + suffix;
  } else {
    *target = net;
    if (!suffix.empty() && (net.empty() || net.back() != '\\')) *target += '\\';
    *target += suffix;
  }
  return true;
}

// Windows-1252 bytes 0x80 to 0x9F as UTF-16; the five bytes the code page leaves undefined map
// to the C1 control of the same value, as Windows maps them.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One UTF-16 unit in Windows-1252, or '?' where the code page has no such character.
char Windows1252(uint16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
  for (unsigned i = 0; i < 32; ++i) {
    if (kWindows1252High[i] == unit) return static_cast<char>(0x80 + i);
  }
  return '?';
}

bool IsHighSurrogate(uint16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(uint16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A counted text; UTF-16 texts are turned into Windows-1252 (one '?' for each character it
// lacks), and a text ends at its first NUL.
bool ReadText(Cursor* in, bool unicode, std::string* text) {
  uint16_t count;
  const unsigned char* chars;
  if (!in->Read16(&count) || !in->Take(unicode ? 2u * count : count, &chars)) return false;
  text->clear();
  if (!unicode) {
    const void* nul = memchr(chars, '\0', count);
    size_t length = nul ? static_cast<const unsigned char*>(nul) - chars : count;
    text->assign(reinterpret_cast<const char*>(chars), length);
    return true;
  }
  for (size_t i = 0; i < count; ++i) {
    uint16_t unit = Get16(chars + 2 * i);
    if (unit == 0) break;
    if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(Get16(chars + 2 * (i + 1)))) ++i;
    text->push_back(Windows1252(unit));
  }
  return true;
}

bool SkipExtraData(Cursor* in) {
  for (;;) {
    uint32_t blockSize;
    if (!in->Peek32(&blockSize)) return false;
    if (blockSize < kTerminalBlockLimit) return in->Skip(4);
    if (blockSize < kMinExtraBlock || !in->Skip(blockSize)) return false;
  }
}

bool HasSignature(const unsigned char* data, size_t size) {
  unsigned char signature[kSignatureSize];
  signature[0] = kHeaderSize;
  signature[1] = signature[2] = signature[3] = 0;
  memcpy(signature + 4, kLinkClassId, sizeof(kLinkClassId));
  return memcmp(data, signature, size < kSignatureSize ? size : kSignatureSize) == 0;
}

int ReadBody(const unsigned char* data, size_t size, ShellLinkProperties* link) {
  uint32_t flags = Get32(data + kFlagsAt);
  link->iconIndex = static_cast<int32_t>(Get32(data + kIconIndexAt));
  link->showCommand = static_cast<int32_t>(Get32(data + kShowCommandAt));

  Cursor in(data + kHeaderSize, size - kHeaderSize);
  if ((flags & kHasIdList) && !SkipIdList(&in)) return kShellLinkDamaged;
  if ((flags & kHasLinkInfo) && !ReadLinkInfo(&in, &link->target)) return kShellLinkDamaged;
  std::string relativePath;  // read to reach the texts after it; the target comes from LinkInfo
  const struct {
    uint32_t flag;
    std::string* text;
  } texts[] = {{kHasName, &link->description},
               {kHasRelativePath, &relativePath},
               {kHasWorkingDir, &link->workingDirectory},
               {kHasArguments, &link->arguments},
               {kHasIconLocation, &link->iconPath}};
  for (const auto& text : texts) {
    if ((flags & text.flag) && !ReadText(&in, (flags & kIsUnicode) != 0, text.text)) {
      return kShellLinkDamaged;
    }
  }
  return SkipExtraData(&in) ? kShellLinkOk : kShellLinkDamaged;
}

}  // namespace

bool operator==(const ShellLinkProperties& a, const ShellLinkProperties& b) {
  return a.target == b.target && a.arguments == b.arguments &&
         a.workingDirectory == b.workingDirectory && a.description == b.description &&
         a.iconPath == b.iconPath && a.iconIndex == b.iconIndex && a.showCommand == b.showCommand;
}

int WriteShellLink(const ShellLinkProperties& link, std::string* bytes) {
  bytes->clear();
  const struct {
    uint32_t flag;
    const std::string* text;
  } texts[] = {{kHasName, &link.description},
               {kHasWorkingDir, &link.workingDirectory},
               {kHasArguments, &link.arguments},
               {kHasIconLocation, &link.iconPath}};
  size_t targetLength = TextLength(link.target);
  if (targetLength > kShellLinkMaxText) return kShellLinkTextTooLong;
  uint32_t flags = targetLength ? kHasLinkInfo : 0;
  for (const auto& text : texts) {
    size_t length = TextLength(*text.text);
    if (length > kShellLinkMaxText) return kShellLinkTextTooLong;
    if (length) flags |= text.flag;
  }

  PutHeader(bytes, flags, link.iconIndex, link.showCommand);
  if (targetLength) PutLinkInfo(bytes, link.target, targetLength);
  for (const auto& text : texts) {
    if (flags & text.flag) PutText(bytes, *text.text);
  }
  Put32(bytes, 0);  // no extra data
  return kShellLinkOk;
}

int ReadShellLink(const unsigned char* data, size_t size, ShellLinkProperties* link) {
  *link = ShellLinkProperties();
  if (size > kShellLinkMaxFile) return kShellLinkTooLarge;
  if (size == 0 || !HasSignature(data, size)) return kShellLinkNotALink;
  if (size < kHeaderSize) return kShellLinkDamaged;
  ShellLinkProperties read;
  int status = ReadBody(data, size, &read);
  if (status == kShellLinkOk) *link = read;
  return status;
}

}  // namespace host
