// The dialog templates an executable carries: its RT_DIALOG resources, read from the PE file's
// resource directory by this reader alone (the checker runs on any platform, and reads files
// from strangers: every offset is checked before use).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "check/dialog_template.h"

namespace check {

struct DialogTemplates {
  std::vector<uint16_t> numbers;
  // As stored (UTF-16 code units narrowed; a unit above 0xFF becomes "?").
  std::vector<std::string> names;
  // The controls of numbers[i] and of names[i]: those of every language the template is
  // carried in, one after the other. Lists shorter than the names' mean no controls are known.
  std::vector<std::vector<DialogControl>> numberControls;
  std::vector<std::vector<DialogControl>> nameControls;

  bool HasNumber(int number) const;
  // Resource names compare without regard to ASCII case, as FindResource compares them.
  bool HasName(const std::string& name) const;
  // The controls of a template; null when the executable does not carry it.
  const std::vector<DialogControl>* ControlsOfNumber(int number) const;
  const std::vector<DialogControl>* ControlsOfName(const std::string& name) const;
};

// False, with the reason in `problem`, when the image is not a PE file whose resource directory
// can be read; an image without resources gives true and no templates.
bool ReadDialogTemplates(const unsigned char* image, size_t size, DialogTemplates* templates,
                         std::string* problem);

}  // namespace check
