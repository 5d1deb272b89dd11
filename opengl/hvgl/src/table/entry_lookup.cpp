/*
 * Looks up slots of the entry-point table by GL name, through a map built from kEntries on the
 * first call, and reads back the address that a slot's variable holds.
 */
#include "table/entry_lookup.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "hvgl/entry_points.h"
#include "hvgl/log_channel.h"
#include "hvlogbase/log.h"

namespace halvo::gl::table {

const EntrySlot* Find(std::string_view gl_name) {
  static const std::unordered_map<std::string_view, const EntrySlot*> kByName = [] {
    std::unordered_map<std::string_view, const EntrySlot*> by_name(kEntryPointCount);
    for (unsigned index = 0; index < kEntryPointCount; ++index)
      by_name.emplace(kEntries[index].gl_name, &kEntries[index]);
    return by_name;
  }();
  const auto found = kByName.find(gl_name);
  if (found != kByName.end()) return found->second;
  log::LogError(LogChannel, "The entry-point table has no %s", std::string(gl_name).c_str());
  return nullptr;
}

void* Load(const EntrySlot& slot) {
  void* address = nullptr;
  // Copied as bytes, like Store does, because the variable has some function-pointer type, not
  // void*.
  std::memcpy(&address, slot.variable, sizeof address);
  return address;
}

}  // namespace halvo::gl::table
