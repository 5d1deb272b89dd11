#include "platform/descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace halvo::platform {

Descriptor::~Descriptor() {
  if (number_ >= 0) close(number_);
}

bool WriteAll(int descriptor, std::string_view data) {
  while (!data.empty()) {
    const auto written = TEMP_FAILURE_RETRY(write(descriptor, data.data(), data.size()));
    if (written <= 0) return false;
    data.remove_prefix(written);
  }
  return true;
}

}  // namespace halvo::platform
