// The texture-format tables: a fixed one of internal formats, and four that are rebuilt for each interface.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

using namespace glenum;

/// Drivers list compressed formats below this; a larger value means the list goes wrong from there on.
constexpr GLint kLargestCompressedFormat = 65536;
// InitFormatTables appends these four to whatever the driver lists, so
// SupportTextureCompressFormat accepts them on every interface.
constexpr unsigned kSRGBS3TC[] = {GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT,
                                  GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT};

struct PixelPair {
  unsigned format;
  unsigned type;
};

// The way back from an internal format to a pixel format and type, independent of the interface,
// version and extensions. Several formats can share a pair: GL_RGBA8 and GL_SRGB8_ALPHA8 both give
// GL_RGBA with GL_UNSIGNED_BYTE, so the result does not tell whether the data is sRGB. Half floats
// come back as GL_HALF_FLOAT, not as the OES enumerant.
const std::unordered_map<unsigned, PixelPair>& InternalFormats() {
  static const std::unordered_map<unsigned, PixelPair> kTable = {
      {GL_RGB, {GL_RGB, GL_UNSIGNED_BYTE}},
      {GL_RGB8, {GL_RGB, GL_UNSIGNED_BYTE}},
      {GL_SRGB8, {GL_RGB, GL_UNSIGNED_BYTE}},
      {GL_RGB565, {GL_RGB, GL_UNSIGNED_SHORT_5_6_5}},
      {GL_RGB8_SNORM, {GL_RGB, GL_BYTE}},
      {GL_R11F_G11F_B10F, {GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV}},
      {GL_RGB9_E5, {GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV}},
      {GL_RGB16F, {GL_RGB, GL_HALF_FLOAT}},
      {GL_RGB32F, {GL_RGB, GL_FLOAT}},
      {GL_RGBA, {GL_RGBA, GL_UNSIGNED_BYTE}},
      {GL_RGBA8, {GL_RGBA, GL_UNSIGNED_BYTE}},
      {GL_SRGB8_ALPHA8, {GL_RGBA, GL_UNSIGNED_BYTE}},
      {GL_RGBA8_SNORM, {GL_RGBA, GL_BYTE}},
      {GL_RGB5_A1, {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1}},
      {GL_RGBA4, {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}},
      {GL_RGB10_A2, {GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV}},
      {GL_RGBA16F, {GL_RGBA, GL_HALF_FLOAT}},
      {GL_RGBA32F, {GL_RGBA, GL_FLOAT}},
      {GL_LUMINANCE_ALPHA, {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE}},
      {GL_LUMINANCE, {GL_LUMINANCE, GL_UNSIGNED_BYTE}},
      {GL_ALPHA, {GL_ALPHA, GL_UNSIGNED_BYTE}},
      {GL_BGRA, {GL_BGRA, GL_UNSIGNED_BYTE}},
      {GL_R8, {GL_RED, GL_UNSIGNED_BYTE}},
      {GL_R8_SNORM, {GL_RED, GL_BYTE}},
      {GL_R16F, {GL_RED, GL_HALF_FLOAT}},
      {GL_R32F, {GL_RED, GL_FLOAT}},
      {GL_RG8, {GL_RG, GL_UNSIGNED_BYTE}},
      {GL_RG8_SNORM, {GL_RG, GL_BYTE}},
      {GL_RG16F, {GL_RG, GL_HALF_FLOAT}},
      {GL_RG32F, {GL_RG, GL_FLOAT}},
      {GL_R8UI, {GL_RED_INTEGER, GL_UNSIGNED_BYTE}},
      {GL_R8I, {GL_RED_INTEGER, GL_BYTE}},
      {GL_R16UI, {GL_RED_INTEGER, GL_UNSIGNED_SHORT}},
      {GL_R16I, {GL_RED_INTEGER, GL_SHORT}},
      {GL_R32UI, {GL_RED_INTEGER, GL_UNSIGNED_INT}},
      {GL_R32I, {GL_RED_INTEGER, GL_INT}},
      {GL_RG8UI, {GL_RG_INTEGER, GL_UNSIGNED_BYTE}},
      {GL_RG8I, {GL_RG_INTEGER, GL_BYTE}},
      {GL_RG16UI, {GL_RG_INTEGER, GL_UNSIGNED_SHORT}},
      {GL_RG16I, {GL_RG_INTEGER, GL_SHORT}},
      {GL_RG32UI, {GL_RG_INTEGER, GL_UNSIGNED_INT}},
      {GL_RG32I, {GL_RG_INTEGER, GL_INT}},
      {GL_RGB8UI, {GL_RGB_INTEGER, GL_UNSIGNED_BYTE}},
      {GL_RGB8I, {GL_RGB_INTEGER, GL_BYTE}},
      {GL_RGB16UI, {GL_RGB_INTEGER, GL_UNSIGNED_SHORT}},
      {GL_RGB16I, {GL_RGB_INTEGER, GL_SHORT}},
      {GL_RGB32UI, {GL_RGB_INTEGER, GL_UNSIGNED_INT}},
      {GL_RGB32I, {GL_RGB_INTEGER, GL_INT}},
      {GL_RGBA8UI, {GL_RGBA_INTEGER, GL_UNSIGNED_BYTE}},
      {GL_RGBA8I, {GL_RGBA_INTEGER, GL_BYTE}},
      {GL_RGB10_A2UI, {GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV}},
      {GL_RGBA16UI, {GL_RGBA_INTEGER, GL_UNSIGNED_SHORT}},
      {GL_RGBA16I, {GL_RGBA_INTEGER, GL_SHORT}},
      {GL_RGBA32I, {GL_RGBA_INTEGER, GL_INT}},
      {GL_RGBA32UI, {GL_RGBA_INTEGER, GL_UNSIGNED_INT}},
      {GL_DEPTH_COMPONENT16, {GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT}},
      {GL_DEPTH_COMPONENT24, {GL_DEPTH_COMPONENT, GL_UNSIGNED_INT}},
      {GL_DEPTH_COMPONENT32, {GL_DEPTH_COMPONENT, GL_UNSIGNED_INT}},
      {GL_DEPTH_COMPONENT32F, {GL_DEPTH_COMPONENT, GL_FLOAT}},
      {GL_DEPTH24_STENCIL8, {GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8}},
      {GL_DEPTH32F_STENCIL8, {GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV}},
      {GL_STENCIL_INDEX8, {GL_STENCIL_INDEX, GL_UNSIGNED_BYTE}},
  };
  return kTable;
}

