/*
 * Checks that a variable table hands out indices that stay valid while it grows, finds names by
 * their exact bytes, and creates missing variables writable and empty.
 */
#include "script/vars.h"

#include <gtest/gtest.h>

namespace {

TEST(VariableTable, KeepsIndicesAndValuesAsItGrows) {
  TVars table;
  int first = table.FindOrAddVariable("first");
  table[first].Value = "one";
  // "first" holds index 0, so the hundred names added here take 1 to 100 and "99" ends at index
  // 100.
  for (int i = 0; i < 100; ++i) table.FindOrAddVariable(std::to_string(i).c_str());
  EXPECT_EQ(table.Count(), 101);
  EXPECT_EQ(table.FindVariable("first"), first);
  EXPECT_STREQ(table[first].Value.c_str(), "one");
  EXPECT_STREQ(table[100].Name.c_str(), "99");
}

TEST(VariableTable, NamesCompareByteForByte) {
  TVars table;
  int upper = table.FindOrAddVariable("DIR");
  EXPECT_EQ(table.FindVariable("Dir"), -1);
  EXPECT_EQ(table.FindVariable("DIR"), upper);
  EXPECT_EQ(table.FindOrAddVariable("DIR"), upper);
  EXPECT_EQ(table.Count(), 1);
  // An empty name is a key like the others; it is added after the count check, which expects one
  // variable.
  int empty = table.FindOrAddVariable("");
  EXPECT_EQ(table.FindVariable(""), empty);
}

TEST(VariableTable, AddedVariablesAreWritableAndEmpty) {
  TVars table;
  TVariable builtin;
  builtin.Name = "WINDIR";
  builtin.Value = "c:\\windows";
  builtin.ReadOnly = 1;
  table.AppendVariable(builtin);
  int added = table.FindOrAddVariable("NEW");
  EXPECT_EQ(table[added].ReadOnly, 0);
  EXPECT_TRUE(table[added].Value.empty());
  EXPECT_EQ(table[table.FindVariable("WINDIR")].ReadOnly, 1);
}

}  // namespace
