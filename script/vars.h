// The variable table: named, unexpanded texts, looked up by exact (case-sensitive) name.
#pragma once

#include <stdint.h>

#include "platform/tstring.h"

struct TVariable {
  TString Name;
  TString Value;
  int32_t ReadOnly = 0;
};

// A counted vector of records held by value. It grows by four records at a time and never
// removes or reorders one, so an index stays valid for the table's life (addresses do not).
class TVars {
 public:
  static constexpr int kGrowthStep = 4;

  TVars();
  ~TVars();
  TVars(const TVars&) = delete;
  TVars& operator=(const TVars&) = delete;

  // Index of the first record named `name`, or -1.
  int FindVariable(const char* name) const;
  int FindVariable(const char* name, size_t length) const;
  // FindVariable, appending a writable, empty record when there is none. Never -1.
  int FindOrAddVariable(const char* name);
  // Appends a copy without searching (start-up's built-ins).
  bool AppendVariable(const TVariable& variable);

  int Count() const { return count_; }
  TVariable& operator[](int index) { return records_[index]; }
  const TVariable& operator[](int index) const { return records_[index]; }

 private:
  void Grow();

  TVariable* records_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
};

// The one table of the running script; null outside a script run.
extern TVars* Vars;