// The sRGB flag is part of the key because GL_RGBA with GL_UNSIGNED_BYTE needs two rows, one
// leading to GL_RGBA8 and one to GL_SRGB8_ALPHA8. The map needs the equality operator to tell
// apart keys whose hashes collide.
struct UploadKey {
  unsigned format;
  unsigned type;
  bool srgb;
  bool operator==(const UploadKey&) const = default;
};

struct UploadKeyHash {
  std::size_t operator()(const UploadKey& key) const {
    std::uint64_t seed = 0;
    // The hash must cover no field that equality ignores, or equal keys could land in different
    // buckets. A field added to UploadKey belongs in this list as well, so that keys differing
    // only there spread out.
    for (const std::uint64_t field : {std::uint64_t{key.format}, std::uint64_t{key.type}, std::uint64_t{key.srgb}}) {
      seed = Combine(seed, field);
    }
    return seed;
  }
  /// The 64-bit mixing step of the usual hash_combine.
  static std::uint64_t Combine(std::uint64_t seed, std::uint64_t value) {
    constexpr std::uint64_t kMultiplier = 0xc6a4a7935bd1e995;
    constexpr int kShift = 47;
    // Each value is scrambled before it joins the seed, and the seed is multiplied again
    // afterwards, so swapping two fields changes the result. The products overflow on purpose:
    // unsigned arithmetic wraps, which is well defined.
    value *= kMultiplier;
    value ^= value >> kShift;
    value *= kMultiplier;
    seed ^= value;
    seed *= kMultiplier;
    return seed + 0xe6546b64;
  }
};

struct UploadFormats {
  // May be unsized, such as GL_RGBA, until UploadBuilder::Normalise replaces it.
  unsigned internal_format;
  unsigned sized_format;  ///< 0 when there is none.
};

/// The tables that each initialisation rebuilds.
struct Tables {
  std::unordered_map<UploadKey, UploadFormats, UploadKeyHash> uploads;
  std::unordered_set<unsigned> renderable;
  // Depends on the compressed list below, which has to be filled first.
  std::unordered_set<unsigned> copyable;
  std::vector<unsigned> compressed;
};

// Before the first InitFormatTables the tables are empty, so every lookup answers no. Lookups must
// not overlap a rebuild, which clears and refills the same objects.
Tables& State() {
  static Tables tables;
  return tables;
}

