/*
 * Reads a program image from a string of its bytes without loading it. Image.Parse checks the
 * headers and notes where the section table and the directories are; the other lookups depend on
 * that and come after it. Tables and names are given as relative virtual addresses, which
 * Image.Offset turns into file offsets through the sections before ReadAt copies a record out.
 * ReadNames uses this for both the import and the delay-load table, and a position outside the
 * file makes the whole read return false.
 */
#include "tests/e2e/pe_imports.h"

#include <string.h>
#include <windows.h>

namespace e2e {
namespace {

// Reads a record of the image at `offset`; false when it does not lie wholly in the file.
template <typename Record>
bool ReadAt(const std::string& image, size_t offset, Record* record) {
  // The first test keeps the unsigned subtraction from wrapping, and subtracting avoids a sum that
  // could overflow. In a file of 100 bytes a 20-byte record at offset 90 has 10 bytes left and is
  // refused.
  if (offset > image.size() || image.size() - offset < sizeof(Record)) return false;
  // Copied instead of cast to a pointer, as a record may lie at an offset not aligned for its
  // type.
  memcpy(record, image.data() + offset, sizeof(Record));
  return true;
}

// Keeps a reference to the bytes, not a copy, so the string must outlive the object.
class Image {
 public:
  explicit Image(const std::string& bytes) : bytes_(bytes) {}

  // Headers and the two directories; false for anything but a 32-bit or 64-bit program image.
  bool Parse() {
    IMAGE_DOS_HEADER dos;
    if (!ReadAt(bytes_, 0, &dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return false;
    // e_lfanew is signed; a negative value becomes a huge offset here, which the next ReadAt
    // refuses.
    size_t at = static_cast<size_t>(dos.e_lfanew);
    DWORD signature;
    IMAGE_FILE_HEADER file;
    if (!ReadAt(bytes_, at, &signature) || signature != IMAGE_NT_SIGNATURE) return false;
    if (!ReadAt(bytes_, at + sizeof signature, &file)) return false;
    size_t optional = at + sizeof signature + sizeof file;
    // The magic number picks the layout: the 32-bit and 64-bit optional headers have fields of
    // different widths, so their directories lie at different offsets.
    WORD magic;
    if (!ReadAt(bytes_, optional, &magic)) return false;
    if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
      if (!ReadDirectories<IMAGE_OPTIONAL_HEADER32>(optional)) return false;
    } else if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
      if (!ReadDirectories<IMAGE_OPTIONAL_HEADER64>(optional)) return false;
    } else {
      return false;
    }
    // The section table follows the optional header at the size the file states, which need not
    // equal that of the structure.
    sections_ = optional + file.SizeOfOptionalHeader;
    sectionCount_ = file.NumberOfSections;
    return true;
  }

  const IMAGE_DATA_DIRECTORY& imports() const { return imports_; }
  const ImageLoadFacts& loadFacts() const { return loadFacts_; }

  bool HasSection(const char* name) const {
    for (size_t i = 0; i < sectionCount_; ++i) {
      IMAGE_SECTION_HEADER section;
      if (!ReadAt(bytes_, sections_ + i * sizeof section, &section)) return false;
      // A section name of the full eight characters has no terminating zero, so the comparison
      // stops at the field's size.
      if (strncmp(reinterpret_cast<const char*>(section.Name), name, sizeof section.Name) == 0) {
        return true;
      }
    }
    return false;
  }
  const IMAGE_DATA_DIRECTORY& delayImports() const { return delayImports_; }

  // The file offset of a relative virtual address; false when no section holds it.
  bool Offset(DWORD rva, size_t* offset) const {
    for (size_t i = 0; i < sectionCount_; ++i) {
      IMAGE_SECTION_HEADER section;
      if (!ReadAt(bytes_, sections_ + i * sizeof section, &section)) return false;
      DWORD size = section.Misc.VirtualSize > section.SizeOfRawData ? section.Misc.VirtualSize
                                                                    : section.SizeOfRawData;
      // Testing the lower bound first keeps the subtraction from wrapping. For a section at
      // address 0x2000 with its data at file offset 0x600, address 0x2010 becomes 0x610.
      if (rva >= section.VirtualAddress && rva - section.VirtualAddress < size) {
        *offset = section.PointerToRawData + (rva - section.VirtualAddress);
        return *offset < bytes_.size();
      }
    }
    return false;
  }

