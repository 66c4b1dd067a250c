// UTF-8, the packer's own encoding, and the UTF-16 of Windows' wide functions.
#pragma once

#include <string>

namespace packtool {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const wchar_t* wide);

}  // namespace packtool