/// Fills the upload table; a key keeps the first formats it is given.
class UploadBuilder {
 public:
  // Keeps a reference to the upload map, so the tables must outlive the builder. The three build
  // functions use it as a local, which satisfies that.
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
    // Works on the rows present at the time, so it has to follow the last Add. With a threshold of
    // 420 and version 450, the row {GL_RGBA, GL_RGBA8} becomes {GL_RGBA8, GL_RGBA8}, while
    // {GL_ALPHA, 0} keeps its unsized format because it has no sized one.
    if (CurrentVersion >= threshold) {
      for (auto& [key, value] : uploads_) {
        if (value.sized_format) value.internal_format = value.sized_format;
      }
    } else if (!TexStorage2D && !RenderbufferStorage) {
      // Both entry points must be missing for this. With either of them present, an older context
      // keeps the unsized internal format next to a sized one that the storage call can use.
      for (auto& [key, value] : uploads_) value.sized_format = 0;
    }
  }

 private:
  std::unordered_map<UploadKey, UploadFormats, UploadKeyHash>& uploads_;
};

// Gives the bare true in the Add calls a readable name.
constexpr bool kSRGBKey = true;

// The three-component integer formats are left out on purpose: OpenGL ES 3.0 has them as textures
// but not as render targets.
void AddIntegerRenderables(std::unordered_set<unsigned>& set) {
  set.insert({GL_R8I, GL_R8UI, GL_R16I, GL_R16UI, GL_R32I, GL_R32UI, GL_RG8I, GL_RG8UI, GL_RG16I, GL_RG16UI, GL_RG32I,
              GL_RG32UI, GL_RGBA8I, GL_RGBA8UI, GL_RGBA16I, GL_RGBA16UI, GL_RGBA32I, GL_RGBA32UI});
}

/// What OpenGL ES 3.0 renders to, which WebGL 2 shares. DEPTH_COMPONENT32 is no format of theirs: only the 32-bit
/// depth extension adds it.
void AddES3Renderables(std::unordered_set<unsigned>& set) {
  // The 16-bit formats and GL_STENCIL_INDEX8 are not repeated here. Both callers add them through
  // AddSmallRenderables, so a new caller needs that call too.
  set.insert({GL_R8, GL_RG8, GL_RGB8, GL_RGBA8, GL_RGB10_A2, GL_RGB10_A2UI, GL_SRGB8_ALPHA8});
  AddIntegerRenderables(set);
  set.insert({GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32F, GL_DEPTH24_STENCIL8, GL_DEPTH32F_STENCIL8});
}

// These five are the renderbuffer formats that OpenGL ES 2.0 guarantees, which is why the ES
// builder adds them from version 200 on.
void AddSmallRenderables(std::unordered_set<unsigned>& set) {
  set.insert({GL_DEPTH_COMPONENT16, GL_RGBA4, GL_RGB5_A1, GL_RGB565, GL_STENCIL_INDEX8});
}

void AddHalfFloatRenderables(std::unordered_set<unsigned>& set) {
  set.insert({GL_RGBA16F, GL_RGB16F, GL_RG16F, GL_R16F});
}

// Holds the packed GL_R11F_G11F_B10F besides the 32-bit floats, but not GL_RGB32F. The 16-bit
// floats are a separate group because some extensions grant only those.
void AddFloatRenderables(std::unordered_set<unsigned>& set) {
  set.insert({GL_RGBA32F, GL_RG32F, GL_R32F, GL_R11F_G11F_B10F});
}

