// TModule: a loaded executable module with a name, the owner of resources.
#pragma once

#include <windows.h>

#include "platform/tstring.h"

class TModule {
 public:
  TModule(const char* name, HINSTANCE instance) : name_(name), instance_(instance) {}
  virtual ~TModule() = default;
  TModule(const TModule&) = delete;
  TModule& operator=(const TModule&) = delete;

  // The module keeps its own copy: the name can be changed while windows that show it live.
  const char* GetName() const { return name_.c_str(); }
  void SetName(const char* name) { name_ = name; }
  HINSTANCE GetInstance() const { return instance_; }

 private:
  TString name_;
  HINSTANCE instance_;
};
