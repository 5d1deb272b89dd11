/*
 * Keeps two process-wide limits on the unpacked size of an archive entry, one for Python modules
 * and one for everything else, and tells whether an entry fits the limit that its name selects.
 * The limits are atomics, so they can be replaced while other threads check entries.
 */
#include "hvio/entry_ceiling.h"

#include <atomic>
#include <string>

#include "hvio/log_channel.h"
#include "hvlogbase/log.h"

namespace halvo::io {
namespace {

constinit std::atomic<std::uint64_t> script_ceiling = HALVO_SCRIPT_ENTRY_CEILING;
constinit std::atomic<std::uint64_t> data_ceiling = HALVO_DATA_ENTRY_CEILING;

// Folds only `text`, so `ending` has to be in lower case: "A.PY" ends in ".py", but no text ends
// in ".PY".
bool EndsWithInAnyCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  const std::string_view tail = text.substr(text.size() - ending.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char c = tail[i];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != ending[i]) return false;
  }
  return true;
}

}  // namespace

EntryCeilings GetEntryCeilings() { return {script_ceiling, data_ceiling}; }

void SetEntryCeilings(const EntryCeilings& ceilings) {
  script_ceiling = ceilings.scripts;
  data_ceiling = ceilings.data;
}

bool IsScriptModule(std::string_view name) { return EndsWithInAnyCase(name, ".py") || EndsWithInAnyCase(name, ".pyc"); }

bool FitsEntryCeiling(std::string_view archive, std::string_view name, std::uint64_t size) {
  const bool is_script = IsScriptModule(name);
  const std::uint64_t ceiling = is_script ? script_ceiling : data_ceiling;
  // The ceiling itself still fits. The one value loaded above serves both this test and the log
  // line.
  if (size <= ceiling) return true;
  log::LogError(LogChannel, "Entry %s of %s would decompress to %llu bytes, above the %s ceiling of %llu",
                std::string(name).c_str(), std::string(archive).c_str(), static_cast<unsigned long long>(size),
                is_script ? "script" : "data", static_cast<unsigned long long>(ceiling));
  return false;
}

}  // namespace halvo::io