void BuildDesktop(Tables& tables) {
  const std::uint32_t v = CurrentVersion;
  const __Caps::GL& caps = Caps.gl;
  UploadBuilder b(tables);
  // The core profile has removed alpha and luminance textures. Their sized format is 0, so
  // Normalise leaves the internal format unsized at any version.
  if (CurrentProfile == GLProfile::Compat) {
    for (unsigned format : {GL_ALPHA, GL_LUMINANCE, GL_LUMINANCE_ALPHA}) b.Add(format, GL_UNSIGNED_BYTE, format, 0);
  }
  b.Add(GL_RGB, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8);
  b.Add(GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB, GL_RGB565);
  b.Add(GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8);
  b.Add(GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA, GL_RGBA4);
  b.Add(GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, GL_RGBA, GL_RGB5_A1);
  b.AddSized(GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, GL_RGB10_A2);
  // Versions are written as major times 100 plus minor times 10, so 120 is OpenGL 1.2, which
  // brought the BGR orders. They describe only the layout of the caller's pixels; the texture
  // itself is stored as RGB or RGBA.
  if (v >= 120) {
    b.Add(GL_BGRA, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8);
    b.Add(GL_BGR, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8);
  }
  const bool storage = TextureStorage2D != nullptr;
  b.Add(GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_DEPTH_COMPONENT, storage ? GL_DEPTH_COMPONENT16 : 0);
  b.Add(GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_COMPONENT, storage ? GL_DEPTH_COMPONENT32 : 0);
  // Must agree with the type in the half-float rows: the desktop rows use GL_HALF_FLOAT and not
  // the OES enumerant, which has a different value.
  image::SetGLHalfOES(false);
  if (v >= 300 || caps.ARB_texture_float) {
    b.Add(GL_RGBA, GL_FLOAT, GL_RGBA, GL_RGBA32F);
    b.Add(GL_RGB, GL_FLOAT, GL_RGB, GL_RGB32F);
    b.Add(GL_RGBA, GL_HALF_FLOAT, GL_RGBA, GL_RGBA16F);
    b.Add(GL_RGB, GL_HALF_FLOAT, GL_RGB, GL_RGB16F);
    b.AddSized(GL_RED, GL_FLOAT, GL_R32F);
    b.AddSized(GL_RED, GL_HALF_FLOAT, GL_R16F);
    b.AddSized(GL_RED, GL_UNSIGNED_BYTE, GL_R8);
    b.Add(GL_RG, GL_HALF_FLOAT, GL_RG, GL_RG16F);
    b.Add(GL_RG, GL_FLOAT, GL_RG, GL_RG32F);
    b.Add(GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, GL_RGB, GL_R11F_G11F_B10F);
  }
  if (v >= 300) {
    b.Add(GL_RED, GL_UNSIGNED_SHORT, GL_RED, GL_R16);
    b.Add(GL_RG, GL_UNSIGNED_BYTE, GL_RG, GL_RG8);
    b.Add(GL_RG, GL_UNSIGNED_SHORT, GL_RG, GL_RG16);
    b.AddSized(GL_RG_INTEGER, GL_UNSIGNED_SHORT, GL_RG16UI);
    b.AddSized(GL_RG_INTEGER, GL_INT, GL_RG32I);
    b.AddSized(GL_RG_INTEGER, GL_UNSIGNED_INT, GL_RG32UI);
    b.AddSized(GL_RED_INTEGER, GL_UNSIGNED_SHORT, GL_R16UI);
    b.AddSized(GL_RED_INTEGER, GL_INT, GL_R32I);
    b.AddSized(GL_RED_INTEGER, GL_UNSIGNED_INT, GL_R32UI);
    b.AddSized(GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, GL_RGBA16UI);
    b.AddSized(GL_RGBA_INTEGER, GL_SHORT, GL_RGBA16I);
  }
  // UNSIGNED_INT_24_8 packs depth with stencil, so it uploads DEPTH_STENCIL only: no depth-only row takes it.
  b.AddSized(GL_DEPTH_COMPONENT, GL_FLOAT, GL_DEPTH_COMPONENT32F);
  b.AddSized(GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GL_DEPTH24_STENCIL8);
  b.AddSized(GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, GL_DEPTH32F_STENCIL8);
  // sRGB textures joined the core in OpenGL 2.1. These rows repeat formats and types from above;
  // the flag in the key keeps the linear rows from blocking them.
  if (v >= 210) {
    b.AddSized(GL_RGB, GL_UNSIGNED_BYTE, GL_SRGB8, kSRGBKey);
    b.AddSized(GL_BGR, GL_UNSIGNED_BYTE, GL_SRGB8, kSRGBKey);
    b.AddSized(GL_RGBA, GL_UNSIGNED_BYTE, GL_SRGB8_ALPHA8, kSRGBKey);
    b.AddSized(GL_BGRA, GL_UNSIGNED_BYTE, GL_SRGB8_ALPHA8, kSRGBKey);
  }
  // Stencil-only textures are core from OpenGL 4.4; an older context needs the extension byte that
  // OnGLExtension raises.
  if (v >= 440 || caps.ARB_texture_stencil8) b.AddSized(GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, GL_STENCIL_INDEX8);
  // OpenGL 4.2 is the version that made glTexStorage2D core.
  b.Normalise(420);

  // The desktop set is fixed: neither the version nor a capability byte changes what goes into it.
  auto& set = tables.renderable;
  AddSmallRenderables(set);
  set.insert({GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32, GL_RGBA8, GL_RGB8, GL_DEPTH24_STENCIL8});
  AddHalfFloatRenderables(set);
  set.insert({GL_R8, GL_RG8, GL_RGB10_A2, GL_RGB10_A2UI, GL_SRGB8_ALPHA8});
  AddIntegerRenderables(set);
  set.insert({GL_DEPTH_COMPONENT32F, GL_DEPTH32F_STENCIL8});
  AddFloatRenderables(set);
}

