// The cabinet through libgcab: one folder holding every file, read from disk as it is written.
#include <libgcab.h>

#include "pack/tool/cabinet_writer.h"

namespace packtool {
namespace {

// Takes over the error and frees it, so the caller's pointer must not be used afterwards. Returns
// false so that a caller can assign the result to ok.
bool Failed(GError* error, const std::string& what, std::string* problem) {
  *problem = what + ": " + (error ? error->message : "unknown error");
  if (error) g_error_free(error);
  return false;
}

}  // namespace

bool WriteCabinet(const Medium& medium, Compression compression, const std::string& cabinet_path,
                  std::string* problem) {
  GError* error = nullptr;
  GCabCabinet* cabinet = gcab_cabinet_new();
  GCabFolder* folder = gcab_folder_new(compression == Compression::kMszip ? GCAB_COMPRESSION_MSZIP
                                                                          : GCAB_COMPRESSION_NONE);
  bool ok = true;
  for (const MediumFile& file : medium.files) {
    GFile* source = g_file_new_for_path(file.source.c_str());
    GCabFile* entry = gcab_file_new_with_file(file.name.c_str(), source);
    // The entry holds its own reference to the source, so the local one can go at once.
    g_object_unref(source);
    // FALSE: a folder given as the source is not descended into.
    ok = gcab_folder_add_file(folder, entry, FALSE, nullptr, &error);
    g_object_unref(entry);
    if (!ok) {
      Failed(error, "cannot add " + file.source + " to the cabinet", problem);
      break;
    }
  }
  // Skipped when an entry failed, which keeps the first reason in problem.
  if (ok && !gcab_cabinet_add_folder(cabinet, folder, &error)) {
    ok = Failed(error, "cannot make the cabinet", problem);
  }
  g_object_unref(folder);
  if (ok) {
    GFile* target = g_file_new_for_path(cabinet_path.c_str());
    // No etag is checked and no backup is made of the file being replaced.
    GFileOutputStream* out =
        g_file_replace(target, nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, &error);
    g_object_unref(target);
    if (!out) {
      ok = Failed(error, "cannot write " + cabinet_path, problem);
    } else {
      if (!gcab_cabinet_write_simple(cabinet, G_OUTPUT_STREAM(out), nullptr, nullptr, nullptr,
                                     &error)) {
        ok = Failed(error, "cannot write the cabinet", problem);
      }
      // The stream is closed after a failed write too. Then error still points at what Failed
      // freed, so null is passed instead, and the write's reason stays in problem; a failed close
      // counts only when the write went well.
      if (!g_output_stream_close(G_OUTPUT_STREAM(out), nullptr, ok ? &error : nullptr) && ok) {
        ok = Failed(error, "cannot write " + cabinet_path, problem);
      }
      g_object_unref(out);
    }
  }
  g_object_unref(cabinet);
  return ok;
}

}  // namespace packtool
