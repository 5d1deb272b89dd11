#include "testkit/fuzz.h"

#include "testkit/files.h"

namespace halvo::testkit {

std::string FuzzInputFile(std::string_view name, std::string_view input) {
  static const TempDir dir;
  return dir.Write(name, input);
}

}  // namespace halvo::testkit
