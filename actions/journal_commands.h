// "journal" (write an uninstall script of everything the run changes from here on) and
// "rollback" (take a failed run back at its end). The journal itself is journal/journal.h.
#pragma once

// `path` names the uninstall script, expanded (the table's row). 1 when the run already
// journals to another file, or when the file cannot be made or is not a journal.
int CommandJournal(const char* path);
int CommandRollback();
