#include "stackwalker/stack_walker.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace halvo {
namespace {

/// Looks for separate debug files by build id only. The standard search would also ask a debuginfod server.
constexpr Dwfl_Callbacks kLocalFiles = {.find_elf = dwfl_linux_proc_find_elf,
                                        .find_debuginfo = dwfl_build_id_find_debuginfo,
                                        .section_address = nullptr,
                                        .debuginfo_path = nullptr};

#if defined(__SANITIZE_THREAD__)
// libunwind frees a thread's cache after this sanitizer has forgotten the thread, which crashes it.
constexpr char kUnwinder[] = "libc.so.6", kBacktrace[] = "backtrace";
#else
constexpr char kUnwinder[] = "libunwind.so.8", kBacktrace[] = "unw_backtrace";
#endif

Dwfl_Module* ModuleAt(Dwfl* modules, std::uint64_t address) {
  Dwfl_Module* module = dwfl_addrmodule(modules, address);
  Dwarf_Addr start = 0, end = 0;
  if (module) dwfl_module_info(module, nullptr, &start, &end, nullptr, nullptr, nullptr, nullptr);
  return address >= start && address < end ? module : nullptr;
}

void ReadModuleList(Dwfl* modules) {
  dwfl_report_begin(modules);
  dwfl_linux_proc_report(modules, getpid());
  dwfl_report_end(modules, nullptr, nullptr);
}

std::string Demangle(std::string symbol) {
  // Neither a symbol's version nor the suffix of a copy that the optimiser made is part of the name.
  symbol = symbol.substr(0, symbol.find_first_of("@."));
  if (!symbol.starts_with("_Z")) return symbol;
  const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, nullptr),
                                                         std::free);
  return name ? name.get() : symbol;
}

}  // namespace

StackWalker::StackWalker() : modules_(dwfl_begin(&kLocalFiles)) {
  // Linked in the usual way, libunwind's own _Unwind functions could take over the program's exceptions.
  if (void* library = dlopen(kUnwinder, RTLD_NOW | RTLD_LOCAL)) {
    backtrace_ = reinterpret_cast<decltype(backtrace_)>(dlsym(library, kBacktrace));
  }
}

StackWalker::~StackWalker() { dwfl_end(modules_); }

std::span<std::uint64_t> StackWalker::Capture(std::span<std::uint64_t> frames) const {
  return frames.first(backtrace_ ? backtrace_(frames.data(), static_cast<int>(frames.size())) : 0);
}

std::string StackWalker::FunctionName(std::uint64_t return_address) {
  if (!modules_) return {};
  const std::uint64_t call = return_address - 1;            // The return address may lie in the next function.
  if (!ModuleAt(modules_, call)) ReadModuleList(modules_);  // It may have been loaded since we last looked.
  Dwfl_Module* module = ModuleAt(modules_, call);
  const char* symbol = module ? dwfl_module_addrname(module, call) : nullptr;
  return symbol ? Demangle(symbol) : std::string();
}

}  // namespace halvo
