// Filling a dialog's controls from variables and reading them back: the comma, number and
// blank rules of each control entry.
#include "dialogs/control_entries.h"

#include <string>

#include "dialog_stand_in.h"
#include "script_fixture.h"

namespace {

class ControlEntriesTest : public ScriptTest {
 protected:
  int Apply(const char* key, const char* value) { return ApplyControlEntry(key, value, dialog_); }
  int Collect(const char* key, const char* value) {
    return CollectControlEntry(key, value, dialog_, *Vars);
  }
  StandInControls dialog_;
};

TEST(LeadingNumberTest, ReadsLikeTheRuntime) {
  struct Case {
    const char* text;
    int number;
  } cases[] = {{"12", 12},
               {"  7abc", 7},
               {"-3,x", -3},
               {"+4", 4},
               {"x1", 0},
               {"", 0},
               {"%STATE%, OPT", 0},
               {"\t20a", 20},
               {"99999999999", 2147483647},
               {"-99999999999", -2147483647 - 1}};
  for (const Case& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.number) << c.text;
}

TEST_F(ControlEntriesTest, TitleAndEnableUseTheExpandedValue) {
  SetVar("NAME", "Sample");
  EXPECT_EQ(Apply("TITLE", "Install %NAME%"), 0);
  EXPECT_EQ(dialog_.caption, "Install Sample");
  // The length of the expanded text is the flag: "0" enables, an undefined variable disables.
  struct Case {
    const char* key;
    const char* value;
    int id;
    bool enabled;
  } cases[] = {{"enable3", "", 3, false},
               {"enable3", "0", 3, true},
               {"Enable 4x", "%NAME%", 4, true},
               {"enable5", "%UNDEFINED%", 5, false},
               {"enable", "yes", 0, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(Apply(c.key, c.value), 0) << c.key;
    EXPECT_EQ(dialog_.enabled.at(c.id), c.enabled) << c.key << "=" << c.value;
  }
}

TEST_F(ControlEntriesTest, CheckBoxStateIsTheNumberAsWritten) {
  SetVar("STATE", "1");
  struct Case {
    const char* value;
    int state;
  } cases[] = {{"1, OPT, yes", 1}, {"%STATE%, OPT, yes", 0}, {" 2,OPT,x", 2}, {"0", 0}, {"", 0}};
  for (const Case& c : cases) {
    dialog_.checks[7] = -1;
    EXPECT_EQ(Apply("checkbox7", c.value), 0) << c.value;
    EXPECT_EQ(dialog_.checks[7], c.state) << c.value;
  }
}

TEST_F(ControlEntriesTest, TextShowsTheTrimmedExpansionAfterTheFirstComma) {
  SetVar("DIR", "C:\\Program Files\\Sample");
  struct Case {
    const char* value;
    int status;
    const char* shown;  // null: the control is not touched
  } cases[] = {
      {"TARGET, %DIR%", 0, "C:\\Program Files\\Sample"},
      {"TARGET,   two words  ", 0, "two words"},
      {"TARGET, a, b", 0, "a, b"},
      {"TARGET,", 0, ""},
      {"TARGET", 1, nullptr},
      // A failed expansion counts as empty, which has no comma.
      {"TARGET, %UNDEFINED%", 1, nullptr},
  };
  for (const Case& c : cases) {
    dialog_.texts.clear();
    EXPECT_EQ(Apply("text12", c.value), c.status) << c.value;
    if (c.shown)
      EXPECT_EQ(dialog_.texts.at(12), c.shown) << c.value;
    else
      EXPECT_EQ(dialog_.texts.count(12), 0u) << c.value;
  }
}

TEST_F(ControlEntriesTest, ListBoxAddsMissingItemsAndSelectsOnlyWhatItAdded) {
  EXPECT_EQ(Apply("listbox20a", "1, DRIVE, C:"), 0);
  EXPECT_EQ(Apply("listbox20b", "0, DRIVE, D:"), 0);
  StandInList& list = dialog_.lists[20];
  EXPECT_EQ(list.items, (std::vector<std::string>{"C:", "D:"}));
  EXPECT_EQ(list.selected, 0);

  // Filling again (after a button's section) adds nothing and keeps the person's choice.
  list.selected = 1;
  EXPECT_EQ(Apply("listbox20a", "1, DRIVE, C:"), 0);
  EXPECT_EQ(Apply("listbox20b", "0, DRIVE, D:"), 0);
  EXPECT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.selected, 1);

  // An item that begins with the text, in any ASCII case, counts as there.
  EXPECT_EQ(Apply("listbox20c", "1, DRIVE, d"), 0);
  EXPECT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.selected, 1);

