// The engine's container for the compressed blocks of one picture cut out of a larger texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "hvimage/image.h"
#include "hvimage/image_decoded.h"
#include "hvimage/refusal.h"
#include "hvimage/surface.h"

namespace halvo::image {

/// The stored area, the picture inside it and the mesh that travels with it. Sides are in pixels.
struct ImageCompBlksShape {
  std::uint16_t width = 0;  ///< The stored area: whole blocks.
  std::uint16_t height = 0;
  std::uint16_t realWidth = 0;
  std::uint16_t realHeight = 0;
  std::uint16_t borderX = 0;  ///< Kept on each side of the picture.
  std::uint16_t borderY = 0;
  std::uint16_t vertexNum = 0;
  std::uint16_t triangleNum = 0;
};

/// Compressed colour blocks, with an optional alpha plane of the same blocks or of A8 bytes, and a mesh.
///
/// Read from a file, it views the file's bytes; built from surfaces, it holds a copy of their blocks in a buffer of
/// its own. Copies share the bytes. Immutable once made: threads may use it together.
class HVIMAGE_API ImageCompBlks final : public Image {
 public:
  static const std::shared_ptr<ImageCompBlks> Null;

  /// The file reader. Logs and gives `Null` when the header is not understood or the blocks run past the end.
  static std::shared_ptr<ImageCompBlks> Create(std::shared_ptr<char> buffer, std::size_t size);
  /// A read views the blocks and copies the mesh, which the file holds whole.
  static constexpr ReadMemory kReadMemory = {16, 64 << 10};
  /// The same, with the reason when it gives no image.
  static ImageRead Read(std::shared_ptr<char> buffer, std::size_t size);
  /// The reader of the older layout, PVRTC and ETC1 blocks with one block of border on each side.
  static std::shared_ptr<ImageCompBlks> CreateWithOldFormat(const std::shared_ptr<char>& buffer, std::size_t size);
  /// Copies the shape's blocks out of compressed surfaces. The mesh stays empty whatever the shape's counts say.
  static std::shared_ptr<ImageCompBlks> Create(std::shared_ptr<Surface> color, std::shared_ptr<Surface> alpha,
                                               const ImageCompBlksShape* shape);
  static std::shared_ptr<ImageCompBlks> Create(std::shared_ptr<Surface> color, const ImageCompBlksShape* shape);

  /// One surface of the stored area. PVRTC blocks come reordered, in a power-of-two square of their own, which
  /// gives `Pyramid::Null` when its side would pass 16384 pixels, or when it would take more than four times the
  /// stored blocks and `kMostBlankBytes`.
  std::shared_ptr<Pyramid> CreatePyramid(bool alpha) override;
  MipmapType Type() const override;
  bool IsArray() const override { return false; }
  bool HasSeparateAlpha() const override { return alpha_format_ != kNoFormat; }
  ImageFormat Format() const override { return ImageFormat::COMPBLKS; }
  std::size_t Width() const override { return shape_.width; }
  std::size_t Height() const override { return shape_.height; }

  PixelFormatDescriptor ColorPixelFormat() const { return color_format_; }
  PixelFormatDescriptor AlphaPixelFormat() const { return alpha_format_; }
  unsigned BlockCountX() const { return block_count_x_; }
  unsigned BlockCountY() const { return block_count_y_; }
  unsigned BorderX() const { return shape_.borderX; }
  unsigned BorderY() const { return shape_.borderY; }
  unsigned VertexNum() const { return shape_.vertexNum; }
  unsigned TriangleNum() const { return shape_.triangleNum; }
  std::size_t RealWidth() const { return shape_.realWidth; }
  std::size_t RealHeight() const { return shape_.realHeight; }
  const ImageCompBlksShape* GetShape() const { return &shape_; }
  /// Two values a vertex; null when there are none.
  const std::int16_t* GetVertexData() const { return vertices_.empty() ? nullptr : vertices_.data(); }
  /// Three values a triangle; null when there are none.
  const std::uint16_t* GetTriangleData() const { return triangles_.empty() ? nullptr : triangles_.data(); }
  const char* GetColorData() const { return buffer_.get() + color_offset_; }
  std::size_t GetColorSize() const { return color_size_; }
  /// Null without an alpha plane.
  const char* GetAlphaData() const { return HasSeparateAlpha() ? buffer_.get() + alpha_offset_ : nullptr; }
  std::size_t GetAlphaSize() const { return alpha_size_; }

 private:
  static ImageRead ReadOldFormat(const std::shared_ptr<char>& buffer, std::size_t size);

  ImageCompBlks() = default;

  /// Places the colour blocks at `color_offset` and the alpha plane, if any, right after them.
  void Lay(const ImageCompBlksShape& shape, std::uint8_t block_width, std::uint8_t block_height,
           PixelFormatDescriptor color, PixelFormatDescriptor alpha, std::size_t color_offset);

  std::shared_ptr<Pyramid> ReZorder(const char* blocks) const;
  std::shared_ptr<Pyramid> View(std::size_t offset, PixelFormatDescriptor format) const;
  std::shared_ptr<Pyramid> SquareAlpha() const;

  ImageCompBlksShape shape_;
  std::uint32_t block_count_x_ = 0;
  std::uint32_t block_count_y_ = 0;
  PixelFormatDescriptor color_format_ = kNoFormat;
  PixelFormatDescriptor alpha_format_ = kNoFormat;
  std::shared_ptr<char> buffer_;
  std::size_t color_offset_ = 0;
  std::size_t color_size_ = 0;
  std::size_t alpha_offset_ = 0;
  std::size_t alpha_size_ = 0;
  std::vector<std::int16_t> vertices_;
  std::vector<std::uint16_t> triangles_;
};

}  // namespace halvo::image
