#include "check/dialog_template.h"

#include "platform/tstring.h"

namespace check {
namespace {

constexpr uint32_t kSetFontStyle = 0x40;  // DS_SETFONT: the header ends with a font
constexpr uint16_t kOrdinalMark = 0xFFFF;
// Windows registers no class name longer than this; a longer one is kept cut.
constexpr size_t kMaxClassName = 256;

// A cursor over the template's bytes that fails, and stays failed, at the first read past the
// end; the caller checks once per step.
class Reader {
 public:
  Reader(const unsigned char* data, size_t size) : data_(data), size_(size) {}

  uint16_t U16() {
    if (!Has(2)) return Fail();
    uint16_t value = static_cast<uint16_t>(data_[at_] | data_[at_ + 1] << 8);
    at_ += 2;
    return value;
  }
  uint32_t U32() {
    uint32_t low = U16();
    return low | static_cast<uint32_t>(U16()) << 16;
  }
  void Skip(size_t count) {
    if (!Has(count))
      Fail();
    else
      at_ += count;
  }
  // Offsets count from the template's start, which Windows keeps DWORD-aligned.
  void AlignTo(size_t unit) {
    size_t over = at_ % unit;
    if (over) Skip(unit - over);
  }
  // A NUL-terminated UTF-16 string, narrowed as resource names are, at most `keep` units kept.
  std::string String(size_t keep) {
    std::string text;
    for (uint16_t unit = U16(); ok_ && unit != 0; unit = U16())
      if (text.size() < keep) text += unit <= 0xFF ? static_cast<char>(unit) : '?';
    return text;
  }
  // A field that is nothing (0), an ordinal (0xFFFF then the number) or a string.
  void SkipStringOrOrdinal() {
    uint16_t first = U16();
    if (!ok_ || first == 0) return;
    if (first == kOrdinalMark) {
      U16();
      return;
    }
    String(0);
  }

  bool ok() const { return ok_; }

 private:
  bool Has(size_t count) const { return ok_ && count <= size_ - at_; }
  uint16_t Fail() {
    ok_ = false;
    return 0;
  }

  const unsigned char* data_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

std::string PredefinedClass(uint16_t ordinal) {
  static const char* const kNames[] = {"Button",  "Edit",      "Static",
                                       "ListBox", "ScrollBar", "ComboBox"};
  if (ordinal >= 0x80 && ordinal <= 0x85) return kNames[ordinal - 0x80];
  return "#" + std::to_string(ordinal);
}

std::string ClassOf(Reader& reader) {
  uint16_t first = reader.U16();
  if (!reader.ok()) return std::string();
  if (first == kOrdinalMark) return PredefinedClass(reader.U16());
  if (first == 0) return std::string();
  std::string name(1, first <= 0xFF ? static_cast<char>(first) : '?');
  return name + reader.String(kMaxClassName - 1);
}

}  // namespace

bool ReadDialogControls(const unsigned char* data, size_t size,
                        std::vector<DialogControl>* controls, std::string* problem) {
  Reader reader(data, size);
  uint16_t version = reader.U16();
  uint16_t signature = reader.U16();
  bool extended = signature == kOrdinalMark;
  if (extended && version != 1) {
    *problem = "is of an extended layout of version " + std::to_string(version) +
               ", which Windows does not know";
    return false;
  }
  uint32_t style;
  if (extended) {
    reader.Skip(8);  // help identifier, extended style
    style = reader.U32();
  } else {
    // The two words just read were the style's.
    style = static_cast<uint32_t>(version) | static_cast<uint32_t>(signature) << 16;
    reader.Skip(4);  // extended style
  }
  uint16_t count = reader.U16();
  reader.Skip(8);                // position and size
  reader.SkipStringOrOrdinal();  // menu
  reader.SkipStringOrOrdinal();  // window class
  reader.String(0);              // title
  if (style & kSetFontStyle) {
    reader.Skip(extended ? 6 : 2);  // point size; and weight, italic, character set
    reader.String(0);               // typeface
  }
  if (!reader.ok()) {
    *problem = "is cut short in its header";
    return false;
  }
  for (uint16_t i = 0; i < count; ++i) {
    reader.AlignTo(4);
    DialogControl control;
    if (extended) {
      reader.Skip(20);  // help identifier, extended style, style, position and size
      control.id = reader.U32();
    } else {
      reader.Skip(16);  // style, extended style, position and size
      control.id = reader.U16();
    }
    control.className = ClassOf(reader);
    reader.SkipStringOrOrdinal();  // title
    uint16_t extra = reader.U16();
    // The extended layout counts the bytes after the count; the standard one, when it has
    // any, counts its count word too.
    if (extended)
      reader.Skip(extra);
    else if (extra > 2)
      reader.Skip(extra - 2u);
    if (!reader.ok()) {
      *problem =
          "is cut short in its control " + std::to_string(i + 1) + " of " + std::to_string(count);
      return false;
    }
    controls->push_back(control);
  }
  return true;
}

bool IsClass(const DialogControl& control, const char* className) {
  return EqualsNoCase(control.className.c_str(), className);
}

}  // namespace check
