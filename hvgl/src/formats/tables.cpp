// The texture-format tables: a fixed one of internal formats, and four that are rebuilt for each interface.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/gl_formats.h"
#include "gl_constants.h"
#include "hvgl/caps.h"
#include "hvgl/entry_points.h"
#include "hvgl/enum_names.h"
#include "hvgl/formats.h"
#include "hvgl/interface.h"
#include "hvimage/format_codes.h"
#include "hvlogbase/log.h"
#include "init/stages.h"

namespace halvo::gl {
namespace {

using namespace formats;

using namespace glenum;

/// Drivers list compressed formats below this; a larger value means the list goes wrong from there on.
constexpr GLint kLargestCompressedFormat = 65536;
constexpr unsigned kSRGBS3TC[] = {GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT,
                                  GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT};

struct PixelPair {
  unsigned format;
  unsigned type;
};

const std::unordered_map<unsigned, PixelPair>& InternalFormats() {
  static const std::unordered_map<unsigned, PixelPair> kTable = {
      {kRGB, {kRGB, kUnsignedByte}},
      {kRGB8, {kRGB, kUnsignedByte}},
      {kSRGB8, {kRGB, kUnsignedByte}},
      {kRGB565, {kRGB, kUnsignedShort565}},
      {kRGB8SNorm, {kRGB, kByte}},
      {kR11FG11FB10F, {kRGB, kUnsignedInt10F11F11FRev}},
      {kRGB9E5, {kRGB, kUnsignedInt5999Rev}},
      {kRGB16F, {kRGB, kHalfFloat}},
      {kRGB32F, {kRGB, kFloat}},
      {kRGBA, {kRGBA, kUnsignedByte}},
      {kRGBA8, {kRGBA, kUnsignedByte}},
      {kSRGB8Alpha8, {kRGBA, kUnsignedByte}},
      {kRGBA8SNorm, {kRGBA, kByte}},
      {kRGB5A1, {kRGBA, kUnsignedShort5551}},
      {kRGBA4, {kRGBA, kUnsignedShort4444}},
      {kRGB10A2, {kRGBA, kUnsignedInt2101010Rev}},
      {kRGBA16F, {kRGBA, kHalfFloat}},
      {kRGBA32F, {kRGBA, kFloat}},
      {kLuminanceAlpha, {kLuminanceAlpha, kUnsignedByte}},
      {kLuminance, {kLuminance, kUnsignedByte}},
      {kAlpha, {kAlpha, kUnsignedByte}},
      {kBGRA, {kBGRA, kUnsignedByte}},
      {kR8, {kRed, kUnsignedByte}},
      {kR8SNorm, {kRed, kByte}},
      {kR16F, {kRed, kHalfFloat}},
      {kR32F, {kRed, kFloat}},
      {kRG8, {kRG, kUnsignedByte}},
      {kRG8SNorm, {kRG, kByte}},
      {kRG16F, {kRG, kHalfFloat}},
      {kRG32F, {kRG, kFloat}},
      {kR8UI, {kRedInteger, kUnsignedByte}},
      {kR8I, {kRedInteger, kByte}},
      {kR16UI, {kRedInteger, kUnsignedShort}},
      {kR16I, {kRedInteger, kShort}},
      {kR32UI, {kRedInteger, kUnsignedInt}},
      {kR32I, {kRedInteger, kInt}},
      {kRG8UI, {kRGInteger, kUnsignedByte}},
      {kRG8I, {kRGInteger, kByte}},
      {kRG16UI, {kRGInteger, kUnsignedShort}},
      {kRG16I, {kRGInteger, kShort}},
      {kRG32UI, {kRGInteger, kUnsignedInt}},
      {kRG32I, {kRGInteger, kInt}},
      {kRGB8UI, {kRGBInteger, kUnsignedByte}},
      {kRGB8I, {kRGBInteger, kByte}},
      {kRGB16UI, {kRGBInteger, kUnsignedShort}},
      {kRGB16I, {kRGBInteger, kShort}},
      {kRGB32UI, {kRGBInteger, kUnsignedInt}},
      {kRGB32I, {kRGBInteger, kInt}},
      {kRGBA8UI, {kRGBAInteger, kUnsignedByte}},
      {kRGBA8I, {kRGBAInteger, kByte}},
      {kRGB10A2UI, {kRGBAInteger, kUnsignedInt2101010Rev}},
      {kRGBA16UI, {kRGBAInteger, kUnsignedShort}},
      {kRGBA16I, {kRGBAInteger, kShort}},
      {kRGBA32I, {kRGBAInteger, kInt}},
      {kRGBA32UI, {kRGBAInteger, kUnsignedInt}},
      {kDepthComponent16, {kDepthComponent, kUnsignedShort}},
      {kDepthComponent24, {kDepthComponent, kUnsignedInt}},
      {kDepthComponent32, {kDepthComponent, kUnsignedInt}},
      {kDepthComponent32F, {kDepthComponent, kFloat}},
      {kDepth24Stencil8, {kDepthStencil, kUnsignedInt248}},
      {kDepth32FStencil8, {kDepthStencil, kFloat32UnsignedInt248Rev}},
      {kStencilIndex8, {kStencilIndex, kUnsignedByte}},
  };
  return kTable;
}

struct UploadKey {
  unsigned format;
  unsigned type;
  bool srgb;
  bool operator==(const UploadKey&) const = default;
};

struct UploadKeyHash {
  std::size_t operator()(const UploadKey& key) const {
    std::uint64_t seed = 0;
    for (const std::uint64_t field : {std::uint64_t{key.format}, std::uint64_t{key.type}, std::uint64_t{key.srgb}}) {
      seed = Combine(seed, field);
    }
    return seed;
  }
  /// The 64-bit mixing step of the usual hash_combine.
  static std::uint64_t Combine(std::uint64_t seed, std::uint64_t value) {
    constexpr std::uint64_t kMultiplier = 0xc6a4a7935bd1e995;
    constexpr int kShift = 47;
    value *= kMultiplier;
    value ^= value >> kShift;
    value *= kMultiplier;
    seed ^= value;
    seed *= kMultiplier;
    return seed + 0xe6546b64;
  }
};

struct UploadFormats {
  unsigned internal_format;
  unsigned sized_format;  ///< 0 when there is none.
};

/// The tables that each initialisation rebuilds.
struct Tables {
  std::unordered_map<UploadKey, UploadFormats, UploadKeyHash> uploads;
  std::unordered_set<unsigned> renderable;
  std::unordered_set<unsigned> copyable;
  std::vector<unsigned> compressed;
};

Tables& State() {
  static Tables tables;
  return tables;
}

/// Fills the upload table; a key keeps the first formats it is given.
class UploadBuilder {
 public:
  explicit UploadBuilder(Tables& tables) : uploads_(tables.uploads) {}

