#include "python/frames.h"

#include <internal/pycore_frame.h>

#include <charconv>

#include "platform/descriptor.h"
#include "transcode/code_point.h"

namespace halvo::python {
namespace {

/// Hands a string to `put` as UTF-8, piece by piece. Python's own conversion would allocate.
void Encode(PyObject* text, auto put) {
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

void WriteStack(const PyThreadState* thread, int descriptor) {
  const auto put = [descriptor](std::string_view piece) { platform::WriteAll(descriptor, piece); };
  for (FrameCursor frame(thread); frame; ++frame) {
    char line[16];
    Encode(frame.FileName(), put);
    put("(");
    put({line, std::to_chars(line, std::end(line), frame.Line()).ptr});
    put("): ");
    Encode(frame.FunctionName(), put);
    put("\n");
  }
}

}  // namespace halvo::python