/// The first entries of both ES builders.
void AddESBasics(UploadBuilder& b) {
  // Unlike the desktop builder, this adds the three legacy formats without a condition. They have
  // no sized counterpart here, hence the 0.
  for (unsigned format : {GL_ALPHA, GL_LUMINANCE, GL_LUMINANCE_ALPHA}) b.Add(format, GL_UNSIGNED_BYTE, format, 0);
  b.Add(GL_RGB, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8);
  b.Add(GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB, GL_RGB565);
  b.Add(GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8);
  b.Add(GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA, GL_RGBA4);
  b.Add(GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, GL_RGBA, GL_RGB5_A1);
}

void BuildGLES(Tables& tables) {
  const std::uint32_t v = CurrentVersion;
  const __Caps::GLES& caps = Caps.gles;
  UploadBuilder b(tables);
  AddESBasics(b);
  // The two extensions ask for different internal formats with BGRA pixels: Apple's takes GL_RGBA,
  // the EXT one takes GL_BGRA. When a driver reports both, the Apple form is used.
  if (caps.APPLE_texture_format_BGRA8888) {
    b.Add(GL_BGRA, GL_UNSIGNED_BYTE, GL_RGBA, 0);
  } else if (caps.EXT_texture_format_BGRA8888) {
    b.Add(GL_BGRA, GL_UNSIGNED_BYTE, GL_BGRA, 0);
  }
  if (caps.NV_bgr) b.Add(GL_BGR, GL_UNSIGNED_BYTE, GL_BGR, 0);
  // Below ES 3.0 the half-float rows are keyed by GL_HALF_FLOAT_OES, from 3.0 on by GL_HALF_FLOAT.
  // This flag and the rows further down have to switch at the same version.
  image::SetGLHalfOES(v < 300);
  // The capability byte is raised by GL_OES_texture_half_float as well as by GL_OES_texture_float,
  // so it covers both kinds of rows.
  if (v >= 300 || caps.OES_texture_float) {
    b.Add(GL_RGBA, GL_FLOAT, GL_RGBA, GL_RGBA32F);
    b.Add(GL_RGB, GL_FLOAT, GL_RGB, GL_RGB32F);
    if (v >= 300) {
      b.Add(GL_RGBA, GL_HALF_FLOAT, GL_RGBA, GL_RGBA16F);
      b.Add(GL_RGB, GL_HALF_FLOAT, GL_RGB, GL_RGB16F);
      b.Add(GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, GL_RGB, GL_R11F_G11F_B10F);
    } else {
      // A lookup with plain GL_HALF_FLOAT finds nothing on ES 2.0, because the enumerants are
      // 0x140B and 0x8D61 and the key must match exactly.
      b.Add(GL_RGBA, GL_HALF_FLOAT_OES, GL_RGBA, GL_RGBA16F);
      b.Add(GL_RGB, GL_HALF_FLOAT_OES, GL_RGB, GL_RGB16F);
    }
  }
  if (v >= 300) {
    b.AddSized(GL_RED, GL_FLOAT, GL_R32F);
    b.AddSized(GL_RED, GL_HALF_FLOAT, GL_R16F);
    b.AddSized(GL_RG, GL_HALF_FLOAT, GL_RG16F);
    b.AddSized(GL_RED, GL_UNSIGNED_BYTE, GL_R8);
    b.Add(GL_RG, GL_UNSIGNED_BYTE, GL_RG, GL_RG8);
    b.Add(GL_RG, GL_FLOAT, GL_RG, GL_RG32F);
    // OpenGL ES has no 32-bit integer depth format: UNSIGNED_INT depth is DEPTH_COMPONENT24.
    b.AddSized(GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_DEPTH_COMPONENT16);
    b.AddSized(GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_COMPONENT24);
    b.AddSized(GL_DEPTH_COMPONENT, GL_FLOAT, GL_DEPTH_COMPONENT32F);
    b.AddSized(GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GL_DEPTH24_STENCIL8);
    b.AddSized(GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, GL_DEPTH32F_STENCIL8);
    b.AddSized(GL_RG_INTEGER, GL_UNSIGNED_SHORT, GL_RG16UI);
    b.AddSized(GL_RED_INTEGER, GL_UNSIGNED_SHORT, GL_R16UI);
    b.AddSized(GL_RED_INTEGER, GL_INT, GL_R32I);
    b.AddSized(GL_RED_INTEGER, GL_UNSIGNED_INT, GL_R32UI);
    b.AddSized(GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, GL_RGB10_A2);
    b.AddSized(GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, GL_RGBA16UI);
    b.AddSized(GL_RGBA_INTEGER, GL_SHORT, GL_RGBA16I);
  } else {
    if (caps.OES_depth_texture) {
      // The byte is set by the GL_EXT_texture_storage handler, so the extensions must have been
      // reported by now. Without it the depth rows carry no sized format.
      const bool storage = caps.EXT_texture_storage != 0;
      b.Add(GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_DEPTH_COMPONENT, storage ? GL_DEPTH_COMPONENT16 : 0);
      b.Add(GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_COMPONENT, storage ? GL_DEPTH_COMPONENT32 : 0);
    }
    if (caps.OES_packed_depth_stencil)
      b.Add(GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GL_DEPTH_STENCIL, GL_DEPTH24_STENCIL8);
    // The 24- and 32-bit depth extensions give renderbuffer formats only: they add no upload (below, renderables).
  }
  if (v >= 300) {
    b.AddSized(GL_RGB, GL_UNSIGNED_BYTE, GL_SRGB8, kSRGBKey);
    b.AddSized(GL_BGR, GL_UNSIGNED_BYTE, GL_SRGB8, kSRGBKey);
    b.AddSized(GL_RGBA, GL_UNSIGNED_BYTE, GL_SRGB8_ALPHA8, kSRGBKey);
    b.AddSized(GL_BGRA, GL_UNSIGNED_BYTE, GL_SRGB8_ALPHA8, kSRGBKey);
  } else if (caps.EXT_sRGB) {
    b.Add(GL_RGB, GL_UNSIGNED_BYTE, GL_SRGB, 0, kSRGBKey);
    b.Add(GL_BGR, GL_UNSIGNED_BYTE, GL_SRGB, 0, kSRGBKey);
    b.AddSized(GL_RGBA, GL_UNSIGNED_BYTE, GL_SRGB8_ALPHA8, kSRGBKey);
    b.AddSized(GL_BGRA, GL_UNSIGNED_BYTE, GL_SRGB8_ALPHA8, kSRGBKey);
  }
  if (caps.OES_texture_stencil8) b.AddSized(GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, GL_STENCIL_INDEX8);
  // glTexStorage2D is core from ES 3.0, so from there on every row with a sized format uses it as
  // its internal format too.
  b.Normalise(300);

  auto& set = tables.renderable;
  // A version 1 context starts with an empty set and gets render targets only from the extensions
  // below.
  if (v >= 200) AddSmallRenderables(set);
  if (v >= 300) AddES3Renderables(set);
  if (caps.OES_depth24) set.insert(GL_DEPTH_COMPONENT24);
  if (caps.OES_depth32) set.insert(GL_DEPTH_COMPONENT32);
  // The OES extension grants both formats and the ARM one only GL_RGBA8, so the ARM byte matters
  // only without the other. On ES 3.0 these inserts repeat formats already in the set, which has
  // no effect.
  if (caps.OES_rgb8_rgba8) {
    set.insert({GL_RGBA8, GL_RGB8});
  } else if (caps.ARM_rgba8) {
    set.insert(GL_RGBA8);
  }
  if (caps.OES_packed_depth_stencil) set.insert(GL_DEPTH24_STENCIL8);
  // The float extension brings the 16-bit formats as well, so either byte adds them, while the
  // 32-bit ones need the float byte.
  if (caps.EXT_color_buffer_half_float || caps.EXT_color_buffer_float) AddHalfFloatRenderables(set);
  if (caps.EXT_color_buffer_float) AddFloatRenderables(set);
}

