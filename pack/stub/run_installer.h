// Starting the unpacked installer with setup.exe's command line, and waiting for its end.
#pragma once

#include <windows.h>

namespace stub {

// The text of setup.exe's command line after its own program name (and the blanks after it).
const wchar_t* OwnArguments(const wchar_t* commandLine);

// Runs `folder`\`installer` as "installer" <arguments> <setup.exe's own arguments>, in the
// current directory setup.exe was started in, waits for its end and gives its exit code. False
// when it could not be started.
bool RunInstaller(const wchar_t* folder, const wchar_t* installer, const wchar_t* arguments,
                  DWORD* exitCode);

}  // namespace stub
