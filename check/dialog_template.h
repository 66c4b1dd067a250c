// The controls of one dialog template, read from its bytes in either layout Windows takes: the
// standard one (a DLGTEMPLATE header) and the extended one (DLGTEMPLATEEX, signature 0xFFFF).
// The bytes come from strangers' files: every read is checked against their end.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace check {

struct DialogControl {
  uint32_t id;
  // The window class the control is made of: a predefined class given by its ordinal as the
  // class's name ("Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"), an unknown
  // ordinal as "#N", a class given by name as stored (code units above 0xFF as "?").
  std::string className;
};

// Appends the template's controls in their order; false, with the reason in `problem`, when the
// bytes are cut short or of neither layout.
bool ReadDialogControls(const unsigned char* data, size_t size,
                        std::vector<DialogControl>* controls, std::string* problem);

// Window class names compare without regard to ASCII case, as Windows compares them.
bool IsClass(const DialogControl& control, const char* className);

}  // namespace check