void AddWebGLDepth(UploadBuilder& b) {
  b.Add(GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16);
  b.Add(GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT32);
  b.Add(GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GL_DEPTH_STENCIL, GL_DEPTH24_STENCIL8);
}

void BuildWebGL(Tables& tables) {
  const std::uint32_t v = CurrentVersion;
  const __Caps::WebGL& caps = Caps.webgl;
  UploadBuilder b(tables);
  AddESBasics(b);
  // WebGL 1 follows ES 2.0 in its half-float enumerant and WebGL 2 follows ES 3.0, so the switch
  // is at 200 here and not at 300.
  image::SetGLHalfOES(v < 200);
  if (v >= 200) {
    b.AddSized(GL_RED, GL_UNSIGNED_BYTE, GL_R8);
    b.AddSized(GL_RED, GL_BYTE, GL_R8_SNORM);
    b.AddSized(GL_RG, GL_UNSIGNED_BYTE, GL_RG8);
    b.AddSized(GL_RG, GL_BYTE, GL_RG8_SNORM);
    b.AddSized(GL_RGB, GL_BYTE, GL_RGB8_SNORM);
    b.AddSized(GL_RGBA, GL_BYTE, GL_RGBA8_SNORM);
    b.AddSized(GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, GL_RGB10_A2);
    b.AddSized(GL_RGB, GL_UNSIGNED_BYTE, GL_SRGB8, kSRGBKey);
    b.AddSized(GL_RGBA, GL_UNSIGNED_BYTE, GL_SRGB8_ALPHA8, kSRGBKey);
    b.AddSized(GL_RED, GL_HALF_FLOAT, GL_R16F);
    b.AddSized(GL_RG, GL_HALF_FLOAT, GL_RG16F);
    b.AddSized(GL_RGB, GL_HALF_FLOAT, GL_RGB16F);
    b.AddSized(GL_RGBA, GL_HALF_FLOAT, GL_RGBA16F);
    b.AddSized(GL_RED, GL_FLOAT, GL_R32F);
    b.AddSized(GL_RG, GL_FLOAT, GL_RG32F);
    b.AddSized(GL_RGB, GL_FLOAT, GL_RGB32F);
    b.AddSized(GL_RGBA, GL_FLOAT, GL_RGBA32F);
    b.AddSized(GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, GL_R11F_G11F_B10F);
    AddWebGLDepth(b);
  } else {
    // Float and half float have separate bytes in the WebGL capabilities, so each extension opens
    // only its own rows, unlike in BuildGLES.
    if (caps.OES_texture_float) {
      b.Add(GL_RGBA, GL_FLOAT, GL_RGBA, GL_RGBA32F);
      b.Add(GL_RGB, GL_FLOAT, GL_RGB, GL_RGB32F);
    }
    if (caps.OES_texture_half_float) {
      b.Add(GL_RGBA, GL_HALF_FLOAT_OES, GL_RGBA, GL_RGBA16F);
      b.Add(GL_RGB, GL_HALF_FLOAT_OES, GL_RGB, GL_RGB16F);
      b.AddSized(GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, GL_R11F_G11F_B10F);
    }
    if (caps.EXT_sRGB) {
      b.Add(GL_RGB, GL_UNSIGNED_BYTE, GL_SRGB, 0, kSRGBKey);
      b.AddSized(GL_RGBA, GL_UNSIGNED_BYTE, GL_SRGB8_ALPHA8, kSRGBKey);
    }
    // WebGL 1 has depth textures only through this extension; the version 2 branch adds the rows
    // without asking.
    if (caps.WEBGL_depth_texture) AddWebGLDepth(b);
  }
  b.Normalise(200);

  auto& set = tables.renderable;
  AddSmallRenderables(set);
  if (v >= 200) AddES3Renderables(set);
  // Any of the three extensions grants the 16-bit formats, but the half-float one does not grant
  // the 32-bit formats below.
  if (caps.EXT_color_buffer_half_float || caps.EXT_color_buffer_float || caps.WEBGL_color_buffer_float) {
    AddHalfFloatRenderables(set);
  }
  if (caps.EXT_color_buffer_float || caps.WEBGL_color_buffer_float) AddFloatRenderables(set);
}

