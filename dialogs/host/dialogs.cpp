// The host has no display: a dialog a script asks for is never shown there.
#include "dialogs/dialog_command.h"

namespace {

class NoDisplay : public DialogAnswerSource {
 public:
  int Show(WindowHandle, InstallDialogLogic&) override { return kDialogNotShown; }
};

}  // namespace

DialogAnswerSource& InteractiveDialogs() {
  static NoDisplay source;
  return source;
}
