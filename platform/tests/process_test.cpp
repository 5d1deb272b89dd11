/*
 * Checks how a process sees itself and its libraries: the command line and its splitting, the
 * program's name, ids and user, and where LoadLibraryA looks. Expected values come from the host
 * itself, such as /proc/self/exe, getpid and the `id` tool. One test starts this program a second
 * time, since only a new process can show how arguments arrive.
 */
#include "platform/process.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "platform/libraries.h"
#include "platform/paths.h"
#include "testkit/files.h"
#include "testkit/process.h"
#include "testkit/process_state.h"

namespace halvo {
namespace {

std::vector<std::wstring> Split(const wchar_t* line) {
  int count = 0;
  wchar_t** const array = CommandLineToArgvW(line, &count);
  // Copied before LocalFree, because the array and the strings it points to share one block.
  std::vector<std::wstring> arguments(array, array + count);
  LocalFree(array);
  return arguments;
}

TEST(CommandLine, SplitsAsWindowsDocumentsIt) {
  // Backslashes count only in front of a quote, where each pair gives one. In `a\\\"b` the third
  // escapes the quote, which gives `a\"b`; in `a\\\\"b c"` four give two, and the quote opens a
  // quoted part.
  const std::pair<const wchar_t*, std::vector<std::wstring>> kCases[] = {
      {LR"("a b c" d  e)", {L"a b c", L"d", L"e"}},
      {LR"("ab\"c" "\\" "")", {LR"(ab"c)", LR"(\)", L""}},
      {LR"(a\\\b d"e f"g h)", {LR"(a\\\b)", L"de fg", L"h"}},
      {LR"(a\\\"b c)", {LR"(a\"b)", L"c"}},
      {LR"(a\\\\"b c" d)", {LR"(a\\b c)", L"d"}},
  };
  for (const auto& [line, arguments] : kCases) EXPECT_EQ(Split(line), arguments);
}

TEST(CommandLine, KeepsAwkwardArguments) {
  const std::vector<std::wstring> own = Split(GetCommandLineW());
  // The last argument tells the two roles apart: the child checks what it received and returns
  // here, so it never starts a child of its own.
  if (own.back() == L"child") {
    EXPECT_THAT(own, testing::ElementsAre(testing::_, testing::_, L"", LR"(é \"x\)", LR"(a\b)", L"child"));
    return;
  }
  // The empty argument, the quote and the final backslash survive only if GetCommandLineW quotes
  // them so that the splitting gives them back. A failed check in the child makes its outcome a
  // failure.
  const testkit::Outcome child =
      testkit::Run({{testkit::BuiltFile("platform_tests"), "--gtest_filter=*.KeepsAwkwardArguments", "", R"(é \"x\)",
                     R"(a\b)", "child"}});
  EXPECT_TRUE(child.Succeeded()) << child.output;
}

TEST(Process, NamesItsProgramItsIdsAndItsUser) {
  const std::string program = platform::WindowsPath(std::filesystem::canonical("/proc/self/exe").string());
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  EXPECT_EQ(std::wstring(buffer, length), std::wstring(program.begin(), program.end()));
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 4), 4u) << "a name that had to be cut gives the capacity";

  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  // The policy is needed: without it the call might be put off and run on this very thread, with
  // the same id.
  EXPECT_NE(GetCurrentThreadId(), std::async(std::launch::async, GetCurrentThreadId).get());

  // What the system's own tool names as the effective user.
  const std::string user = testkit::OutputOf({{"id", "-un"}});
  DWORD size = 0;
  EXPECT_FALSE(GetUserNameW(buffer, &size));
  // The tool's line feed takes the place of the terminator in the count: "root" and a line feed
  // are 5 characters, and so are "root" and a null.
  EXPECT_EQ(size, user.size()) << "the size needed, with the terminator, for the name less the line feed";
  size = MAX_PATH;
  ASSERT_TRUE(GetUserNameW(buffer, &size));
  EXPECT_EQ(std::wstring(buffer, size - 1) + L'\n', std::wstring(user.begin(), user.end()));
}

TEST(Libraries, ComeFromBesideTheProgramOrFromPathButNeverFromTheWorkingDirectory) {
  const testkit::TempDir dir;
  dir.Write("copy.so", testkit::ReadFile(testkit::BuiltFile("libplatform_x11.so")));
  const testkit::KeepWorkingDirectory keep_directory;
  std::filesystem::current_path(dir.Path());

  // An empty entry and "." both mean the working directory in a host search, where copy.so lies;
  // neither may lead to it.
  const testkit::ScopedVariable path("PATH", ":.");
  EXPECT_EQ(LoadLibraryA("copy.dll"), nullptr);
  EXPECT_EQ(LoadLibraryA(".\\copy.dll"), nullptr);
  // Found although the name lacks the "lib" of the file and has its extension in capitals.
  const HMODULE beside = LoadLibraryA("platform_x11.DLL");
  EXPECT_NE(beside, nullptr);
  const HMODULE copy = LoadLibraryA(platform::WindowsPath(dir / "copy.dll").c_str());
  ASSERT_NE(copy, nullptr);
  const testkit::ScopedVariable other_path("PATH", "/nowhere:" + dir.Path());
  // The name has no extension and is found through PATH; loading the same file again gives the
  // same handle.
  EXPECT_EQ(LoadLibraryA("copy"), copy);

  EXPECT_NE(GetProcAddress(copy, "OpenWindowSystem"), nullptr);
  // dlsym on a handle also searches the libraries that the module depends on; a function of Xlib
  // must not come out as one of the module's own.
  EXPECT_EQ(GetProcAddress(copy, "XOpenDisplay"), nullptr);

  // Each load holds its module. The copy goes before its file does: at exit the leak checker cannot read a module whose
  // file is gone, and takes what that module holds for lost.
  for (const HMODULE module : {copy, copy, beside}) {
    // `copy` is closed twice because it was loaded twice. `beside` was checked only with EXPECT,
    // so it may be null here.
    if (module) dlclose(module);
  }
}

}  // namespace
}  // namespace halvo
