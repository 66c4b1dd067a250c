/*
 * Walks a medium folder into a flat list of files and looks files up in that list. ReadFolder
 * recurses depth first, checking names before it goes down, and adds files and sizes to one shared
 * Medium; ReadMedium starts the walk and then holds the totals against the cabinet's limits. The
 * lookup relies on the walk having refused names that differ only in ASCII case.
 */
#include "pack/tool/medium.h"

#include <algorithm>

#include "pack/tool/cabinet_limits.h"
#include "pack/tool/name_rules.h"
#include "pack/tool/tool_files.h"

namespace packtool {
namespace {

bool CanRead(const std::string& path) {
  FILE* file = OpenFile(path, "rb");
  if (!file) return false;
  char byte;
  // An empty file gives no byte but sets no error either, so it counts as readable.
  bool ok = fread(&byte, 1, 1, file) == 1 || !ferror(file);
  fclose(file);
  return ok;
}

bool ReadFolder(const std::string& path, const std::string& prefix, Medium* medium,
                std::string* problem) {
  std::vector<FolderEntry> entries;
  if (!ListFolder(path, &entries, problem)) return false;
  // The order in which the system lists a folder is not dependable, so sorting by bytes makes the
  // packing order repeatable.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  for (size_t i = 0; i < entries.size(); ++i) {
    const FolderEntry& entry = entries[i];
    std::string source = path + "/" + entry.name;
    std::string name = prefix + entry.name;
    std::string reason;
    if (!IsPortableName(entry.name, &reason)) {
      *problem = source + ": " + reason;
      return false;
    }
    // Comparing with all earlier names is needed because byte order can separate two spellings of
    // one name: README, Rabbit and Readme sort in just that order.
    for (size_t k = 0; k < i; ++k) {
      if (SameWindowsName(entries[k].name, entry.name)) {
        *problem = source + ": Windows takes it for " + path + "/" + entries[k].name;
        return false;
      }
    }
    // Checked before going down, so that a link to a folder above ends here too.
    if (name.size() > kMaxCabinetName) {
      *problem = source + ": the name in the cabinet would be longer than " +
                 std::to_string(kMaxCabinetName) + " bytes";
      return false;
    }
    if (entry.is_folder) {
      if (!ReadFolder(source, name + "\\", medium, problem)) return false;
    } else if (!entry.is_file) {
      *problem = source + ": not a file or a folder (or a link to nothing)";
      return false;
    } else if (!CanRead(source)) {
      *problem = "cannot read " + source;
      return false;
    } else {
      medium->files.push_back(MediumFile{source, name, entry.size});
      medium->total_size += entry.size;
    }
  }
  return true;
}

}  // namespace

// Files are appended, so the caller passes an empty Medium; after a failure it may be partly
// filled.
bool ReadMedium(const std::string& folder, Medium* medium, std::string* problem) {
  if (!ReadFolder(folder, "", medium, problem)) return false;
  if (medium->files.size() > kMaxCabinetFiles) {
    *problem = "the medium has " + std::to_string(medium->files.size()) +
               " files; a cabinet holds at most " + std::to_string(kMaxCabinetFiles);
    return false;
  }
  if (medium->total_size > kMaxCabinetBytes) {
    *problem = "the medium holds " + std::to_string(medium->total_size) +
               " bytes; a cabinet holds at most " + std::to_string(kMaxCabinetBytes);
    return false;
  }
  return true;
}

// The result points into the medium's file list and holds only while that list is unchanged. A
// request for bin/Tallow.EXE finds bin\tallow.exe.
const MediumFile* FindMediumFile(const Medium& medium, const std::string& name) {
  std::string wanted = name;
  std::replace(wanted.begin(), wanted.end(), '/', '\\');
  for (const MediumFile& file : medium.files) {
    if (SameWindowsName(file.name, wanted)) return &file;
  }
  return nullptr;
}

}  // namespace packtool