  // A list box needs two commas; the selection number is read before expansion.
  SetVar("ONE", "1");
  EXPECT_EQ(Apply("listbox21", "1, DRIVE"), 1);
  EXPECT_EQ(Apply("listbox21", "%ONE%, DRIVE, E:  "), 0);
  EXPECT_EQ(dialog_.lists[21].items, (std::vector<std::string>{"E:"}));
  EXPECT_EQ(dialog_.lists[21].selected, -1);
}

TEST_F(ControlEntriesTest, OtherKeysAreIgnored) {
  for (const char* key : {"run", "button4", "ok1", "resid", "checkspace", "titles"})
    EXPECT_EQ(Apply(key, "no comma"), 0) << key;
  EXPECT_TRUE(dialog_.caption.empty());
  for (const char* key : {"run", "button4", "enable3", "title"})
    EXPECT_EQ(Collect(key, "no comma"), 0) << key;
}

TEST_F(ControlEntriesTest, CheckBoxReadBackSetsTheTextAfterTheCommaWhenChecked) {
  dialog_.checks[7] = 1;
  EXPECT_EQ(Collect("checkbox7", "1, OPT, yes"), 0);
  EXPECT_EQ(Var("OPT"), " yes");  // the blank after the comma stays

  SetVar("OPT", "before");
  dialog_.checks[7] = 0;
  EXPECT_EQ(Collect("checkbox7", "1, OPT, yes"), 0);
  EXPECT_EQ(Var("OPT"), "before");

  // Cleared: a new variable is made and stays empty.
  EXPECT_EQ(Collect("checkbox7", "1, NEWOPT, yes"), 0);
  EXPECT_EQ(Var("NEWOPT"), "");

  dialog_.checks[8] = 2;  // indeterminate counts as set
  EXPECT_EQ(Collect("checkbox8", "0 , SPACED ,on  "), 0);
  EXPECT_EQ(Var("SPACED"), "on");

  // Both commas are needed.
  EXPECT_EQ(Collect("checkbox7", "1"), 1);
  EXPECT_EQ(Collect("checkbox7", "1, ONLYVAR"), 1);
  EXPECT_EQ(Var("ONLYVAR"), "<none>");
}

TEST_F(ControlEntriesTest, TextAndListBoxReadBack) {
  dialog_.texts[12] = "D:\\Edited";
  EXPECT_EQ(Collect("text12", " TARGET , %PROGDIR%"), 0);
  EXPECT_EQ(Var("TARGET"), "D:\\Edited");
  EXPECT_EQ(Collect("text12", "TARGET"), 1);

  // A control text is read into 512 bytes.
  dialog_.texts[13] = std::string(600, 'x');
  EXPECT_EQ(Collect("text13", "LONG, x"), 0);
  EXPECT_EQ(Var("LONG"), std::string(511, 'x'));

  SetVar("DRIVE", "A:");
  dialog_.lists[20].items = {"C:", "D:"};
  EXPECT_EQ(Collect("listbox20", "1, DRIVE, C:"), 0);
  EXPECT_EQ(Var("DRIVE"), "A:");  // nothing selected
  dialog_.lists[20].selected = 1;
  EXPECT_EQ(Collect("listbox20", "1, DRIVE, C:"), 0);
  EXPECT_EQ(Var("DRIVE"), "D:");
  EXPECT_EQ(Collect("listbox20", "1 DRIVE C:"), 1);
  EXPECT_EQ(Collect("listbox20", "1, DRIVE"), 1);
}

TEST_F(ControlEntriesTest, ReadOnlyVariableStopsTheReadBack) {
  std::string windir = Var("WINDIR");
  dialog_.texts[12] = "elsewhere";
  EXPECT_EQ(Collect("text12", "WINDIR, x"), 1);
  EXPECT_EQ(Var("WINDIR"), windir);
}

}  // namespace
