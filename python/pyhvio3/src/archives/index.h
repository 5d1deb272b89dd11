#pragma once

#include "binding/script_class.h"
#include "hpk/format.h"

namespace halvo::hvio3 {

/// The Python type "HpkIndex": a read-only copy of one record of an archive. Scripts cannot make one.
class PyHpkIndex : public binding::PyScriptClass<PyHpkIndex> {
 public:
  static binding::Type* Class();
  static void InitializeClass(binding::Type* type);

  static binding::Ref Create(HalvoIndex record);
  const HalvoIndex& Record() const { return record_; }

 private:
  /// `field` is a data member of the record, or a member function.
  template <auto field>
  std::uint64_t Get() const;

  HalvoIndex record_;
};

}  // namespace halvo::hvio3
