#include "script/vars.h"

#include <stdlib.h>
#include <string.h>

#include <new>

TVars* Vars = nullptr;

TVars::TVars() {
  Grow();
}

TVars::~TVars() {
  for (int i = 0; i < count_; ++i) records_[i].~TVariable();
  free(records_);
}

void TVars::Grow() {
  // The table grows by a fixed step and copies its records over, so addresses change and
  // callers keep indices.
  int capacity = capacity_ + kGrowthStep;
  auto* records = static_cast<TVariable*>(malloc(sizeof(TVariable) * capacity));
  if (!records) abort();
  for (int i = 0; i < count_; ++i) {
    new (&records[i]) TVariable(records_[i]);
    records_[i].~TVariable();
  }
  free(records_);
  records_ = records;
  capacity_ = capacity;
}

int TVars::FindVariable(const char* name) const {
  return FindVariable(name, strlen(name));
}

int TVars::FindVariable(const char* name, size_t length) const {
  for (int i = 0; i < count_; ++i) {
    const TString& candidate = records_[i].Name;
    if (candidate.size() == length && memcmp(candidate.c_str(), name, length) == 0) return i;
  }
  return -1;
}

int TVars::FindOrAddVariable(const char* name) {
  int index = FindVariable(name);
  if (index >= 0) return index;
  TVariable variable;
  variable.Name = name;
  AppendVariable(variable);
  return count_ - 1;
}

bool TVars::AppendVariable(const TVariable& variable) {
  if (count_ == capacity_) Grow();
  new (&records_[count_]) TVariable(variable);
  ++count_;
  return true;
}
