/*
 * Builds a setup.exe front to back: stub image, cabinet, command block, trailer. All but the
 * digest field goes through SummedOutput, so the digest and the offsets grow with the file and
 * nothing has to be read again or patched. The trailer comes last because it records sizes known
 * only once the other parts are written.
 */
#include "pack/tool/setup_writer.h"

#include "pack/payload_format.h"
#include "pack/sha256.h"
#include "pack/tool/tool_files.h"

namespace packtool {
namespace {

// Writes to the file while adding what it writes to the digest.
class SummedOutput {
 public:
  SummedOutput(FILE* file, const pack::SignedFields& fields) : file_(file), fields_(fields) {}
  bool Write(const void* data, size_t size) {
    // written_ is still the file offset of these bytes here, so it may move on only afterwards.
    // After a failed write the sum and the count have already advanced, and the output can only be
    // given up.
    pack::AddImageBytes(&sum_, static_cast<const unsigned char*>(data), size, written_, fields_);
    written_ += size;
    return fwrite(data, 1, size, file_) == size;
  }
  uint64_t written() const { return written_; }
  void Finish(unsigned char digest[pack::kDigestSize]) { sum_.Finish(digest); }

 private:
  FILE* file_;
  pack::SignedFields fields_;
  pack::Sha256 sum_;
  uint64_t written_ = 0;
};

bool CopyCabinet(const std::string& path, SummedOutput* out, uint64_t* size, std::string* problem) {
  FILE* cabinet = OpenFile(path, "rb");
  if (!cabinet) {
    *problem = "cannot read back the cabinet " + path;
    return false;
  }
  bool ok = true;
  char chunk[65536];
  size_t got;
  *size = 0;
  while (ok && (got = fread(chunk, 1, sizeof chunk, cabinet)) > 0) {
    ok = out->Write(chunk, got);
    *size += got;
  }
  ok = ok && !ferror(cabinet);
  fclose(cabinet);
  if (!ok) *problem = "cannot copy the cabinet into setup.exe";
  return ok;
}

}  // namespace

std::string CommandBlock(const std::string& installer, const std::string& arguments,
                         uint64_t starts_at) {
  // For "a.exe" and "/q" starting at 1000 the text and its two NULs take 9 bytes, up to 1009;
  // seven more NULs bring the end to 1016, which is 8 * 127.
  std::string block = installer;
  block += '\0';
  block += arguments;
  block += '\0';
  // The trailer is a multiple of 8 bytes long, so the block ends on a multiple of 8.
  while ((starts_at + block.size()) % 8 != 0) block += '\0';
  return block;
}

bool WriteSetup(const Medium& medium, const SetupContents& contents, TemporaryFile* setup,
                std::string* problem) {
  pack::SignedFields fields;
  const auto* image = reinterpret_cast<const unsigned char*>(contents.stub_image.data());
  if (!pack::ReadSignedFields(image, contents.stub_image.size(), &fields)) {
    *problem = "the stub is not a Windows program";
    return false;
  }
  // ReadSetup looks for the trailer right before certificates_at when that is not 0, so a table
  // position carried over from the stub would lead it to the wrong place.
  if (fields.certificates_at != 0 || fields.certificates_size != 0) {
    *problem = "the stub is signed; pack an unsigned stub and sign setup.exe (--sign)";
    return false;
  }

  TemporaryFile cabinet;
  if (!cabinet.Create(setup->path(), problem) || !cabinet.Close(problem)) return false;
  if (!WriteCabinet(medium, contents.compression, cabinet.path(), problem)) return false;

  SummedOutput out(setup->file(), fields);
  uint64_t cabinet_size = 0;
  if (!out.Write(contents.stub_image.data(), contents.stub_image.size()) ||
      !CopyCabinet(cabinet.path(), &out, &cabinet_size, problem)) {
    // CopyCabinet gives its own reason, while a failed write of the stub leaves `problem` as it
    // was.
    if (problem->empty()) *problem = "cannot write " + setup->path();
    return false;
  }
  std::string command = CommandBlock(contents.installer, contents.arguments, out.written());
  if (!out.Write(command.data(), command.size())) {
    *problem = "cannot write " + setup->path();
    return false;
  }
  // Must come before the casts below: each size is part of this total, so each then fits in 32
  // bits.
  if (out.written() + pack::kTrailerSize > 0xFFFFFFFFu) {
    *problem = "setup.exe would be larger than 4 GiB";
    return false;
  }
  pack::Trailer trailer;
  trailer.cabinet_offset = uint32_t(contents.stub_image.size());
  trailer.cabinet_size = uint32_t(cabinet_size);
  trailer.command_size = uint32_t(command.size());
  unsigned char bytes[pack::kTrailerSize];
  // The digest is not known yet, but the bytes before its field are already final and can be
  // summed. The second WriteTrailer fills it in, and it is written straight to the file because
  // the sum is finished.
  pack::WriteTrailer(trailer, bytes);
  // The digest covers everything before its own field.
  if (!out.Write(bytes, pack::kTrailerDigestAt)) {
    *problem = "cannot write " + setup->path();
    return false;
  }
  out.Finish(trailer.digest);
  pack::WriteTrailer(trailer, bytes);
  if (fwrite(bytes + pack::kTrailerDigestAt, 1, pack::kDigestSize, setup->file()) !=
      pack::kDigestSize) {
    *problem = "cannot write " + setup->path();
    return false;
  }
  return setup->Close(problem);
}

}  // namespace packtool
