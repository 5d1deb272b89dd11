// File devices. Paths are UTF-8. Nothing throws: a call fails with null, false or -1, and the "mmap" and zip openers
// also log on `io::LogChannel`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hvio/export.h"
#include "hvio/stream.h"

namespace halvo::io {

enum OpenerType : std::int32_t {
  OpenerType_Sys = 0,    ///< "sys": unbuffered descriptors. Its outputs do not truncate an existing file.
  OpenerType_CFile = 1,  ///< "cfile": stdio streams.
  OpenerType_MMap = 2,   ///< "mmap": read-only mappings, shared by all inputs on one path. Empty files do not open.
  OpenerType_Zip = 4,    ///< "zip": see hvio/zip.h.
};

/// Opens streams by path and answers questions about paths. Those of this library may be used from any thread.
class HVIO_API Opener {
 public:
  virtual ~Opener();

  virtual OpenerType GetType() = 0;

  // The caller deletes the stream.
  virtual Input* OpenInput(const std::string& path) = 0;
  virtual Output* OpenOutput(const std::string& path) = 0;

  virtual const std::string& Tag() const = 0;
  /// What stands before this opener's paths when they are shown to others; empty for the operating system's files.
  virtual const std::string& Scheme() const = 0;

  /// False for a directory.
  virtual bool ExistsFile(const std::string& path) const = 0;
  virtual bool IsDirectory(const std::string& path) const = 0;
  /// The opener's canonical form of a path, "Z:\a\b" for the operating system's files. `out` may be `path`.
  virtual bool Standardize(const std::string& path, std::string& out) const = 0;
  /// When a file was last written, in seconds since 1970.
  virtual std::int64_t GetTimestamp(const std::string& path) const = 0;

  /// Takes an absolute path. False also for a directory that exists already.
  virtual bool CreateDirectories(const std::string& path) = 0;
  virtual bool Remove(const std::string& path) = 0;
  /// Removes a file or a tree.
  virtual bool RemoveAll(const std::string& path) = 0;

  /// Appends the standard paths of a directory's own files and directories.
  virtual void ListPathsUnderDirectory(const std::string& dir, std::vector<std::string>& out) const = 0;
  /// Appends the files in or below a directory, relative to it.
  virtual void ListRelativeFilesUnderDirectory(const std::string& dir, bool recursive,
                                               std::vector<std::string>& out) const = 0;

  virtual bool IsReady() const;
  virtual bool CheckReady();
};

/// One of the three openers over the operating system, which nobody deletes. Null for any other type.
HVIO_API Opener* GetOpener(OpenerType type);

/// Whether a type number or a tag is reserved for the engine's own openers.
HVIO_API bool IsBuiltinOpener(int id);
HVIO_API bool IsBuiltinOpener(const std::string& tag);

// Changes below a folder. With the operating system's openers nothing outside `root` is removed, written or made
// through a link below it, and a link is removed as a link (platform/beneath.h has the rules); any other opener gets
// the joined path. `relative` is relative, with either slash, and does not climb; `root` is the opener's standard form.

HVIO_API bool RemoveBeneath(Opener& opener, const std::string& root, const std::string& relative);
/// Removes a file, a link or a tree.
HVIO_API bool RemoveAllBeneath(Opener& opener, const std::string& root, const std::string& relative);
/// False also for a directory that exists already.
HVIO_API bool CreateDirectoriesBeneath(Opener& opener, const std::string& root, const std::string& relative);
/// As `OpenOutput` does: the "sys" opener's output leaves an existing file's content in place, the "cfile" one's
/// empties it. The caller deletes the stream.
HVIO_API Output* OpenOutputBeneath(Opener& opener, const std::string& root, const std::string& relative);

/// Splits at both kinds of slash, drops empty components and ".", resolves ".." and joins the rest with `separator`.
/// Gives nothing for a path that climbs above its start.
HVIO_API std::optional<std::string> ResolveRelativePath(std::string_view path, char separator);

/// `ResolveRelativePath` with forward slashes. Also fails for a path that holds a blank, a tab, a line break, a
/// quotation mark, a colon or an angle bracket. `out` may be `path`.
HVIO_API bool StandardizePathASCII(const std::string& path, std::string& out);

}  // namespace halvo::io
