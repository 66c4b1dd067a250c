// The one place that chooses the file store.
#include "platform/host/file_store.h"

#include "platform/host/disk_store.h"
#include "platform/host/host_internal.h"
#include "platform/host/host_platform.h"
#include "platform/host/memory_store.h"

namespace host {
namespace internal {
namespace {

struct Stores {
  DiskStore disk;
  MemoryStore memory;
  FileStore* chosen = &disk;
};

Stores& All() {
  static Stores stores;
  return stores;
}

}  // namespace

FileStore& Files() {
  return *All().chosen;
}

bool MemoryStoreChosen() {
  return All().chosen == &All().memory;
}

void ResetFileStores() {
  All().disk.Reset();
  All().memory.Reset();
  All().chosen = &All().disk;
}

}  // namespace internal

void UseMemoryFiles(bool use) {
  internal::Stores& stores = internal::All();
  stores.chosen = use ? static_cast<internal::FileStore*>(&stores.memory) : &stores.disk;
  // Turning memory files off forgets them.
  if (!use) stores.memory.Reset();
}

}  // namespace host
