#include "namehash/keyed.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

#include "testkit/process_state.h"

// While these are set, the random sources fail one after the other, as on a system that has none of them: the
// functions below take the place of the system's own in this program.
namespace {
bool standard_source_fails = false;
bool kernel_call_fails = false;
bool device_fails = false;

template <typename Function>
Function* Real(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}
}  // namespace

void std::random_device::_M_init(const std::string& token) {
  if (standard_source_fails) throw std::runtime_error("random_device: device not available");
  using Init = void(std::random_device*, const std::string&);
  Real<Init>("_ZNSt13random_device7_M_initERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE")(this, token);
}

extern "C" ssize_t getrandom(void* bytes, std::size_t size, unsigned flags) {
  if (kernel_call_fails) return errno = ENOSYS, -1;
  return Real<ssize_t(void*, std::size_t, unsigned)>("getrandom")(bytes, size, flags);
}

extern "C" int open(const char* path, int flags, ...) {
  if (device_fails && std::strcmp(path, "/dev/urandom") == 0) return errno = ENOENT, -1;
  va_list arguments;
  va_start(arguments, flags);
  const auto mode = static_cast<mode_t>(flags & (O_CREAT | O_TMPFILE) ? va_arg(arguments, int) : 0);
  va_end(arguments);
  return Real<int(const char*, int, ...)>("open")(path, flags, mode);
}

namespace halvo {
namespace {

TEST(KeyedNameCheck, GivesTheReferenceValues) {
  // The key 00 01 .. 0f and the messages 00 01 .. of each length, from the reference vectors of SipHash-2-4.
  const NameCheckKey key = {0x0706050403020100, 0x0f0e0d0c0b0a0908};
  const struct {
    std::size_t length;
    std::uint64_t expected;
  } kCases[] = {{0, 0x726fdb47dd0e0e31}, {1, 0x74f839c593dc67fd},  {7, 0xab0200f58b01d137},
                {8, 0x93f5f5799a932462}, {15, 0xa129ca6149be45e5}, {63, 0x958a324ceb064572}};
  std::string message;
  for (int i = 0; i < 64; ++i) message.push_back(static_cast<char>(i));
  for (const auto& [length, expected] : kCases)
    EXPECT_EQ(KeyedNameCheck(key, message.data(), length), expected) << length;
}

TEST(KeyedNameCheck, TheProcessKeyIsDrawnOnce) {
  const NameCheckKey& key = ProcessNameCheckKey();
  EXPECT_EQ(&key, &ProcessNameCheckKey());
  EXPECT_NE(key, (NameCheckKey{0, 0}));
}

TEST(KeyedNameCheck, AKeyIsMadeWhicheverRandomSourcesFail) {
  testkit::InAFreshProcess([] {  // The process's key is drawn at its first use.
    standard_source_fails = true;
    EXPECT_THROW(std::random_device(), std::exception);
    EXPECT_NO_THROW(ProcessNameCheckKey());
  });

  bool* const kSources[] = {&standard_source_fails, &kernel_call_fails, &device_fails};
  for (bool* const failing : kSources) {
    *failing = true;
    NameCheckKey first, second;
    EXPECT_NO_THROW(first = NewNameCheckKey());
    EXPECT_NO_THROW(second = NewNameCheckKey());
    EXPECT_NE(first, second) << failing - kSources[0];
    EXPECT_NE(first, (NameCheckKey{0, 0}));
  }
  for (bool* const failing : kSources) *failing = false;
}

}  // namespace
}  // namespace halvo