  void Add(unsigned format, unsigned type, unsigned internal_format, unsigned sized_format, bool srgb = false) {
    uploads_.emplace(UploadKey{format, type, srgb}, UploadFormats{internal_format, sized_format});
  }
  /// An entry whose sized format is also its internal format.
  void AddSized(unsigned format, unsigned type, unsigned sized_format, bool srgb = false) {
    Add(format, type, sized_format, sized_format, srgb);
  }

  /// From `threshold` on, sized formats stand in for the internal ones. Below it, without the storage entry points,
  /// nothing can take a sized format.
  void Normalise(std::uint32_t threshold) {
    if (CurrentVersion >= threshold) {
      for (auto& [key, value] : uploads_) {
        if (value.sized_format) value.internal_format = value.sized_format;
      }
    } else if (!TexStorage2D && !RenderbufferStorage) {
      for (auto& [key, value] : uploads_) value.sized_format = 0;
    }
  }

 private:
  std::unordered_map<UploadKey, UploadFormats, UploadKeyHash>& uploads_;
};

constexpr bool kSRGBKey = true;

void AddIntegerRenderables(std::unordered_set<unsigned>& set) {
  set.insert({kR8I, kR8UI, kR16I, kR16UI, kR32I, kR32UI, kRG8I, kRG8UI, kRG16I, kRG16UI, kRG32I, kRG32UI, kRGBA8I,
              kRGBA8UI, kRGBA16I, kRGBA16UI, kRGBA32I, kRGBA32UI});
}

/// What OpenGL ES 3.0 renders to, which WebGL 2 shares.
void AddES3Renderables(std::unordered_set<unsigned>& set) {
  set.insert({kR8, kRG8, kRGB8, kRGBA8, kRGB10A2, kRGB10A2UI, kSRGB8Alpha8});
  AddIntegerRenderables(set);
  set.insert({kDepthComponent24, kDepthComponent32, kDepthComponent32F, kDepth24Stencil8, kDepth32FStencil8});
}

void AddSmallRenderables(std::unordered_set<unsigned>& set) {
  set.insert({kDepthComponent16, kRGBA4, kRGB5A1, kRGB565, kStencilIndex8});
}

void AddHalfFloatRenderables(std::unordered_set<unsigned>& set) { set.insert({kRGBA16F, kRGB16F, kRG16F, kR16F}); }

void AddFloatRenderables(std::unordered_set<unsigned>& set) { set.insert({kRGBA32F, kRG32F, kR32F, kR11FG11FB10F}); }

void BuildDesktop(Tables& tables) {
  const std::uint32_t v = CurrentVersion;
  const __Caps::GL& caps = Caps.gl;
  UploadBuilder b(tables);
  if (CurrentProfile == GLProfile::Compat) {
    for (unsigned format : {kAlpha, kLuminance, kLuminanceAlpha}) b.Add(format, kUnsignedByte, format, 0);
  }
  b.Add(kRGB, kUnsignedByte, kRGB, kRGB8);
  b.Add(kRGB, kUnsignedShort565, kRGB, kRGB565);
  b.Add(kRGBA, kUnsignedByte, kRGBA, kRGBA8);
  b.Add(kRGBA, kUnsignedShort4444, kRGBA, kRGBA4);
  b.Add(kRGBA, kUnsignedShort5551, kRGBA, kRGB5A1);
  b.AddSized(kRGBA, kUnsignedInt2101010Rev, kRGB10A2);
  if (v >= 120) {
    b.Add(kBGRA, kUnsignedByte, kRGBA, kRGBA8);
    b.Add(kBGR, kUnsignedByte, kRGB, kRGB8);
  }
  const bool storage = TextureStorage2D != nullptr;
  b.Add(kDepthComponent, kUnsignedShort, kDepthComponent, storage ? kDepthComponent16 : 0);
  b.Add(kDepthComponent, kUnsignedInt, kDepthComponent, storage ? kDepthComponent32 : 0);
  image::SetGLHalfOES(false);
  if (v >= 300 || caps.ARB_texture_float) {
    b.Add(kRGBA, kFloat, kRGBA, kRGBA32F);
    b.Add(kRGB, kFloat, kRGB, kRGB32F);
    b.Add(kRGBA, kHalfFloat, kRGBA, kRGBA16F);
    b.Add(kRGB, kHalfFloat, kRGB, kRGB16F);
    b.AddSized(kRed, kFloat, kR32F);
    b.AddSized(kRed, kHalfFloat, kR16F);
    b.AddSized(kRed, kUnsignedByte, kR8);
    b.Add(kRG, kHalfFloat, kRG, kRG16F);
    b.Add(kRG, kFloat, kRG, kRG32F);
    b.Add(kRGB, kUnsignedInt10F11F11FRev, kRGB, kR11FG11FB10F);
  }
  if (v >= 300) {
    b.Add(kRed, kUnsignedShort, kRed, kR16);
    b.Add(kRG, kUnsignedByte, kRG, kRG8);
    b.Add(kRG, kUnsignedShort, kRG, kRG16);
    b.AddSized(kRGInteger, kUnsignedShort, kRG16UI);
    b.AddSized(kRGInteger, kInt, kRG32I);
    b.AddSized(kRGInteger, kUnsignedInt, kRG32UI);
    b.AddSized(kRedInteger, kUnsignedShort, kR16UI);
    b.AddSized(kRedInteger, kInt, kR32I);
    b.AddSized(kRedInteger, kUnsignedInt, kR32UI);
    b.AddSized(kRGBAInteger, kUnsignedShort, kRGBA16UI);
    b.AddSized(kRGBAInteger, kShort, kRGBA16I);
  }
  b.AddSized(kDepthComponent, kUnsignedInt248, kDepthComponent24);
  b.AddSized(kDepthComponent, kFloat, kDepthComponent32F);
  b.AddSized(kDepthStencil, kUnsignedInt248, kDepth24Stencil8);
  b.AddSized(kDepthStencil, kFloat32UnsignedInt248Rev, kDepth32FStencil8);
  if (v >= 210) {
    b.AddSized(kRGB, kUnsignedByte, kSRGB8, kSRGBKey);
    b.AddSized(kBGR, kUnsignedByte, kSRGB8, kSRGBKey);
    b.AddSized(kRGBA, kUnsignedByte, kSRGB8Alpha8, kSRGBKey);
    b.AddSized(kBGRA, kUnsignedByte, kSRGB8Alpha8, kSRGBKey);
  }
  if (v >= 440 || caps.ARB_texture_stencil8) b.AddSized(kStencilIndex, kUnsignedByte, kStencilIndex8);
  b.Normalise(420);

  auto& set = tables.renderable;
  AddSmallRenderables(set);
  set.insert({kDepthComponent24, kDepthComponent32, kRGBA8, kRGB8, kDepth24Stencil8});
  AddHalfFloatRenderables(set);
  set.insert({kR8, kRG8, kRGB10A2, kRGB10A2UI, kSRGB8Alpha8});
  AddIntegerRenderables(set);
  set.insert({kDepthComponent32F, kDepth32FStencil8});
  AddFloatRenderables(set);
}

/// The first entries of both ES builders.
void AddESBasics(UploadBuilder& b) {
  for (unsigned format : {kAlpha, kLuminance, kLuminanceAlpha}) b.Add(format, kUnsignedByte, format, 0);
  b.Add(kRGB, kUnsignedByte, kRGB, kRGB8);
  b.Add(kRGB, kUnsignedShort565, kRGB, kRGB565);
  b.Add(kRGBA, kUnsignedByte, kRGBA, kRGBA8);
  b.Add(kRGBA, kUnsignedShort4444, kRGBA, kRGBA4);
  b.Add(kRGBA, kUnsignedShort5551, kRGBA, kRGB5A1);
}

void BuildGLES(Tables& tables) {
  const std::uint32_t v = CurrentVersion;
  const __Caps::GLES& caps = Caps.gles;
  UploadBuilder b(tables);
  AddESBasics(b);
  if (caps.APPLE_texture_format_BGRA8888) {
    b.Add(kBGRA, kUnsignedByte, kRGBA, 0);
  } else if (caps.EXT_texture_format_BGRA8888) {
    b.Add(kBGRA, kUnsignedByte, kBGRA, 0);
  }
  if (caps.NV_bgr) b.Add(kBGR, kUnsignedByte, kBGR, 0);
  image::SetGLHalfOES(v < 300);
  if (v >= 300 || caps.OES_texture_float) {
    b.Add(kRGBA, kFloat, kRGBA, kRGBA32F);
    b.Add(kRGB, kFloat, kRGB, kRGB32F);
    if (v >= 300) {
      b.Add(kRGBA, kHalfFloat, kRGBA, kRGBA16F);
      b.Add(kRGB, kHalfFloat, kRGB, kRGB16F);
      b.Add(kRGB, kUnsignedInt10F11F11FRev, kRGB, kR11FG11FB10F);
    } else {
      b.Add(kRGBA, kHalfFloatOES, kRGBA, kRGBA16F);
      b.Add(kRGB, kHalfFloatOES, kRGB, kRGB16F);
    }
  }
  if (v >= 300) {
    b.AddSized(kRed, kFloat, kR32F);
    b.AddSized(kRed, kHalfFloat, kR16F);
    b.AddSized(kRG, kHalfFloat, kRG16F);
    b.AddSized(kRed, kUnsignedByte, kR8);
    b.Add(kRG, kUnsignedByte, kRG, kRG8);
    b.Add(kRG, kFloat, kRG, kRG32F);
    b.AddSized(kDepthComponent, kUnsignedShort, kDepthComponent16);
    b.AddSized(kDepthComponent, kUnsignedInt, kDepthComponent32);
    b.AddSized(kDepthComponent, kUnsignedInt248, kDepthComponent24);
    b.AddSized(kDepthComponent, kFloat, kDepthComponent32F);
    b.AddSized(kDepthStencil, kUnsignedInt248, kDepth24Stencil8);
    b.AddSized(kDepthStencil, kFloat32UnsignedInt248Rev, kDepth32FStencil8);
    b.AddSized(kRGInteger, kUnsignedShort, kRG16UI);
    b.AddSized(kRedInteger, kUnsignedShort, kR16UI);
    b.AddSized(kRedInteger, kInt, kR32I);
    b.AddSized(kRedInteger, kUnsignedInt, kR32UI);
    b.AddSized(kRGBA, kUnsignedInt2101010Rev, kRGB10A2);
    b.AddSized(kRGBAInteger, kUnsignedShort, kRGBA16UI);
    b.AddSized(kRGBAInteger, kShort, kRGBA16I);
  } else {
    if (caps.OES_depth_texture) {
      const bool storage = caps.EXT_texture_storage != 0;
      b.Add(kDepthComponent, kUnsignedShort, kDepthComponent, storage ? kDepthComponent16 : 0);
      b.Add(kDepthComponent, kUnsignedInt, kDepthComponent, storage ? kDepthComponent32 : 0);
    }
    if (caps.OES_packed_depth_stencil) b.Add(kDepthStencil, kUnsignedInt248, kDepthStencil, kDepth24Stencil8);
    if (caps.OES_depth24) b.Add(kDepthComponent, kUnsignedInt248, kDepthComponent, kDepthComponent24);
    if (caps.OES_depth32) b.Add(kDepthComponent, kUnsignedInt, kDepthComponent, kDepthComponent32);
  }
  if (v >= 300) {
    b.AddSized(kRGB, kUnsignedByte, kSRGB8, kSRGBKey);
    b.AddSized(kBGR, kUnsignedByte, kSRGB8, kSRGBKey);
    b.AddSized(kRGBA, kUnsignedByte, kSRGB8Alpha8, kSRGBKey);
    b.AddSized(kBGRA, kUnsignedByte, kSRGB8Alpha8, kSRGBKey);
  } else if (caps.EXT_sRGB) {
    b.Add(kRGB, kUnsignedByte, kSRGB, 0, kSRGBKey);
    b.Add(kBGR, kUnsignedByte, kSRGB, 0, kSRGBKey);
    b.AddSized(kRGBA, kUnsignedByte, kSRGB8Alpha8, kSRGBKey);
    b.AddSized(kBGRA, kUnsignedByte, kSRGB8Alpha8, kSRGBKey);
  }
  if (caps.OES_texture_stencil8) b.AddSized(kStencilIndex, kUnsignedByte, kStencilIndex8);
  b.Normalise(300);

  auto& set = tables.renderable;
  if (v >= 200) AddSmallRenderables(set);
  if (v >= 300) AddES3Renderables(set);
  if (caps.OES_depth24) set.insert(kDepthComponent24);
  if (caps.OES_depth32) set.insert(kDepthComponent32);
  if (caps.OES_rgb8_rgba8) {
    set.insert({kRGBA8, kRGB8});
  } else if (caps.ARM_rgba8) {
    set.insert(kRGBA8);
  }
  if (caps.OES_packed_depth_stencil) set.insert(kDepth24Stencil8);
  if (caps.EXT_color_buffer_half_float || caps.EXT_color_buffer_float) AddHalfFloatRenderables(set);
  if (caps.EXT_color_buffer_float) AddFloatRenderables(set);
}

void AddWebGLDepth(UploadBuilder& b) {
  b.Add(kDepthComponent, kUnsignedShort, kDepthComponent, kDepthComponent16);
  b.Add(kDepthComponent, kUnsignedInt, kDepthComponent, kDepthComponent32);
  b.Add(kDepthStencil, kUnsignedInt248, kDepthStencil, kDepth24Stencil8);
}

void BuildWebGL(Tables& tables) {
  const std::uint32_t v = CurrentVersion;
  const __Caps::WebGL& caps = Caps.webgl;
  UploadBuilder b(tables);
  AddESBasics(b);
  image::SetGLHalfOES(v < 200);
  if (v >= 200) {
    b.AddSized(kRed, kUnsignedByte, kR8);
    b.AddSized(kRed, kByte, kR8SNorm);
    b.AddSized(kRG, kUnsignedByte, kRG8);
    b.AddSized(kRG, kByte, kRG8SNorm);
    b.AddSized(kRGB, kByte, kRGB8SNorm);
    b.AddSized(kRGBA, kByte, kRGBA8SNorm);
    b.AddSized(kRGBA, kUnsignedInt2101010Rev, kRGB10A2);
    b.AddSized(kRGB, kUnsignedByte, kSRGB8, kSRGBKey);
    b.AddSized(kRGBA, kUnsignedByte, kSRGB8Alpha8, kSRGBKey);
    b.AddSized(kRed, kHalfFloat, kR16F);
    b.AddSized(kRG, kHalfFloat, kRG16F);
    b.AddSized(kRGB, kHalfFloat, kRGB16F);
    b.AddSized(kRGBA, kHalfFloat, kRGBA16F);
    b.AddSized(kRed, kFloat, kR32F);
    b.AddSized(kRG, kFloat, kRG32F);
    b.AddSized(kRGB, kFloat, kRGB32F);
    b.AddSized(kRGBA, kFloat, kRGBA32F);
    b.AddSized(kRGB, kUnsignedInt10F11F11FRev, kR11FG11FB10F);
    AddWebGLDepth(b);
  } else {
    if (caps.OES_texture_float) {
      b.Add(kRGBA, kFloat, kRGBA, kRGBA32F);
      b.Add(kRGB, kFloat, kRGB, kRGB32F);
    }
    if (caps.OES_texture_half_float) {
      b.Add(kRGBA, kHalfFloatOES, kRGBA, kRGBA16F);
      b.Add(kRGB, kHalfFloatOES, kRGB, kRGB16F);
      b.AddSized(kRGB, kUnsignedInt10F11F11FRev, kR11FG11FB10F);
    }
    if (caps.EXT_sRGB) {
      b.Add(kRGB, kUnsignedByte, kSRGB, 0, kSRGBKey);
      b.AddSized(kRGBA, kUnsignedByte, kSRGB8Alpha8, kSRGBKey);
    }
    if (caps.WEBGL_depth_texture) AddWebGLDepth(b);
  }
  b.Normalise(200);

  auto& set = tables.renderable;
  AddSmallRenderables(set);
  if (v >= 200) AddES3Renderables(set);
  if (caps.EXT_color_buffer_half_float || caps.EXT_color_buffer_float || caps.WEBGL_color_buffer_float) {
    AddHalfFloatRenderables(set);
  }
  if (caps.EXT_color_buffer_float || caps.WEBGL_color_buffer_float) AddFloatRenderables(set);
}

void AddRange(std::unordered_set<unsigned>& set, unsigned first, unsigned last) {
  for (unsigned format = first; format <= last; ++format) set.insert(format);
}

void BuildCopyable(Tables& tables) {
  auto& set = tables.copyable;
  set.insert(
      {kRGBA32UI, kRGBA32I, kRGBA32F, kRGBA16UI, kRGBA16I, kRGBA16F, kRG32F, kRG32UI, kRG32I, kRGBA16, kRGBA16SNorm});
  AddRange(set, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);         // S3TC
  AddRange(set, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT);  // S3TC, sRGB
  AddRange(set, GL_COMPRESSED_RED_RGTC1, GL_COMPRESSED_SIGNED_RG_RGTC2);                    // RGTC
  AddRange(set, GL_COMPRESSED_RGBA_BPTC_UNORM, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT);      // BPTC
  const auto lists = [&tables](unsigned format) {
    return std::find(tables.compressed.begin(), tables.compressed.end(), format) != tables.compressed.end();
  };
  if (lists(kCompressedRGB8ETC2)) AddRange(set, GL_COMPRESSED_R11_EAC, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC);
  if (lists(kCompressedRGBAASTC4x4)) {
    AddRange(set, GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR);
    AddRange(set, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR);
  }
  if (lists(kCompressedRGBAASTC3x3x3)) {
    AddRange(set, GL_COMPRESSED_RGBA_ASTC_3x3x3_OES, GL_COMPRESSED_RGBA_ASTC_6x6x6_OES);
    AddRange(set, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_3x3x3_OES, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6x6_OES);
  }
}

void ReadCompressedFormats(std::vector<unsigned>& list) {
  GLint count = 0;
  GetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
  if (count < 1) return;
  std::vector<GLint> values(static_cast<std::size_t>(count));
  GetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, values.data());
  for (const GLint value : values) {
    if (value <= 0 || value > kLargestCompressedFormat) break;
    const auto format = static_cast<unsigned>(value);
    const char* const name = ToEnumString(format);
    log::Log(LogChannel, 0, "Supported Compress Format 0x%04x(%s)", format, name ? name : "?");
    list.push_back(format);
  }
}

}  // namespace

