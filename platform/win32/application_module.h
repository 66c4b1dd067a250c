// The application's module, which "title" renames. Set by the application while it runs.
#pragma once

#include "platform/win32/module.h"

void SetApplicationModule(TModule* module);
// Null while no application runs.
TModule* ApplicationModule();
