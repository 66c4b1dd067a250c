#include "script/script_state.h"

#include "script/vars.h"

TString ScriptPath;
WindowHandle MainWindow = nullptr;
TString ErrorSection;
TString CaseValue;
TString DefaultCase;
bool CaseMatched = false;
TString IniTargetFile;
TString IniTargetSection;
uint32_t PlatformId = 0;
TString FontsKey;

void ResetScriptState() {
  ErrorSection.clear();
  CaseValue.clear();
  DefaultCase.clear();
  CaseMatched = false;
  IniTargetFile.clear();
  IniTargetSection.clear();
  DropVariables();
}

void StartVariables() {
  Vars = new TVars;
}

void DropVariables() {
  delete Vars;
  Vars = nullptr;
}
