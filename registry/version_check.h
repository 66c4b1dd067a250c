// "version": runs one of three sections depending on the versions of the product already
// recorded in the registry. "uninstall": starts the uninstaller a product has recorded.
#pragma once

#include <stddef.h>

#include "script/procedure.h"

// Each entry of a version section is read into a buffer of this size.
constexpr size_t kVersionEntrySize = 261;
// Uninstall command lines are read into a MAX_PATH buffer; a longer one is not started.
constexpr size_t kUninstallCommandSize = 260;

constexpr const char* kProductKeyPrefix = "Software\\";
constexpr const char* kUninstallListPath =
    "LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr const char* kUninstallStringName = "\\UninstallString";

// `section` names the version section (not expanded); the outcome's section runs as a
// procedure in the same context window.
int CommandVersion(const char* section, const Procedure& procedure);
int CommandUninstall(const char* product, const Procedure& procedure);
