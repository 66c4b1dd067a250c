// The cabinet through the compression interface (FCI) of Windows' own cabinet.dll, loaded from
// the system directory only. FCI hands every file name to the callbacks below, which take them
// as UTF-8 and open them through the wide functions.
#include <fcntl.h>
#include <windows.h>
// After windows.h, which it builds on.
#include <fci.h>

#include <string>

#include "pack/tool/cabinet_limits.h"
#include "pack/tool/cabinet_writer.h"
#include "pack/tool/win32/wide.h"
#include "platform/win32/dll_loading.h"

namespace packtool {
namespace {

struct FciFunctions {
  decltype(&FCICreate) create;
  decltype(&FCIAddFile) add_file;
  decltype(&FCIFlushCabinet) flush_cabinet;
  decltype(&FCIDestroy) destroy;
};

bool LoadFci(FciFunctions* fci) {
  HMODULE cabinet = dll::LoadFromSystemDirectory("cabinet.dll");
  return dll::FindExport(cabinet, "FCICreate", &fci->create) &&
         dll::FindExport(cabinet, "FCIAddFile", &fci->add_file) &&
         dll::FindExport(cabinet, "FCIFlushCabinet", &fci->flush_cabinet) &&
         dll::FindExport(cabinet, "FCIDestroy", &fci->destroy);
}

FNFCIALLOC(Allocate) {
  return HeapAlloc(GetProcessHeap(), 0, cb);
}
FNFCIFREE(Free) {
  HeapFree(GetProcessHeap(), 0, memory);
}

FNFCIOPEN(Open) {
  (void)pmode;
  (void)pv;
  DWORD access = (oflag & 3) == _O_RDONLY   ? GENERIC_READ
                 : (oflag & 3) == _O_WRONLY ? GENERIC_WRITE
                                            : GENERIC_READ | GENERIC_WRITE;
  DWORD creation;
  if (oflag & _O_CREAT) {
    creation = (oflag & _O_EXCL) ? CREATE_NEW : (oflag & _O_TRUNC) ? CREATE_ALWAYS : OPEN_ALWAYS;
  } else {
    creation = (oflag & _O_TRUNC) ? TRUNCATE_EXISTING : OPEN_EXISTING;
  }
  HANDLE file = CreateFileW(Wide(pszFile).c_str(), access, FILE_SHARE_READ, nullptr, creation,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *err = int(GetLastError());
    return -1;
  }
  return INT_PTR(file);
}

FNFCIREAD(Read) {
  (void)pv;
  DWORD done = 0;
  if (!ReadFile(HANDLE(hf), memory, cb, &done, nullptr)) {
    *err = int(GetLastError());
    return UINT(-1);
  }
  return done;
}

FNFCIWRITE(Write) {
  (void)pv;
  DWORD done = 0;
  if (!WriteFile(HANDLE(hf), memory, cb, &done, nullptr)) {
    *err = int(GetLastError());
    return UINT(-1);
  }
  return done;
}

FNFCICLOSE(Close) {
  (void)pv;
  if (!CloseHandle(HANDLE(hf))) {
    *err = int(GetLastError());
    return -1;
  }
  return 0;
}

FNFCISEEK(Seek) {
  (void)pv;
  static const DWORD kMethods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  DWORD at = SetFilePointer(HANDLE(hf), dist, nullptr, kMethods[seektype % 3]);
  if (at == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
    *err = int(GetLastError());
    return -1;
  }
  return __LONG32(at);
}

FNFCIDELETE(Delete) {
  (void)pv;
  if (!DeleteFileW(Wide(pszFile).c_str())) {
    *err = int(GetLastError());
    return -1;
  }
  return 0;
}

// FCI's scratch files, in the user's temporary folder under names not yet taken.
FNFCIGETTEMPFILE(TemporaryName) {
  (void)pv;
  wchar_t folder[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return FALSE;
  static unsigned counter = 0;
  char name[64];
  snprintf(name, sizeof name, "tallow-pack-%lu-%u.tmp", GetCurrentProcessId(), ++counter);
  std::string path = Utf8(folder) + name;
  if (path.size() + 1 > size_t(cbTempName)) return FALSE;
  memcpy(pszTempName, path.c_str(), path.size() + 1);
  return TRUE;
}

FNFCIFILEPLACED(Placed) {
  (void)pccab, (void)pszFile, (void)cbFile, (void)fContinuation, (void)pv;
  return 0;
}

// One cabinet only: the medium was checked to fit.
FNFCIGETNEXTCABINET(NextCabinet) {
  (void)pccab, (void)cbPrevCab, (void)pv;
  return FALSE;
}

FNFCISTATUS(Status) {
  (void)typeStatus, (void)cb1, (void)cb2, (void)pv;
  return 0;
}

// What the callbacks know of the file FCIAddFile is adding.
struct AddingFile {
  bool name_is_utf8 = false;
};

// Opens a medium file for FCI with its date, time and attributes. FCI stores the attributes
// given here with the file's name in the cabinet, so a name beyond ASCII is marked as UTF-8
// here too.
FNFCIGETOPENINFO(OpenInfo) {
  std::wstring path = Wide(pszName);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *err = int(GetLastError());
    return -1;
  }
  BY_HANDLE_FILE_INFORMATION info;
  FILETIME local;
  if (!GetFileInformationByHandle(file, &info) ||
      !FileTimeToLocalFileTime(&info.ftLastWriteTime, &local) ||
      !FileTimeToDosDateTime(&local, pdate, ptime)) {
    *pdate = *ptime = 0;
    info.dwFileAttributes = 0;
  }
  *pattribs = USHORT(info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                              FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
  if (static_cast<AddingFile*>(pv)->name_is_utf8) *pattribs |= _A_NAME_IS_UTF;
  return INT_PTR(file);
}

const char* FciFailure(int code) {
  switch (code) {
    case FCIERR_OPEN_SRC:
      return "cannot open a file of the medium";
    case FCIERR_READ_SRC:
      return "cannot read a file of the medium";
    case FCIERR_ALLOC_FAIL:
      return "out of memory";
    case FCIERR_TEMP_FILE:
      return "cannot write a temporary file";
    case FCIERR_BAD_COMPR_TYPE:
      return "the compression is not known";
    case FCIERR_CAB_FILE:
      return "cannot write the cabinet";
    case FCIERR_MCI_FAIL:
      return "the compression failed";
    default:
      return "the medium does not fit one cabinet";
  }
}

bool NeedsUtf8Flag(const std::string& name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace

bool WriteCabinet(const Medium& medium, Compression compression, const std::string& cabinet_path,
                  std::string* problem) {
  FciFunctions fci;
  if (!LoadFci(&fci)) {
    *problem = "cannot load the cabinet support of Windows (cabinet.dll)";
    return false;
  }
  CCAB cab = {};
  cab.cb = 0x7FFFFFFF;
  cab.cbFolderThresh = 0x7FFFFFFF;
  cab.iCab = 1;
  cab.setID = 0x7A11;
  size_t split = cabinet_path.find_last_of("\\/");
  std::string folder = split == std::string::npos ? "" : cabinet_path.substr(0, split + 1);
  std::string name = split == std::string::npos ? cabinet_path : cabinet_path.substr(split + 1);
  if (folder.size() >= sizeof cab.szCabPath || name.size() >= sizeof cab.szCab) {
    *problem = "the output's folder path is too long for the cabinet support of Windows";
    return false;
  }
  memcpy(cab.szCabPath, folder.c_str(), folder.size() + 1);
  memcpy(cab.szCab, name.c_str(), name.size() + 1);

  ERF error = {};
  AddingFile adding;
  HFCI context = fci.create(&error, Placed, Allocate, Free, Open, Read, Write, Close, Seek, Delete,
                            TemporaryName, &cab, &adding);
  if (!context) {
    *problem = std::string("cannot start the cabinet: ") + FciFailure(error.erfOper);
    return false;
  }
  TCOMP type = compression == Compression::kMszip ? tcompTYPE_MSZIP : tcompTYPE_NONE;
  bool ok = true;
  for (const MediumFile& file : medium.files) {
    std::string source = file.source;
    std::string stored = file.name;
    adding.name_is_utf8 = NeedsUtf8Flag(file.name);
    if (!fci.add_file(context, &source[0], &stored[0], FALSE, NextCabinet, Status, OpenInfo,
                      type)) {
      *problem = std::string(FciFailure(error.erfOper)) + ": " + file.source;
      ok = false;
      break;
    }
  }
  if (ok && !fci.flush_cabinet(context, FALSE, NextCabinet, Status)) {
    *problem = std::string("cannot finish the cabinet: ") + FciFailure(error.erfOper);
    ok = false;
  }
  fci.destroy(context);
  return ok;
}

}  // namespace packtool