void InitFormatTables() {
  Tables& tables = State();
  tables = {};
  if (GetIntegerv) ReadCompressedFormats(tables.compressed);
  tables.compressed.insert(tables.compressed.end(), std::begin(kSRGBS3TC), std::end(kSRGBS3TC));
  switch (CurrentInterface) {
    case GLInterface::GL: BuildDesktop(tables); break;
    case GLInterface::GLES: BuildGLES(tables); break;
    case GLInterface::WebGL: BuildWebGL(tables); break;
    case GLInterface::None: break;
  }
  BuildCopyable(tables);
}

bool FromInternalFormat(unsigned internal_format, unsigned& format, unsigned& type) {
  const auto& table = InternalFormats();
  const auto found = table.find(internal_format);
  if (found == table.end()) return false;
  format = found->second.format;
  type = found->second.type;
  return true;
}

void GetInternalFormat(unsigned format, unsigned type, bool srgb, unsigned* internal_format, unsigned* sized_format) {
  const auto& uploads = State().uploads;
  const auto found = uploads.find({format, type, srgb});
  const UploadFormats formats = found == uploads.end() ? UploadFormats{0, 0} : found->second;
  *internal_format = formats.internal_format;
  *sized_format = formats.sized_format;
}

bool SupportTextureFormat(unsigned format, unsigned type, bool srgb) {
  return State().uploads.contains({format, type, srgb});
}

bool SupportRenderableFormat(unsigned internal_format) { return State().renderable.contains(internal_format); }

bool SupportCopyImageFormat(unsigned internal_format) { return State().copyable.contains(internal_format); }

bool SupportTextureCompressFormat(unsigned internal_format) {
  const auto& list = State().compressed;
  return std::find(list.begin(), list.end(), internal_format) != list.end();
}

bool SupportFilterableFormat(unsigned) { return false; }

}  // namespace halvo::gl
