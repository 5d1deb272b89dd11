/*
 * Converts text with iconv in two steps over one converter: first the whole input, then a call
 * without input that ends any shift state. Both append to the same string, which grows as needed.
 */
#include "testkit/iconv.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace halvo::testkit {
namespace {

/// Closes the converter with the scope.
class Converter {
 public:
  Converter(const char* from, const char* to) : handle_(iconv_open(to, from)) {
    if (handle_ == kFailed) throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~Converter() { iconv_close(handle_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  /// Converts the rest of the input, or with no input returns to the initial state, into `result`, which it grows.
  void Convert(char** in, std::size_t* in_left, std::string& result) {
    for (;;) {
      const std::size_t written = result.size();
      // Three bytes of input get 4 * 3 + 16 = 28 bytes of room, and the resize after the call cuts
      // off what was not used. The slack leaves room for a reset sequence when there is no input.
      result.resize(written + 4 * (in_left ? *in_left : 0) + kSlack);
      char* out = result.data() + written;
      std::size_t out_left = result.size() - written;
      const std::size_t converted = iconv(handle_, in, in_left, &out, &out_left);
      // Saved at once, since the resize may change errno.
      const int error = errno;
      result.resize(result.size() - out_left);
      if (converted != kFailedCount) return;
      // E2BIG only means that the room ran out. iconv has advanced `in` and `in_left`, so the next
      // round carries on from there.
      if (error != E2BIG) throw std::runtime_error("iconv cannot convert the text");
    }
  }

 private:
  static constexpr std::size_t kSlack = 16;
  static inline const iconv_t kFailed = reinterpret_cast<iconv_t>(-1);
  static constexpr std::size_t kFailedCount = static_cast<std::size_t>(-1);

  iconv_t handle_;
};

}  // namespace

std::string WithIconv(std::string_view text, const char* from, const char* to) {
  Converter converter(from, to);
  std::string input(text);
  char* in = input.data();
  std::size_t in_left = input.size();
  std::string result;
  converter.Convert(&in, &in_left, result);
  // Without this, a text in ISO-2022-JP could end without the escape back to ASCII.
  converter.Convert(nullptr, nullptr, result);
  return result;
}

}  // namespace halvo::testkit
