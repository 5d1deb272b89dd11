#include "interpreter/frames.h"

#include <internal/pycore_frame.h>

#include <charconv>
#include <cstdint>
#include <utility>

#include "platform/descriptor.h"
#include "transcode/code_point.h"

namespace halvo::python {
namespace {

/// Writing a frame takes a few microseconds, so a stack of this many stays far within the crash handler's time limit.
constexpr std::int64_t kMaxWrittenFrames = 10'000;
/// Beyond this the count is given as a lower bound; the frames may also have been damaged into a loop.
constexpr std::int64_t kMaxCountedFrames = 100'000'000;

/// Hands a string to `put` as UTF-8, piece by piece. Python's own conversion would allocate.
void Encode(PyObject* text, auto&& put) {
  char piece[256];
  char* end = piece;
  for (Py_ssize_t i = 0; i < PyUnicode_GET_LENGTH(text); ++i) {
    if (end + transcode::kMaxUtf8Length > std::end(piece)) put(std::string_view(piece, std::exchange(end, piece)));
    const char32_t character = PyUnicode_READ_CHAR(text, i);
    end =
        transcode::EncodeUtf8(transcode::IsScalarValue(character) ? character : transcode::kReplacementCharacter, end);
  }
  put(std::string_view(piece, end));
}

/// How a name goes into a line of the stack file, so that the file reads back by the rule of report.txt: a line feed,
/// a carriage return and other control characters are escaped, and so is a backslash that would otherwise read as the
/// start of an escape. Other backslashes stay as they are, so a Windows path reads as itself. In a function name '('
/// is escaped too, so that the last "(" of a line starts its number.
enum class NamePart { kFile, kFunction };

void EncodeEscaped(PyObject* text, NamePart part, auto&& put) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  char piece[256];
  char* end = piece;
  const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
  for (Py_ssize_t i = 0; i < length; ++i) {
    if (end + transcode::kMaxUtf8Length + 4 > std::end(piece)) put(std::string_view(piece, std::exchange(end, piece)));
    const char32_t character = PyUnicode_READ_CHAR(text, i);
    const char32_t next = i + 1 < length ? PyUnicode_READ_CHAR(text, i + 1) : U'\0';
    if (character == U'\\') {
      const bool looks_like_escape = next == U'\\' || next == U'n' || next == U'r' || next == U'x';
      *end++ = '\\';
      if (looks_like_escape) *end++ = '\\';
    } else if (character == U'\n' || character == U'\r') {
      *end++ = '\\';
      *end++ = character == U'\n' ? 'n' : 'r';
    } else if (character < 0x20 || character == 0x7f || (part == NamePart::kFunction && character == U'(')) {
      *end++ = '\\';
      *end++ = 'x';
      *end++ = kHexDigits[character >> 4];
      *end++ = kHexDigits[character & 0xf];
    } else {
      end = transcode::EncodeUtf8(transcode::IsScalarValue(character) ? character : transcode::kReplacementCharacter,
                                  end);
    }
  }
  put(std::string_view(piece, end));
}

/// Collects the small pieces of a stack into few writes, and counts what they hold and what reached the file. After a
/// write fails it only counts. Safe in a signal handler.
class StackWriter {
 public:
  explicit StackWriter(int descriptor) : descriptor_(descriptor) {}
  StackWriter(const StackWriter&) = delete;
  StackWriter& operator=(const StackWriter&) = delete;

  void operator()(std::string_view piece) {
    if (piece.size() > sizeof buffer_ - size_) Flush();
    if (piece.size() > sizeof buffer_) {
      Put(piece);
      return;
    }
    size_ += piece.copy(buffer_ + size_, piece.size());
  }

  void Number(std::int64_t value) {
    char digits[24];
    (*this)({digits, std::to_chars(digits, std::end(digits), value).ptr});
  }

  StackWritten Finish() {
    Flush();
    return written_;
  }

 private:
  void Flush() { Put({buffer_, std::exchange(size_, 0)}); }

  /// After a failed write the rest is only counted.
  void Put(std::string_view piece) {
    written_.size += piece.size();
    if (written_.error != 0) return;
    const platform::Written written = platform::WriteCounted(descriptor_, piece);
    written_.kept += written.kept;
    written_.error = written.error;
  }

  int descriptor_;
  char buffer_[32 << 10];
  std::size_t size_ = 0;
  StackWritten written_;
};

std::string ToUtf8(PyObject* text) {
  std::string utf8;
  Encode(text, [&](std::string_view piece) { utf8 += piece; });
  return utf8;
}

}  // namespace

FrameCursor::FrameCursor(const PyThreadState* thread) : frame_(thread->cframe->current_frame) { SkipUnstarted(); }

FrameCursor& FrameCursor::operator++() {
  frame_ = frame_->previous;
  SkipUnstarted();
  return *this;
}

void FrameCursor::SkipUnstarted() {
  while (frame_ && _PyFrame_IsIncomplete(frame_)) frame_ = frame_->previous;
}

PyObject* FrameCursor::FileName() const { return frame_->f_code->co_filename; }

PyObject* FrameCursor::FunctionName() const { return frame_->f_code->co_name; }

int FrameCursor::Line() const {
  return PyCode_Addr2Line(frame_->f_code, _PyInterpreterFrame_LASTI(frame_) * static_cast<int>(sizeof(_Py_CODEUNIT)));
}

std::string FrameCursor::Describe() const {
  return "File '" + ToUtf8(FileName()) + "', line " + std::to_string(Line()) + " ,in '" + ToUtf8(FunctionName()) + "'";
}

StackWritten WriteStack(const PyThreadState* thread, int descriptor) {
  StackWriter out(descriptor);
  FrameCursor frame(thread);
  for (std::int64_t written = 0; frame && written < kMaxWrittenFrames; ++frame, ++written) {
    EncodeEscaped(frame.FileName(), NamePart::kFile, out);
    out("(");
    out.Number(frame.Line());
    out("): ");
    EncodeEscaped(frame.FunctionName(), NamePart::kFunction, out);
    out("\n");
  }
  if (!frame) return out.Finish();
  // Only counted: that is a read a frame.
  std::int64_t left_out = 0;
  for (; frame && left_out < kMaxCountedFrames; ++frame) ++left_out;
  out.Number(left_out);
  out(frame ? " or more outer frames left out\n" : " outer frames left out\n");
  return out.Finish();
}

bool HasFrames(const PyThreadState* thread) { return static_cast<bool>(FrameCursor(thread)); }

}  // namespace halvo::python
