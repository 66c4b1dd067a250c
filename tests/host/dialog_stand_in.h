// A dialog whose controls live in memory: what a test sets and reads in place of a person.
#pragma once

#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/install_dialog_logic.h"
#include "platform/tstring.h"

struct StandInList {
  std::vector<std::string> items;
  int selected = -1;
};

class StandInControls : public DialogWindow {
 public:
  void SetCaption(const char* text) override { caption = text; }
  void EnableControl(int id, bool enable) override { enabled[id] = enable; }
  void SetCheck(int id, int state) override { checks[id] = state; }
  int GetCheck(int id) override { return checks.count(id) ? checks[id] : 0; }
  void SetControlText(int id, const char* text) override { texts[id] = text; }
  void GetControlText(int id, char* buffer, size_t size) override {
    CopyTruncated(buffer, size, texts[id].c_str());
  }
  int FindListItem(int id, const char* prefix) override {
    const std::vector<std::string>& items = lists[id].items;
    for (size_t i = 0; i < items.size(); ++i)
      if (StartsWithNoCase(items[i].c_str(), prefix, strlen(prefix))) return static_cast<int>(i);
    return -1;
  }
  int AddListItem(int id, const char* text) override {
    lists[id].items.push_back(text);
    return static_cast<int>(lists[id].items.size() - 1);
  }
  void SelectListItem(int id, int index) override { lists[id].selected = index; }
  bool GetSelectedListItem(int id, char* buffer, size_t size) override {
    StandInList& list = lists[id];
    if (list.selected < 0) return false;
    CopyTruncated(buffer, size, list.items[list.selected].c_str());
    return true;
  }

  WindowHandle Window() override { return reinterpret_cast<WindowHandle>(this); }
  // Like the framework's close: the close check first, when a dialog logic is attached.
  void CloseWithResult(int result) override {
    if (logic) logic->CloseCheck(*this);
    closes.push_back(result);
  }
  void PostSelfCommand(int id) override { posted.push_back(id); }

  InstallDialogLogic* logic = nullptr;
  std::string caption;
  std::map<int, bool> enabled;
  std::map<int, int> checks;
  std::map<int, std::string> texts;
  std::map<int, StandInList> lists;
  std::vector<int> closes;
  std::vector<int> posted;
};
