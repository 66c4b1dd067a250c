/*
 * Reads the resources of a PE image into a flat list and writes such a list back as a new section.
 * Reading goes from ReadLayout, which finds the header fields, through FileOffset to TreeReader,
 * which walks the tree of types, names and languages. Writing sorts the list back into that tree
 * with Group, lets TreeWriter lay it out for a known address, and appends the result to the image.
 * The old section's data stays where it was, so addresses and offsets elsewhere in the image keep
 * their meaning.
 */
#include "pack/tool/pe_resources.h"

#include <algorithm>

namespace packtool {
namespace {

// Set in the first word of a directory entry, it marks the offset of a name instead of a number;
// set in the second, it marks a subdirectory instead of a data entry.
constexpr uint32_t kHighBit = 0x80000000u;
constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kDataEntrySize = 16;
constexpr size_t kSectionHeaderSize = 40;
constexpr uint32_t kResourceDirectoryIndex = 2;
// Bounds that keep a damaged image from having the reader walk huge lists.
constexpr uint16_t kMaxSections = 96;
constexpr size_t kMaxResources = 65536;
// Initialized data, readable.
constexpr uint32_t kResourceSectionFlags = 0x40000040u;

// Rounds up to a multiple: 0x1234 with an alignment of 0x200 gives 0x1400, and an exact multiple
// stays as it is. The alignment must not be zero, which ReadLayout ensures for the values taken
// from an image.
uint32_t AlignUp(uint32_t value, uint32_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// Little-endian reads with a bounds check; a failed read leaves the value as it was. It refers to
// the caller's string without copying it, so the string has to outlive it. Positions are 64 bits
// wide so that sums with 32-bit offsets from the file do not wrap.
class Bytes {
 public:
  explicit Bytes(const std::string& data) : data_(data) {}
  bool U16(uint64_t at, uint16_t* value) const {
    if (at + 2 > data_.size()) return false;
    *value = uint16_t(Byte(at) | Byte(at + 1) << 8);
    return true;
  }
  bool U32(uint64_t at, uint32_t* value) const {
    if (at + 4 > data_.size()) return false;
    *value = uint32_t(Byte(at)) | uint32_t(Byte(at + 1)) << 8 | uint32_t(Byte(at + 2)) << 16 |
             uint32_t(Byte(at + 3)) << 24;
    return true;
  }
  size_t size() const { return data_.size(); }
  const std::string& data() const { return data_; }

 private:
  uint32_t Byte(uint64_t at) const { return static_cast<unsigned char>(data_[size_t(at)]); }
  const std::string& data_;
};

// Both writers overwrite bytes in place and do not grow the string, so the caller must already
// have made room.
void Put16(std::string* out, size_t at, uint16_t value) {
  (*out)[at] = char(value & 0xFF);
  (*out)[at + 1] = char(value >> 8);
}
void Put32(std::string* out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = char((value >> (8 * i)) & 0xFF);
}

// The virtual fields describe the section in the loaded image, the raw fields its bytes in the
// file.
struct Section {
  uint32_t virtual_size, virtual_address, raw_size, raw_offset;
};

// Where the headers of a PE image put things.
struct Layout {
  // The fields ending in _at are file offsets, not addresses in the loaded image. Once ReadLayout
  // has succeeded, both alignments are nonzero.
  uint32_t optional_at = 0;
  uint32_t sections_at = 0;
  uint16_t section_count = 0;
  uint32_t resource_entry_at = 0;  // the resource directory's entry in the data directories
  uint32_t section_alignment = 0;
  uint32_t file_alignment = 0;
  uint32_t headers_size = 0;
  std::vector<Section> sections;
};

bool ReadLayout(const Bytes& image, Layout* layout, std::string* problem) {
  uint16_t mz = 0, optional_size = 0, magic = 0;
  uint32_t pe = 0, signature = 0, directory_count = 0;
  if (!image.U16(0, &mz) || mz != 0x5A4D || !image.U32(0x3C, &pe) || !image.U32(pe, &signature) ||
      signature != 0x00004550) {
    *problem = "not a PE image";
    return false;
  }
  // The optional header follows the 4-byte signature and the 20-byte file header.
  layout->optional_at = pe + 24;
  if (!image.U16(pe + 6, &layout->section_count) || !image.U16(pe + 20, &optional_size) ||
      !image.U16(layout->optional_at, &magic)) {
    *problem = "its PE header is cut short";
    return false;
  }
  uint32_t directories;
  // PE32+ widens some fields to 64 bits, which moves the data directories 16 bytes further on.
  // With the signature at 0x80 the optional header is at 0x98, so the directories begin at 0xF8 or
  // 0x108 and the resource entry is 16 bytes after that.
  if (magic == 0x10B) {
    directories = layout->optional_at + 96;
  } else if (magic == 0x20B) {
    directories = layout->optional_at + 112;
  } else {
    *problem = "its optional header is neither PE32 nor PE32+";
    return false;
  }
  layout->resource_entry_at = directories + kResourceDirectoryIndex * 8;
  layout->sections_at = layout->optional_at + optional_size;
  // The word before the directories says how many there are, so at least 3 are needed for index 2
  // to exist. The entry must also end before the section table, or changing it later would
  // overwrite a section header. The offsets 32, 36 and 60 are the same in both formats.
  if (!image.U32(directories - 4, &directory_count) || directory_count <= kResourceDirectoryIndex ||
      layout->resource_entry_at + 8 > layout->sections_at ||
      !image.U32(layout->optional_at + 32, &layout->section_alignment) ||
      !image.U32(layout->optional_at + 36, &layout->file_alignment) ||
      !image.U32(layout->optional_at + 60, &layout->headers_size) ||
      layout->section_alignment == 0 || layout->file_alignment == 0) {
    *problem = "its optional header is cut short or damaged";
    return false;
  }
  if (layout->section_count > kMaxSections) {
    *problem = "it has more than " + std::to_string(kMaxSections) + " sections";
    return false;
  }
  for (uint16_t i = 0; i < layout->section_count; ++i) {
    uint64_t at = layout->sections_at + uint64_t(i) * kSectionHeaderSize;
    Section s;
    if (!image.U32(at + 8, &s.virtual_size) || !image.U32(at + 12, &s.virtual_address) ||
        !image.U32(at + 16, &s.raw_size) || !image.U32(at + 20, &s.raw_offset)) {
      *problem = "its section table runs past the end of the file";
      return false;
    }
    layout->sections.push_back(s);
  }
  return true;
}

// Addresses in the loaded image (RVAs) as file offsets.
bool FileOffset(const Layout& layout, const Bytes& image, uint32_t rva, uint32_t size,
                uint64_t* offset) {
  for (const Section& s : layout.sections) {
    if (rva < s.virtual_address) continue;
    uint64_t into = rva - s.virtual_address;
    // Only bytes that are both in the file and part of the section count. A section at address
    // 0x3000 with virtual size 0x450 and 0x600 raw bytes at 0x1200 maps 0x3010 to 0x1210, but a
    // range reaching beyond 0x3450 is not found in it.
    uint64_t backed = std::min(s.raw_size, s.virtual_size ? s.virtual_size : s.raw_size);
    if (into + size > backed) continue;
    if (uint64_t(s.raw_offset) + into + size > image.size()) return false;
    *offset = s.raw_offset + into;
    return true;
  }
  return false;
}

// Walks the resource tree and adds one Resource for each data entry. It relies on ReadResources
// having shown that the whole range from base_ to base_ + size_ is in the file, so a check against
// size_ is enough for reads inside the tree.
class TreeReader {
 public:
  TreeReader(const Layout& layout, const Bytes& image, uint64_t base, uint32_t size)
      : layout_(layout), image_(image), base_(base), size_(size) {}

  // Reads the directory at `offset` (from the base) at `level` (0 types, 1 names, 2 languages).
  bool Read(uint32_t offset, int level, Resource* path, std::vector<Resource>* out,
            std::string* problem) {
    uint16_t named = 0, numbered = 0;
    if (offset + kDirectoryHeaderSize > size_ || !image_.U16(base_ + offset + 12, &named) ||
        !image_.U16(base_ + offset + 14, &numbered)) {
      *problem = "a resource directory lies outside the resources";
      return false;
    }
    uint32_t count = uint32_t(named) + numbered;
    // Several entries can point to the same subdirectory, so a small file could describe an
    // enormous walk. The count is kept over the whole tree and stops at 262144 entries.
    visited_ += count;
    if (visited_ > 4 * kMaxResources) {
      *problem = "its resource tree is larger than any program's";
      return false;
    }
    if (offset + kDirectoryHeaderSize + uint64_t(count) * kDirectoryEntrySize > size_) {
      *problem = "a resource directory runs past the resources";
      return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
      uint64_t entry = base_ + offset + kDirectoryHeaderSize + i * kDirectoryEntrySize;
      uint32_t id = 0, target = 0;
      // These results need no check, because the test before the loop has placed the entire entry
      // table inside the resources.
      image_.U32(entry, &id);
      image_.U32(entry + 4, &target);
      ResourceId key;
      if (id & kHighBit) {
        if (!ReadName(id & ~kHighBit, &key, problem)) return false;
      } else {
        key.number = uint16_t(id);
      }
      // One path object serves the whole walk. Each level overwrites its own part, so when a data
      // entry is reached, the type and name set by the levels above still apply.
      if (level == 0) path->type = key;
      if (level == 1) path->name = key;
      if (level == 2) path->language = key.number;
      bool is_directory = (target & kHighBit) != 0;
      // The first two levels must lead to directories and the third to data. This also bounds the
      // recursion, so a directory that points back to itself ends in an error.
      if (is_directory != (level < 2)) {
        *problem = "the resource tree is not three levels deep";
        return false;
      }
      if (is_directory) {
        if (!Read(target & ~kHighBit, level + 1, path, out, problem)) return false;
      } else if (!ReadData(target, path, out, problem)) {
        return false;
      }
    }
    return true;
  }

 private:
  bool ReadName(uint32_t offset, ResourceId* key, std::string* problem) {
    // A name is a count of UTF-16 units followed by the units, with no terminator. A length of 3
    // therefore takes 8 bytes in all.
    uint16_t length = 0;
    if (offset + 2 > size_ || !image_.U16(base_ + offset, &length) ||
        offset + 2 + uint64_t(length) * 2 > size_) {
      *problem = "a resource name lies outside the resources";
      return false;
    }
    key->named = true;
    for (uint16_t k = 0; k < length; ++k) {
      uint16_t unit = 0;
      image_.U16(base_ + offset + 2 + 2u * k, &unit);
      key->name += char16_t(unit);
    }
    return true;
  }

  bool ReadData(uint32_t offset, Resource* path, std::vector<Resource>* out, std::string* problem) {
    uint32_t rva = 0, size = 0;
    uint64_t at = 0;
    // The data entry itself is found by its offset from the base, but the address it holds is
    // relative to the loaded image, so it has to go through FileOffset.
    if (offset + kDataEntrySize > size_ || !image_.U32(base_ + offset, &rva) ||
        !image_.U32(base_ + offset + 4, &size) ||
        !image_.U32(base_ + offset + 8, &path->codepage) ||
        !FileOffset(layout_, image_, rva, size, &at)) {
      *problem = "a resource's data lies outside the file";
      return false;
    }
    // Entries may share data; a tree whose data adds up to more than the file is damaged.
    data_bytes_ += size;
    if (out->size() == kMaxResources || data_bytes_ > image_.size()) {
      *problem = "it has more resources than any program";
      return false;
    }
    // The bytes are copied, so the resulting list does not depend on the image string afterwards.
    path->data = image_.data().substr(size_t(at), size);
    out->push_back(*path);
    return true;
  }

  const Layout& layout_;
  const Bytes& image_;
  uint64_t base_;
  uint32_t size_;
  uint64_t visited_ = 0;
  uint64_t data_bytes_ = 0;
};

// The resource tree as the directory holds it: types, their names, their languages.
struct NameNode {
  ResourceId id;
  std::vector<const Resource*> languages;
};
struct TypeNode {
  ResourceId id;
  std::vector<NameNode> names;
};

// Sorting puts equal types, and equal names within a type, next to each other, so comparing with
// the last node is enough to group them. The nodes point into `resources`, which must not change
// while they are used. Entries equal in type, name and language are kept, in the order they came.
std::vector<TypeNode> Group(const std::vector<Resource>& resources) {
  std::vector<const Resource*> sorted;
  for (const Resource& r : resources) sorted.push_back(&r);
  std::stable_sort(sorted.begin(), sorted.end(), [](const Resource* a, const Resource* b) {
    if (!(a->type == b->type)) return a->type < b->type;
    if (!(a->name == b->name)) return a->name < b->name;
    return a->language < b->language;
  });
  std::vector<TypeNode> types;
  for (const Resource* r : sorted) {
    if (types.empty() || !(types.back().id == r->type)) types.push_back(TypeNode{r->type, {}});
    std::vector<NameNode>& names = types.back().names;
    if (names.empty() || !(names.back().id == r->name)) names.push_back(NameNode{r->name, {}});
    names.back().languages.push_back(r);
  }
  return types;
}

// Lays out and writes the resource section for a section at `rva`.
class TreeWriter {
 public:
  std::string Write(const std::vector<Resource>& resources, uint32_t rva) {
    std::vector<TypeNode> types = Group(resources);
    // Directories first, then the names, the data entries, and the data itself.
    uint32_t directories = Directory(types.size());
    for (const TypeNode& type : types) {
      directories += Directory(type.names.size());
      for (const NameNode& name : type.names) directories += Directory(name.languages.size());
    }
    // The sizes are added up first so that each part's start is known before anything is written.
    // One numbered type with one numbered name and one language takes three directories of 24
    // bytes: entries start at 72 and data at 88, so at address 0x5000 the data is found at 0x5058.
    names_at_ = directories;
    strings_ = 0;
    for (const TypeNode& type : types) {
      strings_ += NameSize(type.id);
      for (const NameNode& name : type.names) strings_ += NameSize(name.id);
    }
    entries_at_ = AlignUp(names_at_ + strings_, 4);
    data_at_ = AlignUp(entries_at_ + uint32_t(resources.size() * kDataEntrySize), 8);
    // PutEntry counts up from the bytes already there, so the buffer has to start as zeros.
    out_.clear();
    out_.resize(data_at_, '\0');
    rva_ = rva;
    next_directory_ = 0;
    next_name_ = names_at_;
    next_entry_ = entries_at_;

    // Directories are reserved before the entries that point to them are written. The sizes
    // reserved must add up to the total computed above, or the directories would run into the
    // names.
    uint32_t root = Take(types.size());
    uint32_t slot = 0;
    std::vector<uint32_t> type_dirs;
    for (const TypeNode& type : types) type_dirs.push_back(Take(type.names.size()));
    for (size_t t = 0; t < types.size(); ++t) {
      PutEntry(root, slot++, types[t].id, kHighBit | type_dirs[t]);
      std::vector<uint32_t> name_dirs;
      for (const NameNode& name : types[t].names) name_dirs.push_back(Take(name.languages.size()));
      for (size_t n = 0; n < types[t].names.size(); ++n) {
        const NameNode& name = types[t].names[n];
        PutEntry(type_dirs[t], uint32_t(n), name.id, kHighBit | name_dirs[n]);
        for (size_t l = 0; l < name.languages.size(); ++l) {
          ResourceId language;
          language.number = name.languages[l]->language;
          // PutData runs before PutEntry and may grow out_, which does no harm because places in
          // it are kept as offsets, not pointers. The returned offset has no high bit, which marks
          // it as data.
          PutEntry(name_dirs[n], uint32_t(l), language, PutData(*name.languages[l]));
        }
      }
    }
    return out_;
  }

 private:
  static uint32_t Directory(size_t entries) {
    return uint32_t(kDirectoryHeaderSize + entries * kDirectoryEntrySize);
  }
  static uint32_t NameSize(const ResourceId& id) {
    return id.named ? uint32_t(2 + 2 * id.name.size()) : 0;
  }

  // Reserves a directory of `entries` entries and writes its counts later, in PutEntry.
  uint32_t Take(size_t entries) {
    uint32_t at = next_directory_;
    next_directory_ += Directory(entries);
    return at;
  }

  void PutEntry(uint32_t directory, uint32_t slot, const ResourceId& id, uint32_t target) {
    // Named entries come first in the directory's order, so counting as they come is enough.
    size_t count_at = directory + (id.named ? 12 : 14);
    uint16_t count = uint16_t(static_cast<unsigned char>(out_[count_at]) |
                              static_cast<unsigned char>(out_[count_at + 1]) << 8);
    Put16(&out_, count_at, uint16_t(count + 1));
    // Named and numbered entries share one table, so the slot counts both kinds while the header
    // counts them separately.
    size_t entry = directory + kDirectoryHeaderSize + slot * kDirectoryEntrySize;
    if (id.named) {
      Put32(&out_, entry, kHighBit | PutName(id.name));
    } else {
      Put32(&out_, entry, id.number);
    }
    Put32(&out_, entry + 4, target);
  }

  // Each use of a name writes its own copy, just as NameSize counted it in Write; sharing names
  // would have to change both places.
  uint32_t PutName(const std::u16string& name) {
    uint32_t at = next_name_;
    Put16(&out_, at, uint16_t(name.size()));
    for (size_t i = 0; i < name.size(); ++i) Put16(&out_, at + 2 + 2 * i, uint16_t(name[i]));
    next_name_ += uint32_t(2 + 2 * name.size());
    return at;
  }

  uint32_t PutData(const Resource& resource) {
    uint32_t entry = next_entry_;
    next_entry_ += kDataEntrySize;
    // The padding comes before the data, so each resource starts at a multiple of 8 and the last
    // one is followed by none.
    out_.resize(AlignUp(uint32_t(out_.size()), 8), '\0');
    uint32_t data = uint32_t(out_.size());
    out_ += resource.data;
    // The entry stores an address in the loaded image, which is why the section's address must be
    // known before the tree is written.
    Put32(&out_, entry, rva_ + data);
    Put32(&out_, entry + 4, uint32_t(resource.data.size()));
    Put32(&out_, entry + 8, resource.codepage);
    return entry;
  }

  std::string out_;
  uint32_t rva_ = 0;
  uint32_t names_at_ = 0, strings_ = 0, entries_at_ = 0, data_at_ = 0;
  uint32_t next_directory_ = 0, next_name_ = 0, next_entry_ = 0;
};

}  // namespace

// Named ids come before numbered ones, as the format orders a directory. Group and the entry
// counts in TreeWriter depend on this order.
bool ResourceId::operator<(const ResourceId& other) const {
  if (named != other.named) return named;
  return named ? name < other.name : number < other.number;
}

// Appends to `resources`, so the caller passes an empty list; after a failure it may hold the
// entries read so far.
bool ReadResources(const std::string& image_bytes, std::vector<Resource>* resources,
                   std::string* problem) {
  Bytes image(image_bytes);
  Layout layout;
  if (!ReadLayout(image, &layout, problem)) return false;
  uint32_t rva = 0, size = 0;
  image.U32(layout.resource_entry_at, &rva);
  image.U32(layout.resource_entry_at + 4, &size);
  // An image without resources is valid and adds nothing to the list.
  if (rva == 0 || size == 0) return true;
  uint64_t base = 0;
  if (!FileOffset(layout, image, rva, size, &base)) {
    *problem = "its resource directory lies outside the file";
    return false;
  }
  Resource path;
  return TreeReader(layout, image, base, size).Read(0, 0, &path, resources, problem);
}

// The checks that can fail come before the first change, so on false the image is as it was. The
// list must be complete, because the new tree takes the place of the old one and is not merged
// with it.
bool ReplaceResources(std::string* image_bytes, const std::vector<Resource>& resources,
                      std::string* problem) {
  Layout layout;
  {
    // This view refers to the image string, so it is dropped before that string is resized.
    Bytes image(*image_bytes);
    if (!ReadLayout(image, &layout, problem)) return false;
  }
  // The new section header goes after the last one, in room the headers already have.
  uint32_t header_at = layout.sections_at + layout.section_count * uint32_t(kSectionHeaderSize);
  uint32_t first_raw = layout.headers_size;
  uint32_t image_end = 0;
  for (const Section& s : layout.sections) {
    // The header table must end before the first section's bytes. Sections without raw data, which
    // hold nothing in the file, do not count.
    if (s.raw_size && s.raw_offset < first_raw) first_raw = s.raw_offset;
    uint32_t extent = s.virtual_size ? s.virtual_size : s.raw_size;
    // The new section starts at the first aligned address after the others. If the last one begins
    // at 0x5000 and is 0x1234 bytes long, an alignment of 0x1000 gives 0x7000.
    image_end = std::max(image_end, AlignUp(s.virtual_address + extent, layout.section_alignment));
  }
  // Room alone is not enough, since something else may be stored behind the table, so the 40 bytes
  // must also be zero. With the table at 0x178 and four sections, the new header would take 0x218
  // to 0x240.
  if (header_at + kSectionHeaderSize > first_raw ||
      image_bytes->find_first_not_of('\0', header_at) < header_at + kSectionHeaderSize) {
    *problem = "its headers have no room for another section";
    return false;
  }
  uint32_t rva = image_end;
  std::string section = TreeWriter().Write(resources, rva);
  // The section goes behind everything the file holds, including data after its last section. A
  // file of 0x4A10 bytes with an alignment of 0x200 is padded to 0x4C00 first.
  uint32_t raw_at = AlignUp(uint32_t(image_bytes->size()), layout.file_alignment);
  uint32_t raw_size = AlignUp(uint32_t(section.size()), layout.file_alignment);
  image_bytes->resize(raw_at, '\0');
  *image_bytes += section;
  image_bytes->resize(raw_at + raw_size, '\0');

  // Tools that find the resources by the section's name (binutils among them) must find the new
  // ones; Windows goes by the resource directory alone.
  for (uint16_t i = 0; i < layout.section_count; ++i) {
    uint32_t name_at = layout.sections_at + i * uint32_t(kSectionHeaderSize);
    // The length is given because the name is padded with zero bytes, at which a plain literal
    // would end. The new name is 8 characters as well, so nothing in the header moves.
    if (image_bytes->compare(name_at, 8, std::string(".rsrc\0\0\0", 8)) == 0) {
      image_bytes->replace(name_at, 8, ".oldrsrc");
    }
  }
  std::string header(kSectionHeaderSize, '\0');
  header.replace(0, 5, ".rsrc");
  // The header takes the true length as the virtual size and the padded length as the raw size,
  // for example 0x1234 and 0x1400.
  Put32(&header, 8, uint32_t(section.size()));
  Put32(&header, 12, rva);
  Put32(&header, 16, raw_size);
  Put32(&header, 20, raw_at);
  Put32(&header, 36, kResourceSectionFlags);
  image_bytes->replace(header_at, kSectionHeaderSize, header);

  // The image now has one more section, so the count and the totals in the headers have to follow.
  // Offsets 8, 56 and 64 of the optional header are the same for PE32 and PE32+.
  uint32_t pe = layout.optional_at - 24;
  Put16(image_bytes, pe + 6, uint16_t(layout.section_count + 1));
  uint32_t initialized = 0;
  Bytes(*image_bytes).U32(layout.optional_at + 8, &initialized);
  Put32(image_bytes, layout.optional_at + 8, initialized + raw_size);
  // The size of the loaded image must reach the aligned end of the new section, which is the last
  // one in memory.
  Put32(image_bytes, layout.optional_at + 56,
        AlignUp(rva + uint32_t(section.size()), layout.section_alignment));
  // The checksum no longer holds; 0 is what a linker writes when it computes none.
  Put32(image_bytes, layout.optional_at + 64, 0);
  // From here on the resource directory leads to the new tree, and the old one is no longer
  // reached.
  Put32(image_bytes, layout.resource_entry_at, rva);
  Put32(image_bytes, layout.resource_entry_at + 4, uint32_t(section.size()));
  return true;
}

}  // namespace packtool
