#include "script/transcript.h"

#include <string.h>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/tstring.h"

namespace {

constexpr size_t kTranscriptPathSize = 1024;

TString TranscriptPath;

void Indent(TString& line, int depth) {
  for (int i = 0; i < depth; ++i) line.append("  ");
}

void AppendStatus(TString& line, int status) {
  char number[12];
  FormatInt(number, status);
  line.append(number);
}

void Write(TString& line) {
  line.append("\r\n");
  files::AppendToFile(TranscriptPath.c_str(), line.c_str(), line.size());
}

}  // namespace

void OpenTranscript() {
  char path[kTranscriptPathSize];
  if (sys::GetEnvironment(kTranscriptVariable, path, sizeof path) && path[0])
    TranscriptPath = path;
  else
    TranscriptPath.clear();
}

void CloseTranscript() {
  TranscriptPath.clear();
}

void TranscriptSectionBegin(const char* section, int depth) {
  if (TranscriptPath.empty()) return;
  TString line;
  Indent(line, depth);
  line.append("begin [");
  line.append(section);
  line.append("]");
  Write(line);
}

void TranscriptEntry(const char* section, const char* key, const char* value, int status,
                     int depth) {
  if (TranscriptPath.empty()) return;
  TString line;
  Indent(line, depth + 1);
  line.append("[");
  line.append(section);
  line.append("] ");
  line.append(key);
  line.append("=");
  line.append(value);
  line.append(" -> ");
  AppendStatus(line, status);
  Write(line);
}

void TranscriptSectionEnd(const char* section, int status, int depth) {
  if (TranscriptPath.empty()) return;
  TString line;
  Indent(line, depth);
  line.append("end [");
  line.append(section);
  line.append("] -> ");
  AppendStatus(line, status);
  Write(line);
}

void TranscriptNote(const char* text) {
  if (TranscriptPath.empty()) return;
  TString line("note: ");
  line.append(text);
  Write(line);
}
