#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "hvimage/pixel_format.h"

namespace halvo::image {

class SurfaceData;

/// Turns pixels of one format into another. A converter keeps nothing between calls, so threads may share it.
class HVIMAGE_API Converter {
 public:
  static const std::shared_ptr<Converter> Null;

  virtual ~Converter();

  /// A new store with the source's pixels, or `SurfaceData::Null`.
  ///
  /// The built-in converters go by the position of each component, not by its name, and label the result with `target`.
  /// They fail when the source is too small for what they read, or the target's pixels are not the size they write.
  virtual std::shared_ptr<SurfaceData> Convert(const SurfaceData* source, PixelFormatDescriptor target) const = 0;
};

/// Knows the direct conversions, and chains them to serve other pairs of formats.
///
/// Any number of threads may call `GetConverter`; `RegisterConverter` must not overlap another call. A copy has a
/// registry of its own and shares the converters.
class HVIMAGE_API ConverterManager {
 public:
  /// Source and target.
  using Key = std::pair<PixelFormatDescriptor, PixelFormatDescriptor>;

  /// The registry that `SurfaceData::ConvertCopy` asks. It lives as long as the process.
  static ConverterManager* Instance();

  /// False when the pair has a converter already, which stays.
  bool RegisterConverter(const Key& key, std::shared_ptr<Converter> converter);

  /// The registered converter, or else a new one that runs the shortest chain of them, whose hops are logged.
  ///
  /// Where source and target share two or more of red, green and blue, no chain passes through a format that lacks one
  /// of those. `Converter::Null` when there is no chain, and there is none from a format to itself.
  std::shared_ptr<Converter> GetConverter(const Key& key) const;
  std::shared_ptr<Converter> GetConverter(PixelFormatDescriptor source, PixelFormatDescriptor target) const;

 private:
  ConverterManager();

  std::vector<Key> FindPath(const Key& key) const;

  std::map<Key, std::shared_ptr<Converter>> registry_;
  /// The targets of each source. Their order decides between chains of equal length.
  std::map<PixelFormatDescriptor, std::vector<PixelFormatDescriptor>> neighbours_;
};

}  // namespace halvo::image
