#pragma once

#include <string_view>

#include "hvlogbase/target.h"

namespace halvo::log {

/// Joins header, text and line break, so that a target gets each line in one piece.
class TextTarget : public LogTarget {
 public:
  void Write(unsigned kind, int level, const char* header, const char* text) final;
  void WriteRaw(unsigned, int, const char* text) final { Put(text); }
  bool OnEnable(bool) override { return true; }

 private:
  virtual void Put(std::string_view text) = 0;
};

}  // namespace halvo::log