// Both ends are included, and a first above last adds nothing. It relies on a family having
// consecutive enumerants: the S3TC call covers 0x83F0 to 0x83F3, which is four formats.
void AddRange(std::unordered_set<unsigned>& set, unsigned first, unsigned last) {
  for (unsigned format = first; format <= last; ++format) set.insert(format);
}

void BuildCopyable(Tables& tables) {
  auto& set = tables.copyable;
  // These uncompressed formats have texels of 16 bytes (the RGBA32 ones) or 8 bytes (the RGBA16
  // and RG32 ones). That equals the block sizes of the compressed formats below, which lets an
  // image copy move data between the two kinds.
  set.insert({GL_RGBA32UI, GL_RGBA32I, GL_RGBA32F, GL_RGBA16UI, GL_RGBA16I, GL_RGBA16F, GL_RG32F, GL_RG32UI, GL_RG32I,
              GL_RGBA16, GL_RGBA16_SNORM});
  AddRange(set, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);         // S3TC
  AddRange(set, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT);  // S3TC, sRGB
  AddRange(set, GL_COMPRESSED_RED_RGTC1, GL_COMPRESSED_SIGNED_RG_RGTC2);                    // RGTC
  AddRange(set, GL_COMPRESSED_RGBA_BPTC_UNORM, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT);      // BPTC
  // One listed format stands for its whole family, so a driver that lists GL_COMPRESSED_RGB8_ETC2
  // gets every ETC2 and EAC format. The S3TC, RGTC and BPTC ranges above are added without such a
  // check.
  const auto lists = [&tables](unsigned format) {
    return std::find(tables.compressed.begin(), tables.compressed.end(), format) != tables.compressed.end();
  };
  if (lists(GL_COMPRESSED_RGB8_ETC2)) AddRange(set, GL_COMPRESSED_R11_EAC, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC);
  if (lists(GL_COMPRESSED_RGBA_ASTC_4x4_KHR)) {
    AddRange(set, GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR);
    AddRange(set, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR);
  }
  // Tested apart from the flat ASTC blocks, because a driver may offer those without the volume
  // ones.
  if (lists(GL_COMPRESSED_RGBA_ASTC_3x3x3_OES)) {
    AddRange(set, GL_COMPRESSED_RGBA_ASTC_3x3x3_OES, GL_COMPRESSED_RGBA_ASTC_6x6x6_OES);
    AddRange(set, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_3x3x3_OES, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6x6_OES);
  }
}

