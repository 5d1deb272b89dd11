#include <stdlib.h>

#include <stdexcept>

#include "testkit/process_state.h"

namespace halvo::testkit {
namespace {

bool Assign(const std::string& name, const std::optional<std::string>& value) {
  return (value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str())) == 0;
}

}  // namespace

ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  if (const char* earlier = getenv(name_.c_str())) earlier_ = earlier;
  if (!Assign(name_, value)) throw std::runtime_error("cannot set " + name_);
}

ScopedVariable::~ScopedVariable() { Assign(name_, earlier_); }

}  // namespace halvo::testkit
