// The generated description of the entry-point table.
#pragma once

#include <span>

namespace halvo::gl::table {

/// One entry: the full GL name and the address of the variable that holds it.
struct EntrySlot {
  const char* gl_name;
  void* variable;
};

/// Every entry, the OpenGL 1.1 functions first.
extern const EntrySlot kEntries[];
/// How many of `kEntries` are the OpenGL 1.1 functions.
extern const unsigned kCoreCount;
/// The entries that the OpenGL ES 2.0 and ES 3.x libraries give, as indices into `kEntries`.
extern const std::span<const unsigned short> kGLES2;
extern const std::span<const unsigned short> kGLES3;

/// Copies GLEW's pointers into the entries of the same names.
void CopyGlewPointers();

/// Stores an address into an entry of any function type.
void Store(const EntrySlot& slot, void* address);

}  // namespace halvo::gl::table
