// Taking back Program Manager groups and items.
#include "journal/undo.h"
#include "platform/program_manager.h"
#include "platform/tstring.h"

namespace journal {

void UndoGroup(const Record& record, const UndoContext&) {
  progman::Execute("DeleteGroup", record.Field(0));
}

void UndoGroupItem(const Record& record, const UndoContext& context) {
  // A group this journal made goes whole with its own record.
  if (context.Names("group", record.Field(0))) return;
  TString show(record.Field(0));
  show.append(",1");
  if (progman::Execute("ShowGroup", show.c_str())) progman::Execute("DeleteItem", record.Field(1));
}

}  // namespace journal
