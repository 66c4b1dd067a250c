// What the dialog logic needs of a dialog's controls. The Windows dialog answers with the
// standard control messages; tests answer with a table of controls in memory.
#pragma once

#include <stddef.h>

#include "platform/handles.h"

// Control texts are read into buffers of this size (at most 511 characters).
constexpr size_t kControlTextSize = 512;

class DialogControls {
 public:
  virtual ~DialogControls() = default;

  virtual void SetCaption(const char* text) = 0;
  virtual void EnableControl(int id, bool enable) = 0;
  // 0 cleared, 1 checked, 2 indeterminate.
  virtual void SetCheck(int id, int state) = 0;
  virtual int GetCheck(int id) = 0;
  virtual void SetControlText(int id, const char* text) = 0;
  // At most size-1 characters, always terminated.
  virtual void GetControlText(int id, char* buffer, size_t size) = 0;
  // Index of the first item that begins with `prefix` (ASCII case ignored), or -1.
  virtual int FindListItem(int id, const char* prefix) = 0;
  // Adds an item; its index.
  virtual int AddListItem(int id, const char* text) = 0;
  // Makes the item the current selection of single- and multiple-selection lists alike.
  virtual void SelectListItem(int id, int index) = 0;
  // The current selection's text, cut to size-1 characters; false when nothing is selected.
  virtual bool GetSelectedListItem(int id, char* buffer, size_t size) = 0;
};

// A shown dialog: its controls, its window and its close.
class DialogWindow : public DialogControls {
 public:
  virtual WindowHandle Window() = 0;
  // Asks the close check, then ends the modal run with `result`.
  virtual void CloseWithResult(int result) = 0;
  // Queues WM_COMMAND `id`, without a control, to the dialog itself.
  virtual void PostSelfCommand(int id) = 0;
};
