// How large an archive entry may grow when it is decompressed: a small file may claim gigabytes. Plain entries are
// bounded by the bytes of their archive and need no ceiling. Process-wide; thread-safe.
#pragma once

#include <cstdint>
#include <string_view>

#include "hvio/export.h"

namespace halvo::io {

struct EntryCeilings {
  std::uint64_t scripts;  ///< For script modules: names that end in ".py" or ".pyc", in any case.
  std::uint64_t data;     ///< For every other entry, and for one that is opened by its record.
};

/// At first the build settings HALVO_SCRIPT_ENTRY_CEILING and HALVO_DATA_ENTRY_CEILING: 64 MiB and 1 GiB.
HVIO_API EntryCeilings GetEntryCeilings();
/// Takes effect for the next entry that is read.
HVIO_API void SetEntryCeilings(const EntryCeilings& ceilings);

HVIO_API bool IsScriptModule(std::string_view name);

/// Whether the entry `name` of `archive` may be decompressed to `size` bytes. A refusal is logged as an error on
/// `LogChannel`; the name may be empty.
HVIO_API bool FitsEntryCeiling(std::string_view archive, std::string_view name, std::uint64_t size);

}  // namespace halvo::io
