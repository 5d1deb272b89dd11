#pragma once

namespace halvo {

/// The directory through which a program's services find each other.
///
/// It keeps plain pointers and owns none of them. A pointer comes back untyped, so register and query it as the same
/// type. Names are told apart by a 32-bit hash. There is no lock: register during start-up, query from any thread
/// later.
class IInterfaceMgr {
 public:
  virtual ~IInterfaceMgr() = default;

  /// Replaces what the name stood for. Always true.
  virtual bool Register(const char* name, void* object) = 0;
  /// The same as `Register`.
  virtual bool Add(const char* name, void* object) = 0;
  /// Null for an unknown name.
  virtual void* Query(const char* name) = 0;
};

}  // namespace halvo
