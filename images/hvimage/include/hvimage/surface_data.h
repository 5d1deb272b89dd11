// The stores that hold the pixels of one two-dimensional image.
#pragma once

#include <cstdint>
#include <memory>

#include "hvimage/image.h"
#include "hvimage/pixel_size.h"
#include "hvimage/sampling.h"

namespace halvo::image {

class Converter;

/// The deleter of the shared byte buffers that the library makes.
template <class T>
struct array_deleter {
  void operator()(const T* elements) const { delete[] elements; }
};

/// Rows of pixels, `BytesPerRow` apart; or, for a compressed format, blocks without gaps.
///
/// An operation that makes a store gives `Null` when it fails, and one that works in place gives false and changes
/// nothing. Threads may read a store together; changing it needs the caller's exclusion.
class HVIMAGE_API SurfaceData {
 public:
  static const std::shared_ptr<SurfaceData> Null;

  virtual ~SurfaceData();

  virtual char* Buffer() = 0;
  virtual const char* Buffer() const = 0;
  virtual std::uint64_t Size() const = 0;
  virtual PixelFormatDescriptor Format() const = 0;
  /// Do not rely on it for a compressed format: each kind of store reports something else.
  virtual std::uint64_t BytesPerRow() const = 0;
  virtual std::uint64_t Width() const = 0;
  virtual std::uint64_t Height() const = 0;

  /// Relabels the bytes. The format must spend as many bits on a pixel as the present one, and fit the store.
  virtual bool Reinterpret(PixelFormatDescriptor format) = 0;

  /// A resampled copy with four-byte rows. sRGB pixels are filtered in linear light where a converter allows it.
  ///
  /// An integer format that is not `IsResizableFormat` goes through A8R8G8B8 if it can. Where there is no way back, the
  /// copy stays in that format and a warning is logged. Compressed formats fail.
  virtual std::shared_ptr<SurfaceData> RescaleCopy(std::uint64_t width, std::uint64_t height, FilterType filter) const;

  /// A copy with packed rows, grown by the borders on both sides. Like the flips, it needs pixels of whole bytes.
  virtual std::shared_ptr<SurfaceData> ApplyBorderCopy(std::uint64_t border_x, std::uint64_t border_y,
                                                       BorderMode mode) const;
  virtual bool FlipVertical();
  virtual bool FlipHorizontal();

  /// The store as a file of `format`, by that format's writer, which stores the file's length through `size`. Only
  /// the JPG, PNG, TGA, WEBP, EXR and HDR writers take `flags`. An empty pointer, with `size` untouched, when the
  /// writer refuses and for a format without a writer of single stores (KTX, PKM, PVR, ASTC, COMPBLKS).
  virtual std::shared_ptr<char> ToImage(ImageFormat format, std::uint64_t* size, int flags) const;

  /// Fails when `ConverterManager` knows no way, which includes converting to the present format.
  std::shared_ptr<SurfaceData> ConvertCopy(PixelFormatDescriptor format) const;
  /// The converter is given no target, so it has to know its own, as a chain does.
  std::shared_ptr<SurfaceData> ConvertCopy(const Converter* converter) const;

  /// `RescaleCopy` up to the next powers of two. `Null` when both sides are powers of two already.
  std::shared_ptr<SurfaceData> MakeSizePowerOfTwoCopy(FilterType filter) const;

  /// Resamples the pixels as they are into `destination`, which has room for `height` four-byte rows in this format.
  /// False for an empty source or destination, an unknown filter, and a format that cannot be filtered.
  bool Resize(void* destination, unsigned width, unsigned height, FilterType filter) const;

  bool IsCompressed() const;
  /// 0 counts as a power of two.
  bool IsSizePowerOfTwo() const;
};

/// How a store's bytes are to be read.
struct SurfaceLayout {
  PixelFormatDescriptor format = kNoFormat;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t bytes_per_row = 0;
  std::uint64_t size = 0;
};

/// What the three kinds of store have in common. They differ only in who owns the bytes.
class HVIMAGE_API SurfaceDataWithLayout : public SurfaceData {
 public:
  std::uint64_t Size() const final { return layout_.size; }
  PixelFormatDescriptor Format() const final { return layout_.format; }
  std::uint64_t BytesPerRow() const final { return layout_.bytes_per_row; }
  std::uint64_t Width() const final { return layout_.width; }
  std::uint64_t Height() const final { return layout_.height; }
  bool Reinterpret(PixelFormatDescriptor format) final;

 protected:
  explicit SurfaceDataWithLayout(const SurfaceLayout& layout) : layout_(layout) {}

  const SurfaceLayout& Layout() const { return layout_; }

 private:
  SurfaceLayout layout_;
};

/// Borrows its bytes, which have to outlive it.
class HVIMAGE_API SurfaceDataNakedMemory final : public SurfaceDataWithLayout {
 public:
  /// A compressed format ignores `bytes_per_row` and reports 0. A size that overflows gives a store of 0 x 0 pixels.
  SurfaceDataNakedMemory(char* buffer, PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height,
                         std::uint64_t bytes_per_row);

  char* Buffer() override { return buffer_; }
  const char* Buffer() const override { return buffer_; }

 private:
  char* buffer_;
};

/// Views part of a buffer, and keeps the whole buffer alive. Copies view the same bytes.
class HVIMAGE_API SurfaceDataSharedMemory final : public SurfaceDataWithLayout {
 public:
  static const std::shared_ptr<SurfaceDataSharedMemory> Null;

  /// The caller makes sure that `buffer` holds `Size` bytes from `start` on. `Null` when a size overflows.
  /// The object comes from a pool of the library's, so it must not outlive the library.
  static std::shared_ptr<SurfaceDataSharedMemory> Create(std::shared_ptr<char> buffer, std::uint64_t start,
                                                         PixelFormatDescriptor format, std::uint64_t width,
                                                         std::uint64_t height, unsigned alignment);

  char* Buffer() override { return buffer_.get() + start_; }
  const char* Buffer() const override { return buffer_.get() + start_; }

  const std::shared_ptr<char>& SharedBuffer() const { return buffer_; }
  std::uint64_t Start() const { return start_; }
  void ReplaceBuffer(std::shared_ptr<char> buffer, std::uint64_t start);

  /// Another view of the same bytes. Where the formats differ in bits a pixel, its width is as many pixels as fill
  /// `BytesPerRow`, padding included. `Null` when the format has no size or does not fit.
  std::shared_ptr<SurfaceDataSharedMemory> ReinterpretCopy(PixelFormatDescriptor format) const;

 private:
  SurfaceDataSharedMemory(std::shared_ptr<char> buffer, std::uint64_t start, const SurfaceLayout& layout);

  std::shared_ptr<char> buffer_;
  std::uint64_t start_;
};

/// Owns its bytes. It can be moved, but not copied.
class HVIMAGE_API SurfaceDataBitmap final : public SurfaceDataWithLayout {
 public:
  static const std::shared_ptr<SurfaceDataBitmap> Null;

  /// The pixels are uninitialised, and the padding behind each row is zero. `Null` when the format has no size, an
  /// uncompressed row would be empty, a size overflows or memory runs out.
  static std::shared_ptr<SurfaceDataBitmap> Create(std::uint64_t width, std::uint64_t height,
                                                   PixelFormatDescriptor format, unsigned alignment);

  char* Buffer() override { return buffer_.get(); }
  const char* Buffer() const override { return buffer_.get(); }

 private:
  SurfaceDataBitmap(std::unique_ptr<char[]> buffer, const SurfaceLayout& layout);

  std::unique_ptr<char[]> buffer_;
};

}  // namespace halvo::image
