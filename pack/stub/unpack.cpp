#include "pack/stub/unpack.h"

#include <windows.h>
// After windows.h: the cabinet API's declarations use its types.
#include <fdi.h>

#include "pack/entry_name.h"
#include "pack/stub/memory.h"
#include "pack/stub/wide_text.h"
#include "platform/win32/dll_loading.h"

namespace stub {
namespace {

using FdiCreateFunction = HFDI(DIAMONDAPI*)(PFNALLOC, PFNFREE, PFNOPEN, PFNREAD, PFNWRITE, PFNCLOSE,
                                            PFNSEEK, int, PERF);
using FdiCopyFunction = BOOL(DIAMONDAPI*)(HFDI, char*, char*, int, PFNFDINOTIFY, PFNFDIDECRYPT,
                                          void*);
using FdiDestroyFunction = BOOL(DIAMONDAPI*)(HFDI);

// Everything FDI's callbacks reach. FDI opens "files" only through pfnopen, for the cabinet;
// the files it writes are the ones the notification opens. Both kinds of handle FDI holds are
// pointers to a Stream.
struct Stream {
  bool cabinet;
  HANDLE file;        // the written file (the cabinet is read through the SelfFile)
  uint32_t position;  // in the cabinet
};

struct Session {
  const SelfFile* self;
  uint32_t cabinet_offset;
  uint32_t cabinet_size;
  WideBuffer* path;  // the folder, then each entry's full path in turn
  size_t folder_length;
  UnpackResult result;
  // The file being written, until its notification closes it: closed after a failed unpack
  // too, so that the folder can be removed.
  Stream* open_entry;
};

// The origins FDI seeks from, as the C library numbers them.
constexpr int kFromStart = 0;
constexpr int kFromPosition = 1;

// FDI's callbacks have no context argument but the notification's; one unpack runs at a time.
Session* current = nullptr;

void* DIAMONDAPI AllocateBlock(ULONG size) {
  return Allocate(size);
}
void DIAMONDAPI FreeBlock(void* block) {
  Release(block);
}

INT_PTR DIAMONDAPI OpenCabinet(char*, int, int) {
  Stream* stream = static_cast<Stream*>(Allocate(sizeof(Stream)));
  if (!stream) return -1;
  stream->cabinet = true;
  stream->file = INVALID_HANDLE_VALUE;
  stream->position = 0;
  return reinterpret_cast<INT_PTR>(stream);
}

UINT DIAMONDAPI ReadStream(INT_PTR handle, void* to, UINT size) {
  Stream* stream = reinterpret_cast<Stream*>(handle);
  if (!stream->cabinet) return static_cast<UINT>(-1);
  uint32_t left = current->cabinet_size - stream->position;
  if (size > left) size = left;
  if (size > 0 &&
      !current->self->Read(uint64_t(current->cabinet_offset) + stream->position, to, size)) {
    return static_cast<UINT>(-1);
  }
  stream->position += size;
  return size;
}

UINT DIAMONDAPI WriteStream(INT_PTR handle, void* from, UINT size) {
  Stream* stream = reinterpret_cast<Stream*>(handle);
  DWORD written = 0;
  if (stream->cabinet || !WriteFile(stream->file, from, size, &written, nullptr) ||
      written != size) {
    return static_cast<UINT>(-1);
  }
  return size;
}

int DIAMONDAPI CloseStream(INT_PTR handle) {
  Stream* stream = reinterpret_cast<Stream*>(handle);
  if (!stream->cabinet) {
    CloseHandle(stream->file);
    if (current->open_entry == stream) current->open_entry = nullptr;
  }
  Release(stream);
  return 0;
}

LONG DIAMONDAPI SeekStream(INT_PTR handle, LONG distance, int origin) {
  Stream* stream = reinterpret_cast<Stream*>(handle);
  if (!stream->cabinet) return -1;
  int64_t base = origin == kFromStart      ? 0
                 : origin == kFromPosition ? int64_t(stream->position)
                                           : int64_t(current->cabinet_size);
  int64_t target = base + distance;
  if (target < 0 || target > current->cabinet_size) return -1;
  stream->position = static_cast<uint32_t>(target);
  return static_cast<LONG>(target);
}

// Creates every folder on the way to the entry's full path in current->path.
bool CreateParentFolders() {
  wchar_t* units = current->path->units();
  for (size_t i = current->folder_length + 1; i < current->path->length(); ++i) {
    if (units[i] != L'\\') continue;
    units[i] = 0;
    bool made = CreateDirectoryW(units, nullptr);
    DWORD attributes = made ? 0 : GetFileAttributesW(units);
    units[i] = L'\\';
    // Only folders this unpack made: never one a reparse point leads elsewhere.
    if (!made &&
        (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
      return false;
    }
  }
  return true;
}

// The entry's name as UTF-16 appended to the folder in current->path; false when it is
// refused.
bool SetEntryPath(const char* name, bool utf8) {
  wchar_t wide[MAX_PATH];
  int length = 0;
  if (name[0]) {
    length = MultiByteToWideChar(utf8 ? CP_UTF8 : CP_ACP, MB_ERR_INVALID_CHARS, name, -1, wide,
                                 MAX_PATH) -
             1;
  }
  if (length <= 0 || !pack::IsSafeEntryName(reinterpret_cast<const char16_t*>(wide), length)) {
    return false;
  }
  for (int i = 0; i < length; ++i) {
    if (wide[i] == L'/') wide[i] = L'\\';
  }
  current->path->Truncate(current->folder_length);
  current->path->Append(L'\\');
  current->path->Append(wide, length);
  // Plain paths only: longer ones would need the "\\?\" form to be opened at all.
  return current->path->ok() && current->path->length() < MAX_PATH;
}

INT_PTR OpenEntry(FDINOTIFICATION* note) {
  if (!SetEntryPath(note->psz1, note->attribs & _A_NAME_IS_UTF)) {
    current->result = UnpackResult::kRefusedName;
    return -1;
  }
  Stream* stream = static_cast<Stream*>(Allocate(sizeof(Stream)));
  if (!stream) return -1;
  stream->cabinet = false;
  stream->file = CreateParentFolders()
                     ? CreateFileW(current->path->text(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr)
                     : INVALID_HANDLE_VALUE;
  if (stream->file == INVALID_HANDLE_VALUE) {
    Release(stream);
    return -1;
  }
  current->open_entry = stream;
  return reinterpret_cast<INT_PTR>(stream);
}

// The entry is written: it gets the time and the attributes the cabinet gives it.
INT_PTR CloseEntry(FDINOTIFICATION* note) {
  Stream* stream = reinterpret_cast<Stream*>(note->hf);
  FILETIME local, written;
  if (DosDateTimeToFileTime(note->date, note->time, &local) &&
      LocalFileTimeToFileTime(&local, &written)) {
    SetFileTime(stream->file, nullptr, nullptr, &written);
  }
  CloseStream(note->hf);
  DWORD attributes = note->attribs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  if (attributes) SetFileAttributesW(current->path->text(), attributes);
  return TRUE;
}

INT_PTR DIAMONDAPI Notify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION note) {
  switch (type) {
    case fdintCOPY_FILE:
      return OpenEntry(note);
    case fdintCLOSE_FILE_INFO:
      return CloseEntry(note);
    case fdintPARTIAL_FILE:
    case fdintNEXT_CABINET:
      // One cabinet holds the whole medium: an entry continued elsewhere is damage.
      return -1;
    default:
      return 0;
  }
}

}  // namespace

UnpackResult UnpackCabinet(const SelfFile& file, uint32_t offset, uint32_t size,
                           const wchar_t* folder) {
  HMODULE cabinet = dll::LoadFromSystemDirectory("cabinet.dll");
  FdiCreateFunction create;
  FdiCopyFunction copy;
  FdiDestroyFunction destroy;
  if (!dll::FindExport(cabinet, "FDICreate", &create) ||
      !dll::FindExport(cabinet, "FDICopy", &copy) ||
      !dll::FindExport(cabinet, "FDIDestroy", &destroy)) {
    return UnpackResult::kNoCabinetSupport;
  }
  wchar_t* units = static_cast<wchar_t*>(Allocate(MAX_PATH * sizeof(wchar_t)));
  if (!units) return UnpackResult::kFailed;
  WideBuffer path(units, MAX_PATH);
  path.Append(folder);
  Session session = {&file, offset, size, &path, path.length(), UnpackResult::kFailed, nullptr};
  current = &session;
  ERF error;
  HFDI context = create(AllocateBlock, FreeBlock, OpenCabinet, ReadStream, WriteStream, CloseStream,
                        SeekStream, cpuUNKNOWN, &error);
  if (context) {
    // The name is only handed back to OpenCabinet, which reads setup.exe itself.
    char name[] = "setup.cab";
    char directory[] = "";
    if (copy(context, name, directory, 0, Notify, nullptr, nullptr) && path.ok()) {
      session.result = UnpackResult::kDone;
    }
    destroy(context);
  }
  if (session.open_entry) CloseStream(reinterpret_cast<INT_PTR>(session.open_entry));
  current = nullptr;
  Release(units);
  return session.result;
}

}  // namespace stub
