// Suggestions for misspelt names: the command word or section name nearest a text, by the
// number of letters to insert, delete or change (ASCII case ignored).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace check {

// The distance, or `limit` as soon as it is known to be at least `limit`.
size_t EditDistance(const std::string& a, const std::string& b, size_t limit = SIZE_MAX);

// The command word (from the command table) that the key most likely meant: the word nearest
// any beginning of the key of about the word's length.
std::string NearestCommandWord(const std::string& key);

// The candidate nearest `name`; empty when none is within a third of the name's length (at
// least one letter). Only the first kMaxCandidates candidates, and the first kMaxCompared
// characters of each text, are compared: a suggestion is a courtesy, and a damaged file may
// hold thousands of names.
constexpr size_t kMaxCandidates = 1000;
constexpr size_t kMaxCompared = 40;
std::string NearestName(const std::string& name, const std::vector<std::string>& candidates);

}  // namespace check