  bool Text(DWORD rva, std::string* text) const {
    size_t offset;
    if (!Offset(rva, &offset)) return false;
    size_t end = bytes_.find('\0', offset);
    if (end == std::string::npos) return false;
    text->assign(bytes_, offset, end - offset);
    return true;
  }

 private:
  template <typename OptionalHeader>
  bool ReadDirectories(size_t at) {
    OptionalHeader header;
    if (!ReadAt(bytes_, at, &header)) return false;
    IMAGE_DATA_DIRECTORY empty = {0, 0};
    // The header says how many directory entries it has; one at or past that count is taken as
    // absent. With a count of 1, only entry 0 exists, so the import table at index 1 is left
    // empty.
    DWORD count = header.NumberOfRvaAndSizes;
    imports_ = count > IMAGE_DIRECTORY_ENTRY_IMPORT
                   ? header.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT]
                   : empty;
    delayImports_ = count > IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT
                        ? header.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT]
                        : empty;
    loadFacts_.dllCharacteristics = header.DllCharacteristics;
    loadFacts_.fileAlignment = header.FileAlignment;
    loadFacts_.relocationsSize = count > IMAGE_DIRECTORY_ENTRY_BASERELOC
                                     ? header.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size
                                     : 0;
    return true;
  }

  const std::string& bytes_;
  size_t sections_ = 0;
  size_t sectionCount_ = 0;
  IMAGE_DATA_DIRECTORY imports_ = {0, 0};
  IMAGE_DATA_DIRECTORY delayImports_ = {0, 0};
  ImageLoadFacts loadFacts_;
};

// Walks a table of `Descriptor` records up to the one whose name is zero, adding each name.
template <typename Descriptor, typename NameOf>
bool ReadNames(const Image& image, const std::string& bytes, DWORD rva, NameOf nameOf,
               std::vector<std::string>* names) {
  // Address zero means the image has no such table, which is a success without names.
  if (rva == 0) return true;
  size_t offset;
  if (!image.Offset(rva, &offset)) return false;
  // The end is found by the zero name alone; the directory's size is not consulted. Names added
  // before a failure stay in the list.
  for (;; offset += sizeof(Descriptor)) {
    Descriptor descriptor;
    if (!ReadAt(bytes, offset, &descriptor)) return false;
    DWORD nameRva = nameOf(descriptor);
    if (nameRva == 0) return true;
    std::string name;
    if (!image.Text(nameRva, &name)) return false;
    names->push_back(name);
  }
}

}  // namespace

// Appends to `names` without clearing it, imports before delay-loaded DLLs, and a DLL named in
// both tables appears twice.
bool ReadImportedDlls(const std::string& bytes, std::vector<std::string>* names) {
  Image image(bytes);
  if (!image.Parse()) return false;
  return ReadNames<IMAGE_IMPORT_DESCRIPTOR>(
             image, bytes, image.imports().VirtualAddress,
             [](const IMAGE_IMPORT_DESCRIPTOR& d) { return d.Name; }, names) &&
         ReadNames<IMAGE_DELAYLOAD_DESCRIPTOR>(
             image, bytes, image.delayImports().VirtualAddress,
             [](const IMAGE_DELAYLOAD_DESCRIPTOR& d) { return d.DllNameRVA; }, names);
}

bool ReadImageLoadFacts(const std::string& bytes, ImageLoadFacts* facts) {
  Image image(bytes);
  if (!image.Parse()) return false;
  *facts = image.loadFacts();
  // Set after the copy above, which would overwrite it with the default false that Parse leaves in
  // place.
  facts->relocationSection = image.HasSection(".reloc");
  return true;
}

}  // namespace e2e
