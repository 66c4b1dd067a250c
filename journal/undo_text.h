// Texts the undo builds: transcript places ("key\name", "file [section] entry") and quoted
// profile text, in one shared buffer.
#pragma once

namespace journal {

// The five texts one after the other, cut to fit; valid until the next call.
const char* Joined(const char* a, const char* b, const char* c, const char* d = "",
                   const char* e = "");

}  // namespace journal
