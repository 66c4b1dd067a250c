// A small PE32+ image with a resource directory that holds the given dialog templates, made
// byte by byte for the tests of the checker's resource reader.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace check_test {

std::vector<unsigned char> MakeImage(const std::vector<std::string>& names,
                                     const std::vector<uint16_t>& numbers);

}  // namespace check_test
