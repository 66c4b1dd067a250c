// The transcript for script authors: when the environment variable TALLOW_LOG names a file,
// every section run and every entry it runs is appended to that file as one line. Without the
// variable nothing is written and nothing else changes.
#pragma once

constexpr const char* kTranscriptVariable = "TALLOW_LOG";

// Reads TALLOW_LOG afresh (start-up, and tests that change it).
void OpenTranscript();
void CloseTranscript();

void TranscriptSectionBegin(const char* section, int depth);
void TranscriptEntry(const char* section, const char* key, const char* value, int status,
                     int depth);
void TranscriptSectionEnd(const char* section, int status, int depth);
// A free-form note, for decisions the author should see (a refused start section, a bound hit).
void TranscriptNote(const char* text);
