#include "platform/win32/application_module.h"

namespace {

TModule* Current = nullptr;

}  // namespace

void SetApplicationModule(TModule* module) {
  Current = module;
}

TModule* ApplicationModule() {
  return Current;
}
