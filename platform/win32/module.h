// TModule: a loaded executable module with a name, the owner of resources.
#pragma once

#include <windows.h>

class TModule {
 public:
  TModule(const char* name, HINSTANCE instance) : name_(name), instance_(instance) {}
  virtual ~TModule() = default;

  const char* GetName() const { return name_; }
  HINSTANCE GetInstance() const { return instance_; }

 private:
  const char* name_;
  HINSTANCE instance_;
};
