// The undo of "font" records: the font resource goes and windows are told. Its entry in the
// font list is a "value" record of its own.
#include "journal/undo.h"
#include "platform/fonts.h"

namespace journal {

void UndoFont(const Record& record, const UndoContext&) {
  if (!fonts::Remove(record.Field(0))) return;  // not loaded (any more): nothing to announce
  fonts::BroadcastChange();
}

}  // namespace journal