void ReadCompressedFormats(std::vector<unsigned>& list) {
  // Starts at 0 so that a query which fails and writes nothing ends the function at the check
  // below.
  GLint count = 0;
  GetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
  if (count < 1) return;
  // The elements start as 0, and the loop stops at the first value that is not positive. If the
  // driver writes fewer values than it announced, the rest is therefore not taken for formats.
  std::vector<GLint> values(static_cast<std::size_t>(count));
  GetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, values.data());
  for (const GLint value : values) {
    // Ends the loop instead of skipping the value, so nothing after a bad entry is used: 0x83F0,
    // 0x83F1, 0, 0x83F2 yields only the first two.
    if (value <= 0 || value > kLargestCompressedFormat) break;
    const auto format = static_cast<unsigned>(value);
    const char* const name = ToEnumString(format);
    // ToEnumString can give null for a format it has no name for, and passing null to %s is
    // undefined, hence the "?".
    log::Log(LogChannel, 0, "Supported Compress Format 0x%04x(%s)", format, name ? name : "?");
    list.push_back(format);
  }
}

}  // namespace

// Needs the interface, version, profile, capability bytes and entry points of the current context
// to be settled first, because the builders read them. A later change to any of these shows in the
// lookups only after another call.
void InitFormatTables() {
  Tables& tables = State();
  // Clears the results of an earlier context. The builders only add, so old formats would
  // otherwise remain.
  tables = {};
  if (GetIntegerv) ReadCompressedFormats(tables.compressed);
  tables.compressed.insert(tables.compressed.end(), std::begin(kSRGBS3TC), std::end(kSRGBS3TC));
  switch (CurrentInterface) {
    case GLInterface::GL: BuildDesktop(tables); break;
    case GLInterface::GLES: BuildGLES(tables); break;
    case GLInterface::WebGL: BuildWebGL(tables); break;
    // Without an interface the upload and renderable tables stay empty, though the fixed
    // compressed and copyable entries are still filled in.
    case GLInterface::None: break;
  }
  // Has to come after the compressed list is read, which it searches for the ETC2 and ASTC
  // families.
  BuildCopyable(tables);
}

bool FromInternalFormat(unsigned internal_format, unsigned& format, unsigned& type) {
  const auto& table = InternalFormats();
  const auto found = table.find(internal_format);
  // On a miss both outputs keep their old values, so the caller must check the result before using
  // them.
  if (found == table.end()) return false;
  format = found->second.format;
  type = found->second.type;
  return true;
}

void GetInternalFormat(unsigned format, unsigned type, bool srgb, unsigned* internal_format, unsigned* sized_format) {
  const auto& uploads = State().uploads;
  const auto found = uploads.find({format, type, srgb});
  // An unknown combination gives 0 for both formats, and both pointers are written in either case,
  // so neither may be null. On OpenGL 4.5, GL_RGBA with GL_UNSIGNED_BYTE gives GL_RGBA8 twice, or
  // GL_SRGB8_ALPHA8 twice when srgb is set.
  const UploadFormats formats = found == uploads.end() ? UploadFormats{0, 0} : found->second;
  *internal_format = formats.internal_format;
  *sized_format = formats.sized_format;
}

// Matches the exact triple: a pair known only as linear data is refused when srgb is true.
bool SupportTextureFormat(unsigned format, unsigned type, bool srgb) {
  return State().uploads.contains({format, type, srgb});
}

// Expects a sized format. The sets hold no unsized ones, so GL_RGBA is refused even where GL_RGBA8
// is accepted.
bool SupportRenderableFormat(unsigned internal_format) { return State().renderable.contains(internal_format); }

bool SupportCopyImageFormat(unsigned internal_format) { return State().copyable.contains(internal_format); }

// A linear search through the driver's list and the four sRGB S3TC formats that follow it.
bool SupportTextureCompressFormat(unsigned internal_format) {
  const auto& list = State().compressed;
  return std::find(list.begin(), list.end(), internal_format) != list.end();
}

bool SupportFilterableFormat(unsigned) { return false; }

}  // namespace halvo::gl
