// ASTC is decoded by libastcenc.
#include <astcenc.h>

#include <mutex>

#include "convert/block_decoding.h"
#include "convert/decoders.h"
#include "format/blocks.h"
#include "hvimage/log_channel.h"
#include "hvlogbase/log.h"

namespace halvo::image {
namespace {

constexpr std::size_t kChannels = 4;
// Names, for each output component in turn, the decoded channel to store there, so this order puts
// red at the lowest address.
constexpr astcenc_swizzle kRedFirst = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
constexpr astcenc_swizzle kBlueFirst = {ASTCENC_SWZ_B, ASTCENC_SWZ_G, ASTCENC_SWZ_R, ASTCENC_SWZ_A};

bool Succeeded(astcenc_error status, int line) {
  if (status == ASTCENC_SUCCESS) return true;
  log::LogError(LogChannel, "ASTC Internal error: File=%s Line=%d\n", __FILE_NAME__, line);
  return false;
}

/// The library's tables for one size of block and one type of output. They take tens of milliseconds and of megabytes
/// to make, so they are made on first use and kept. A context serves one image at a time.
class Decoder {
 public:
  // Holds the lock from creation to reset, since the context carries state from image to image.
  // The first image fixes block size and output type for good, which is right only because
  // DecoderFor keeps a separate decoder for each pair. After a failed creation the context stays
  // null, so the next call tries again.
  bool Decode(const SurfaceData& source, astcenc_image& image, const astcenc_swizzle& swizzle) {
    const std::lock_guard lock(mutex_);
    if (!context_ && !CreateContext(BlockOf(GetCompressFormat(source.Format())), image.data_type)) return false;
    const astcenc_error status =
        astcenc_decompress_image(context_.get(), RowsOf(source).first, source.Size(), &image, &swizzle, 0);
    // Comes before the status is checked, so that a failed image also leaves the context ready for
    // the next.
    astcenc_decompress_reset(context_.get());
    return Succeeded(status, __LINE__);
  }

 private:
  struct ContextDeleter {
    void operator()(astcenc_context* context) const { astcenc_context_free(context); }
  };

  bool CreateContext(const BlockGeometry& block, astcenc_type output) {
    const astcenc_profile profile = output == ASTCENC_TYPE_U8 ? ASTCENC_PRF_LDR : ASTCENC_PRF_HDR;
    astcenc_config config;
    const astcenc_error status = astcenc_config_init(profile, block.width, block.height, block.depth,
                                                     ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
    astcenc_context* context = nullptr;
    // The short circuit keeps a config that failed to initialise away from the allocation.
    if (!Succeeded(status, __LINE__) || !Succeeded(astcenc_context_alloc(&config, 1, &context), __LINE__)) return false;
    context_.reset(context);
    return true;
  }

  std::mutex mutex_;
  std::unique_ptr<astcenc_context, ContextDeleter> context_;
};

// The format must lie between the two ends, since the index is not checked. 4x4 with byte output
// gets decoders[0][0], and with half floats decoders[0][1].
Decoder& DecoderFor(CompressFormat format, bool half_output) {
  constexpr int kFirst = static_cast<int>(CompressFormat::ASTC_RGBA_4x4);
  constexpr int kLast = static_cast<int>(CompressFormat::ASTC_RGBA_12x12);
  static Decoder decoders[kLast - kFirst + 1][2];
  return decoders[static_cast<int>(format) - kFirst][half_output];
}

}  // namespace

std::shared_ptr<SurfaceData> ConverterASTC::Convert(const SurfaceData* source, PixelFormatDescriptor target) const {
  const CompressFormat format = GetCompressFormat(source->Format());
  if (!IsASTC(source->Format()) || HasDeepBlocks(format)) return SurfaceData::Null;

  const BlockGeometry& block = BlockOf(format);
  const std::uint64_t width = source->Width();
  const std::uint64_t height = source->Height();
  // At four channels, 23170 x 23170 pixels come to 2147395600 and fit in an int, while 23171 x
  // 23171 do not.
  const bool is_addressable = bytes::Product<int>(width, height, kChannels).has_value();  // The library counts in int.
  // Blocks at the right and bottom edges are stored whole: 10 x 6 pixels in 4x4 blocks need 3 x 2
  // of them.
  if (!is_addressable || !HoldsBlocks(*source, DivideRoundingUp(width, block.width),
                                      DivideRoundingUp(height, block.height), block.bytes)) {
    return SurfaceData::Null;
  }

  // Rows of such pixels need no padding, so they lie as the library writes them.
  std::shared_ptr<SurfaceData> output = CreateOutput(*source, target, kChannels * (half_output_ ? 2 : 1));
  // An image without rows is a finished result and never reaches the library.
  if (!output || height == 0) return output;
  void* pixels = output->Buffer();
  astcenc_image image = {.dim_x = static_cast<unsigned>(width),
                         .dim_y = static_cast<unsigned>(height),
                         .dim_z = 1,
                         .data_type = half_output_ ? ASTCENC_TYPE_F16 : ASTCENC_TYPE_U8,
                         .data = &pixels};
  return DecoderFor(format, half_output_).Decode(*source, image, red_first_ ? kRedFirst : kBlueFirst)
             ? output
             : SurfaceData::Null;
}

}  // namespace halvo::image
