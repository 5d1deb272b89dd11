// The texture-format tables: a fixed one of internal formats, and four that are rebuilt for each interface.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/tables.h"
#include "gl_constants.h"
#include "hvgl/caps.h"
#include "hvgl/current_interface.h"
#include "hvgl/entry_points.h"
#include "hvgl/enum_names.h"
#include "hvgl/formats.h"
#include "hvgl/log_channel.h"
#include "hvimage/format_codes.h"
#include "hvlogbase/log.h"

namespace halvo::gl {
namespace {

using namespace glenum;

/// Drivers list compressed formats below this; a larger value means the list goes wrong from there on.
constexpr GLint kLargestCompressedFormat = 65536;
// InitFormatTables appends these four after the driver's own list, so SupportTextureCompressFormat
// accepts them whether or not the driver reported them.
constexpr unsigned kSRGBS3TC[] = {GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT,
                                  GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT};

// The format and type arguments that describe pixels in client memory, as glTexImage2D takes them
// beside an internal format.
struct PixelPair {
  unsigned format;
  unsigned type;
};

// Built on the first call and never changed afterwards. It depends on no context, version or
// capability, so FromInternalFormat works before InitFormatTables has run.
const std::unordered_map<unsigned, PixelPair>& InternalFormats() {
  // The mapping can't be inverted: GL_RGB8 and GL_SRGB8 both give GL_RGB with GL_UNSIGNED_BYTE.
  // That is why the upload table, which goes the other way, needs an sRGB flag in its key.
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

// The sRGB flag is part of the identity: GL_RGBA with GL_UNSIGNED_BYTE may be present as a linear
// key, as an sRGB key, or as both, each with its own internal format.
struct UploadKey {
  unsigned format;
  unsigned type;
  bool srgb;
  // Compares all three fields. UploadKeyHash must go on using no field that this ignores, or equal
  // keys could land in different buckets and lookups would miss.
  bool operator==(const UploadKey&) const = default;
};

struct UploadKeyHash {
  std::size_t operator()(const UploadKey& key) const {
    // The fields are chained through one seed, so their order counts: swapping the format and type
    // values gives, in general, another hash.
    std::uint64_t seed = 0;
    for (const std::uint64_t field : {std::uint64_t{key.format}, std::uint64_t{key.type}, std::uint64_t{key.srgb}}) {
      seed = Combine(seed, field);
    }
    return seed;
  }
  /// The 64-bit mixing step of the usual hash_combine.
  static std::uint64_t Combine(std::uint64_t seed, std::uint64_t value) {
    // An odd multiplier loses no information modulo 2^64, so this step maps distinct values to
    // distinct values.
    constexpr std::uint64_t kMultiplier = 0xc6a4a7935bd1e995;
    constexpr int kShift = 47;
    value *= kMultiplier;
    // Multiplication carries bits upwards only. Folding the top 17 bits down to the bottom lets
    // them affect the low bits in the next multiplication.
    value ^= value >> kShift;
    value *= kMultiplier;
    seed ^= value;
    seed *= kMultiplier;
    return seed + 0xe6546b64;
  }
};

// What an upload key leads to. The two fields differ where the driver takes an unsized internal
// format, such as GL_RGBA, while immutable storage needs a sized one, such as GL_RGBA8.
struct UploadFormats {
  unsigned internal_format;
  unsigned sized_format;  ///< 0 when there is none.
};

/// The tables that each initialisation rebuilds.
struct Tables {
  // After Build, a key's presence means that the upload is supported; SupportTextureFormat looks
  // at nothing else.
  std::unordered_map<UploadKey, UploadFormats, UploadKeyHash> uploads;
  std::unordered_set<unsigned> renderable;
  std::unordered_set<unsigned> copyable;
  // The driver's formats in the order it gave them, then kSRGBS3TC. A format may occur twice,
  // which does no harm because the list is only searched.
  std::vector<unsigned> compressed;
};

// The single set of tables behind the public queries. It is empty until InitFormatTables runs, so
// earlier queries find no upload, render target, copyable or compressed format. Rebuilding happens
// in place without a lock, so no query may overlap it.
Tables& State() {
  static Tables tables;
  return tables;
}

/// What makes a row apply. V is the current version; the capabilities are those of the interface's own record.
enum class When : std::uint8_t {
  Always,
  From120,  ///< V at least 120, and so on.
  From200,
  From210,
  From300,
  Below300AndES2Float,  ///< OpenGL ES 2 with OES_texture_float, or OES_texture_half_float, which raises it too.
  CompatProfile,
  TextureStorage,  ///< The TextureStorage2D entry point exists.
  NoTextureStorage,
  DesktopFloat,     ///< V at least 300, or ARB_texture_float.
  DesktopStencil8,  ///< V at least 440, or ARB_texture_stencil8.
  AppleBGRA,
  ExtBGRA,
  NvBGR,
  ESFloat,          ///< V at least 300, or OES_texture_float.
  ES2DepthStorage,  ///< V below 300 with OES_depth_texture and EXT_texture_storage.
  ES2DepthNoStorage,
  ES2PackedDepthStencil,
  ES2SRGB,
  ESStencil8,
  ESDepth24,
  ESDepth32,
  ESRGB8,
  ESRGBA8,  ///< OES_rgb8_rgba8 or ARM_rgba8.
  ESPackedDepthStencil,
  ESHalfFloatTargets,  ///< EXT_color_buffer_half_float or EXT_color_buffer_float.
  ESFloatTargets,
  WebGL1Float,
  WebGL1HalfFloat,
  WebGL1SRGB,
  WebGL1Depth,
  WebGLHalfFloatTargets,  ///< EXT_color_buffer_half_float, EXT_color_buffer_float or WEBGL_color_buffer_float.
  WebGLFloatTargets,      ///< EXT_color_buffer_float or WEBGL_color_buffer_float.
};

// Reads the global version, profile, capabilities and entry points at the time of the call. They
// must describe the current context before InitFormatTables runs; a later change has no effect on
// the tables until the next run.
bool Holds(When when) {
  const std::uint32_t v = CurrentVersion;
  const __Caps::GL& gl = Caps.gl;
  const __Caps::GLES& es = Caps.gles;
  const __Caps::WebGL& web = Caps.webgl;
  // There is no default case, so a compiler that warns about unhandled enumerators can point at a
  // new one that lacks its test.
  switch (when) {
    case When::Always: return true;
    case When::From120: return v >= 120;
    case When::From200: return v >= 200;
    case When::From210: return v >= 210;
    case When::From300: return v >= 300;
    case When::Below300AndES2Float: return v < 300 && es.OES_texture_float;
    case When::CompatProfile: return CurrentProfile == GLProfile::Compat;
    // This and the next condition are exact opposites. Desktop depth rows come in such pairs, so
    // each depth key gets one row, with a sized format or with 0.
    case When::TextureStorage: return TextureStorage2D != nullptr;
    case When::NoTextureStorage: return TextureStorage2D == nullptr;
    // Version 210 with ARB_texture_float passes, and so does version 330 without it. On desktop
    // this also admits the GL_R8 row, not only the floating-point ones.
    case When::DesktopFloat: return v >= 300 || gl.ARB_texture_float;
    case When::DesktopStencil8: return v >= 440 || gl.ARB_texture_stencil8;
    case When::AppleBGRA: return es.APPLE_texture_format_BGRA8888;
    case When::ExtBGRA: return es.EXT_texture_format_BGRA8888;
    case When::NvBGR: return es.NV_bgr;
    case When::ESFloat: return v >= 300 || es.OES_texture_float;
    // Together with the next condition this splits the ES 2 contexts that have OES_depth_texture.
    // From version 300 neither holds, and the From300 depth rows supply those keys instead.
    case When::ES2DepthStorage: return v < 300 && es.OES_depth_texture && es.EXT_texture_storage;
    case When::ES2DepthNoStorage: return v < 300 && es.OES_depth_texture && !es.EXT_texture_storage;
    case When::ES2PackedDepthStencil: return v < 300 && es.OES_packed_depth_stencil;
    case When::ES2SRGB: return v < 300 && es.EXT_sRGB;
    case When::ESStencil8: return es.OES_texture_stencil8;
    case When::ESDepth24: return es.OES_depth24;
    case When::ESDepth32: return es.OES_depth32;
    // OES_rgb8_rgba8 adds both GL_RGB8 and GL_RGBA8 as targets, whereas ARM_rgba8 adds GL_RGBA8
    // alone. Hence the separate condition below.
    case When::ESRGB8: return es.OES_rgb8_rgba8;
    case When::ESRGBA8: return es.OES_rgb8_rgba8 || es.ARM_rgba8;
    case When::ESPackedDepthStencil: return es.OES_packed_depth_stencil;
    // The full float extension brings the half-float targets too, but not the reverse: with
    // EXT_color_buffer_half_float alone GL_RGBA16F is renderable and GL_RGBA32F is not.
    case When::ESHalfFloatTargets: return es.EXT_color_buffer_half_float || es.EXT_color_buffer_float;
    case When::ESFloatTargets: return es.EXT_color_buffer_float;
    // The WebGL 1 conditions stop at version 200, where the From200 rows take over, so the two
    // groups never apply together.
    case When::WebGL1Float: return v < 200 && web.OES_texture_float;
    case When::WebGL1HalfFloat: return v < 200 && web.OES_texture_half_float;
    case When::WebGL1SRGB: return v < 200 && web.EXT_sRGB;
    case When::WebGL1Depth: return v < 200 && web.WEBGL_depth_texture;
    case When::WebGLHalfFloatTargets:
      return web.EXT_color_buffer_half_float || web.EXT_color_buffer_float || web.WEBGL_color_buffer_float;
    case When::WebGLFloatTargets: return web.EXT_color_buffer_float || web.WEBGL_color_buffer_float;
  }
  // Reached only for a value that is no enumerator; such a row is left out.
  return false;
}

/// One upload: (format, type, sRGB) to (internal format, sized format). A key keeps the first row that applies.
struct UploadRow {
  // Tested by Build once per rebuild. A row whose condition fails leaves its key free for a later
  // row.
  When when;
  unsigned format;
  unsigned type;
  unsigned internal_format;
  unsigned sized_format;  ///< 0 when there is none.
  bool srgb = false;
};

/// A row whose sized format is its internal format as well.
constexpr UploadRow Sized(When when, unsigned format, unsigned type, unsigned sized, bool srgb = false) {
  return {when, format, type, sized, sized, srgb};
}

// Names the trailing flag in the rows. A row that omits it gets false and is found by linear
// lookups only.
constexpr bool kSRGBKey = true;

// UNSIGNED_INT_24_8 packs depth with stencil, so it uploads DEPTH_STENCIL only: no depth-only row takes it.
constexpr UploadRow kDesktopUploads[] = {
    {When::CompatProfile, GL_ALPHA, GL_UNSIGNED_BYTE, GL_ALPHA, 0},
    {When::CompatProfile, GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_LUMINANCE, 0},
    {When::CompatProfile, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, GL_LUMINANCE_ALPHA, 0},
    {When::Always, GL_RGB, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8},
    {When::Always, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB, GL_RGB565},
    {When::Always, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8},
    {When::Always, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA, GL_RGBA4},
    {When::Always, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, GL_RGBA, GL_RGB5_A1},
    Sized(When::Always, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, GL_RGB10_A2),
    {When::From120, GL_BGRA, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8},
    {When::From120, GL_BGR, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8},
    {When::TextureStorage, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16},
    {When::NoTextureStorage, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_DEPTH_COMPONENT, 0},
    {When::TextureStorage, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT32},
    {When::NoTextureStorage, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_COMPONENT, 0},
    {When::DesktopFloat, GL_RGBA, GL_FLOAT, GL_RGBA, GL_RGBA32F},
    {When::DesktopFloat, GL_RGB, GL_FLOAT, GL_RGB, GL_RGB32F},
    {When::DesktopFloat, GL_RGBA, GL_HALF_FLOAT, GL_RGBA, GL_RGBA16F},
    {When::DesktopFloat, GL_RGB, GL_HALF_FLOAT, GL_RGB, GL_RGB16F},
    Sized(When::DesktopFloat, GL_RED, GL_FLOAT, GL_R32F),
    Sized(When::DesktopFloat, GL_RED, GL_HALF_FLOAT, GL_R16F),
    Sized(When::DesktopFloat, GL_RED, GL_UNSIGNED_BYTE, GL_R8),
    {When::DesktopFloat, GL_RG, GL_HALF_FLOAT, GL_RG, GL_RG16F},
    {When::DesktopFloat, GL_RG, GL_FLOAT, GL_RG, GL_RG32F},
    {When::DesktopFloat, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, GL_RGB, GL_R11F_G11F_B10F},
    {When::From300, GL_RED, GL_UNSIGNED_SHORT, GL_RED, GL_R16},
    {When::From300, GL_RG, GL_UNSIGNED_BYTE, GL_RG, GL_RG8},
    {When::From300, GL_RG, GL_UNSIGNED_SHORT, GL_RG, GL_RG16},
    Sized(When::From300, GL_RG_INTEGER, GL_UNSIGNED_SHORT, GL_RG16UI),
    Sized(When::From300, GL_RG_INTEGER, GL_INT, GL_RG32I),
    Sized(When::From300, GL_RG_INTEGER, GL_UNSIGNED_INT, GL_RG32UI),
    Sized(When::From300, GL_RED_INTEGER, GL_UNSIGNED_SHORT, GL_R16UI),
    Sized(When::From300, GL_RED_INTEGER, GL_INT, GL_R32I),
    Sized(When::From300, GL_RED_INTEGER, GL_UNSIGNED_INT, GL_R32UI),
    Sized(When::From300, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, GL_RGBA16UI),
    Sized(When::From300, GL_RGBA_INTEGER, GL_SHORT, GL_RGBA16I),
    Sized(When::Always, GL_DEPTH_COMPONENT, GL_FLOAT, GL_DEPTH_COMPONENT32F),
    Sized(When::Always, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GL_DEPTH24_STENCIL8),
    Sized(When::Always, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, GL_DEPTH32F_STENCIL8),
    Sized(When::From210, GL_RGB, GL_UNSIGNED_BYTE, GL_SRGB8, kSRGBKey),
    Sized(When::From210, GL_BGR, GL_UNSIGNED_BYTE, GL_SRGB8, kSRGBKey),
    Sized(When::From210, GL_RGBA, GL_UNSIGNED_BYTE, GL_SRGB8_ALPHA8, kSRGBKey),
    Sized(When::From210, GL_BGRA, GL_UNSIGNED_BYTE, GL_SRGB8_ALPHA8, kSRGBKey),
    Sized(When::DesktopStencil8, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, GL_STENCIL_INDEX8),
};

/// The first rows of both ES interfaces.
constexpr UploadRow kESBasicUploads[] = {
    {When::Always, GL_ALPHA, GL_UNSIGNED_BYTE, GL_ALPHA, 0},
    {When::Always, GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_LUMINANCE, 0},
    {When::Always, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, GL_LUMINANCE_ALPHA, 0},
    {When::Always, GL_RGB, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8},
    {When::Always, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB, GL_RGB565},
    {When::Always, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8},
    {When::Always, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA, GL_RGBA4},
    {When::Always, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, GL_RGBA, GL_RGB5_A1},
};

// OpenGL ES has no 32-bit integer depth format: UNSIGNED_INT depth is DEPTH_COMPONENT24 from 3.0 on. The 24- and
// 32-bit depth extensions of 2.0 give renderbuffer formats only: they add no upload (see the renderables).
constexpr UploadRow kESUploads[] = {
    {When::AppleBGRA, GL_BGRA, GL_UNSIGNED_BYTE, GL_RGBA, 0},  // Before the EXT row, whose key it shares.
    {When::ExtBGRA, GL_BGRA, GL_UNSIGNED_BYTE, GL_BGRA, 0},
    {When::NvBGR, GL_BGR, GL_UNSIGNED_BYTE, GL_BGR, 0},
    {When::ESFloat, GL_RGBA, GL_FLOAT, GL_RGBA, GL_RGBA32F},
    {When::ESFloat, GL_RGB, GL_FLOAT, GL_RGB, GL_RGB32F},
    {When::From300, GL_RGBA, GL_HALF_FLOAT, GL_RGBA, GL_RGBA16F},
    {When::From300, GL_RGB, GL_HALF_FLOAT, GL_RGB, GL_RGB16F},
    {When::From300, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, GL_RGB, GL_R11F_G11F_B10F},
    {When::Below300AndES2Float, GL_RGBA, GL_HALF_FLOAT_OES, GL_RGBA, GL_RGBA16F},
    {When::Below300AndES2Float, GL_RGB, GL_HALF_FLOAT_OES, GL_RGB, GL_RGB16F},
    Sized(When::From300, GL_RED, GL_FLOAT, GL_R32F),
    Sized(When::From300, GL_RED, GL_HALF_FLOAT, GL_R16F),
    Sized(When::From300, GL_RG, GL_HALF_FLOAT, GL_RG16F),
    Sized(When::From300, GL_RED, GL_UNSIGNED_BYTE, GL_R8),
    {When::From300, GL_RG, GL_UNSIGNED_BYTE, GL_RG, GL_RG8},
    {When::From300, GL_RG, GL_FLOAT, GL_RG, GL_RG32F},
    Sized(When::From300, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_DEPTH_COMPONENT16),
    Sized(When::From300, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_COMPONENT24),
    Sized(When::From300, GL_DEPTH_COMPONENT, GL_FLOAT, GL_DEPTH_COMPONENT32F),
    Sized(When::From300, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GL_DEPTH24_STENCIL8),
    Sized(When::From300, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, GL_DEPTH32F_STENCIL8),
    Sized(When::From300, GL_RG_INTEGER, GL_UNSIGNED_SHORT, GL_RG16UI),
    Sized(When::From300, GL_RED_INTEGER, GL_UNSIGNED_SHORT, GL_R16UI),
    Sized(When::From300, GL_RED_INTEGER, GL_INT, GL_R32I),
    Sized(When::From300, GL_RED_INTEGER, GL_UNSIGNED_INT, GL_R32UI),
    Sized(When::From300, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, GL_RGB10_A2),
    Sized(When::From300, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, GL_RGBA16UI),
    Sized(When::From300, GL_RGBA_INTEGER, GL_SHORT, GL_RGBA16I),
    {When::ES2DepthStorage, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16},
    {When::ES2DepthNoStorage, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_DEPTH_COMPONENT, 0},
    {When::ES2DepthStorage, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT32},
    {When::ES2DepthNoStorage, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_COMPONENT, 0},
    {When::ES2PackedDepthStencil, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GL_DEPTH_STENCIL, GL_DEPTH24_STENCIL8},
    Sized(When::From300, GL_RGB, GL_UNSIGNED_BYTE, GL_SRGB8, kSRGBKey),
    Sized(When::From300, GL_BGR, GL_UNSIGNED_BYTE, GL_SRGB8, kSRGBKey),
    Sized(When::From300, GL_RGBA, GL_UNSIGNED_BYTE, GL_SRGB8_ALPHA8, kSRGBKey),
    Sized(When::From300, GL_BGRA, GL_UNSIGNED_BYTE, GL_SRGB8_ALPHA8, kSRGBKey),
    {When::ES2SRGB, GL_RGB, GL_UNSIGNED_BYTE, GL_SRGB, 0, kSRGBKey},
    {When::ES2SRGB, GL_BGR, GL_UNSIGNED_BYTE, GL_SRGB, 0, kSRGBKey},
    Sized(When::ES2SRGB, GL_RGBA, GL_UNSIGNED_BYTE, GL_SRGB8_ALPHA8, kSRGBKey),
    Sized(When::ES2SRGB, GL_BGRA, GL_UNSIGNED_BYTE, GL_SRGB8_ALPHA8, kSRGBKey),
    Sized(When::ESStencil8, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, GL_STENCIL_INDEX8),
};

// These follow kESBasicUploads. Half floats are keyed by GL_HALF_FLOAT in WebGL 2 and by
// GL_HALF_FLOAT_OES in WebGL 1, two different codes, so a lookup with the other version's code
// misses.
constexpr UploadRow kWebGLUploads[] = {
    Sized(When::From200, GL_RED, GL_UNSIGNED_BYTE, GL_R8),
    Sized(When::From200, GL_RED, GL_BYTE, GL_R8_SNORM),
    Sized(When::From200, GL_RG, GL_UNSIGNED_BYTE, GL_RG8),
    Sized(When::From200, GL_RG, GL_BYTE, GL_RG8_SNORM),
    Sized(When::From200, GL_RGB, GL_BYTE, GL_RGB8_SNORM),
    Sized(When::From200, GL_RGBA, GL_BYTE, GL_RGBA8_SNORM),
    Sized(When::From200, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, GL_RGB10_A2),
    Sized(When::From200, GL_RGB, GL_UNSIGNED_BYTE, GL_SRGB8, kSRGBKey),
    Sized(When::From200, GL_RGBA, GL_UNSIGNED_BYTE, GL_SRGB8_ALPHA8, kSRGBKey),
    Sized(When::From200, GL_RED, GL_HALF_FLOAT, GL_R16F),
    Sized(When::From200, GL_RG, GL_HALF_FLOAT, GL_RG16F),
    Sized(When::From200, GL_RGB, GL_HALF_FLOAT, GL_RGB16F),
    Sized(When::From200, GL_RGBA, GL_HALF_FLOAT, GL_RGBA16F),
    Sized(When::From200, GL_RED, GL_FLOAT, GL_R32F),
    Sized(When::From200, GL_RG, GL_FLOAT, GL_RG32F),
    Sized(When::From200, GL_RGB, GL_FLOAT, GL_RGB32F),
    Sized(When::From200, GL_RGBA, GL_FLOAT, GL_RGBA32F),
    Sized(When::From200, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, GL_R11F_G11F_B10F),
    {When::WebGL1Float, GL_RGBA, GL_FLOAT, GL_RGBA, GL_RGBA32F},
    {When::WebGL1Float, GL_RGB, GL_FLOAT, GL_RGB, GL_RGB32F},
    {When::WebGL1HalfFloat, GL_RGBA, GL_HALF_FLOAT_OES, GL_RGBA, GL_RGBA16F},
    {When::WebGL1HalfFloat, GL_RGB, GL_HALF_FLOAT_OES, GL_RGB, GL_RGB16F},
    Sized(When::WebGL1HalfFloat, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, GL_R11F_G11F_B10F),
    {When::WebGL1SRGB, GL_RGB, GL_UNSIGNED_BYTE, GL_SRGB, 0, kSRGBKey},
    Sized(When::WebGL1SRGB, GL_RGBA, GL_UNSIGNED_BYTE, GL_SRGB8_ALPHA8, kSRGBKey),
    {When::From200, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16},
    {When::From200, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT32},
    {When::From200, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GL_DEPTH_STENCIL, GL_DEPTH24_STENCIL8},
    {When::WebGL1Depth, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16},
    {When::WebGL1Depth, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT32},
    {When::WebGL1Depth, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GL_DEPTH_STENCIL, GL_DEPTH24_STENCIL8},
};

/// Render targets, a group of internal formats a row.
struct RenderableRow {
  // Rows are independent and their formats are united in a set. A format named by several rows
  // that apply, such as GL_DEPTH_COMPONENT24 on ES 3.0 with OES_depth24, is stored once.
  When when;
  // A view of an array and not a copy. The arrays behind these rows live as long as the program
  // because the lists and tables are at namespace scope; a row built from a local list would
  // dangle.
  std::initializer_list<unsigned> formats;
};

// The renderbuffer formats of OpenGL ES 2.0, the common base that all three interfaces start from.
constexpr std::initializer_list<unsigned> kSmallTargets = {GL_DEPTH_COMPONENT16, GL_RGBA4, GL_RGB5_A1, GL_RGB565,
                                                           GL_STENCIL_INDEX8};
// Has one-, two- and four-component formats only. The three-component integer formats can be
// uploaded as textures but are not colour-renderable in OpenGL ES 3.0.
constexpr std::initializer_list<unsigned> kIntegerTargets = {
    GL_R8I,    GL_R8UI,  GL_R16I,   GL_R16UI,  GL_R32I,    GL_R32UI,   GL_RG8I,     GL_RG8UI,   GL_RG16I,
    GL_RG16UI, GL_RG32I, GL_RG32UI, GL_RGBA8I, GL_RGBA8UI, GL_RGBA16I, GL_RGBA16UI, GL_RGBA32I, GL_RGBA32UI};
/// What OpenGL ES 3.0 renders to, which WebGL 2 shares. DEPTH_COMPONENT32 is no format of theirs: only the 32-bit
/// depth extension adds it.
constexpr std::initializer_list<unsigned> kES3Targets = {GL_R8,
                                                         GL_RG8,
                                                         GL_RGB8,
                                                         GL_RGBA8,
                                                         GL_RGB10_A2,
                                                         GL_RGB10_A2UI,
                                                         GL_SRGB8_ALPHA8,
                                                         GL_DEPTH_COMPONENT24,
                                                         GL_DEPTH_COMPONENT32F,
                                                         GL_DEPTH24_STENCIL8,
                                                         GL_DEPTH32F_STENCIL8};
// Kept apart from the 32-bit group because on ES and WebGL an extension can grant half-float
// targets alone.
constexpr std::initializer_list<unsigned> kHalfFloatTargets = {GL_RGBA16F, GL_RGB16F, GL_RG16F, GL_R16F};
// GL_R11F_G11F_B10F belongs here, so a half-float extension alone doesn't add it. GL_RGB32F is
// absent although it can be uploaded.
constexpr std::initializer_list<unsigned> kFloatTargets = {GL_RGBA32F, GL_RG32F, GL_R32F, GL_R11F_G11F_B10F};

// No row depends on a version or extension, so the desktop answers are the same in every desktop
// context.
const RenderableRow kDesktopTargets[] = {
    {When::Always, kSmallTargets},
    {When::Always, {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32, GL_RGBA8, GL_RGB8, GL_DEPTH24_STENCIL8}},
    {When::Always, kHalfFloatTargets},
    {When::Always, {GL_R8, GL_RG8, GL_RGB10_A2, GL_RGB10_A2UI, GL_SRGB8_ALPHA8}},
    {When::Always, kIntegerTargets},
    {When::Always, {GL_DEPTH_COMPONENT32F, GL_DEPTH32F_STENCIL8}},
    {When::Always, kFloatTargets},
};

// On ES 2 the extension rows widen the small base group one format at a time. On ES 3.0 several of
// them repeat what kES3Targets already holds, which the set absorbs.
const RenderableRow kESTargets[] = {
    {When::From200, kSmallTargets},
    {When::From300, kES3Targets},
    {When::From300, kIntegerTargets},
    {When::ESDepth24, {GL_DEPTH_COMPONENT24}},
    {When::ESDepth32, {GL_DEPTH_COMPONENT32}},
    {When::ESRGB8, {GL_RGB8}},
    {When::ESRGBA8, {GL_RGBA8}},
    {When::ESPackedDepthStencil, {GL_DEPTH24_STENCIL8}},
    {When::ESHalfFloatTargets, kHalfFloatTargets},
    {When::ESFloatTargets, kFloatTargets},
};

// WebGL 1 gets the small group plus whatever its colour-buffer extensions grant; version 200 adds
// the ES 3.0 and integer groups.
const RenderableRow kWebGLTargets[] = {
    {When::Always, kSmallTargets},
    {When::From200, kES3Targets},
    {When::From200, kIntegerTargets},
    {When::WebGLHalfFloatTargets, kHalfFloatTargets},
    {When::WebGLFloatTargets, kFloatTargets},
};

/// What an interface builds its tables from.
struct InterfaceRows {
  // Empty for desktop, whose single table holds all its rows. For the others these claim their
  // keys first, so an interface row with the same key would be ignored.
  std::span<const UploadRow> basics;  ///< Rows that come before the interface's own.
  std::span<const UploadRow> uploads;
  std::span<const RenderableRow> targets;
  // 420 for desktop, 300 for ES and 200 for WebGL.
  std::uint32_t sized_from;            ///< From this version on, sized formats stand in for the internal ones.
  // 0 switches the OES code off, since an unsigned version is never below 0; desktop uses that.
  std::uint32_t half_float_oes_below;  ///< Below this version half floats take the OES type code.
};

/// From `sized_from` on, sized formats stand in for the internal ones. Below it, without the storage entry points,
/// nothing can take a sized format.
void Normalise(Tables& tables, std::uint32_t sized_from) {
  // On desktop 4.5, 450 >= 420, so GL_RGBA with GL_UNSIGNED_BYTE goes from {GL_RGBA, GL_RGBA8} to
  // {GL_RGBA8, GL_RGBA8}. On 3.3 it keeps GL_RGBA as its internal format.
  if (CurrentVersion >= sized_from) {
    for (auto& [key, value] : tables.uploads) {
      // Rows without a sized format, such as GL_ALPHA, keep their internal format; copying the 0
      // would leave them with none.
      if (value.sized_format) value.internal_format = value.sized_format;
    }
  } else if (!TexStorage2D && !RenderbufferStorage) {
    // Callers then read 0 as "no sized format". One storage entry point is enough to keep the
    // sized formats.
    for (auto& [key, value] : tables.uploads) value.sized_format = 0;
  }
}

// Expects empty upload and render tables, because insertion never replaces an entry: leftovers
// from an earlier interface would win over the new rows.
void Build(Tables& tables, const InterfaceRows& rows) {
  // This setting lives outside the tables. ES 2.0 gives 200 < 300 and turns the OES code on; ES
  // 3.0 gives 300 < 300 and turns it off. It stays until the next Build.
  image::SetGLHalfOES(CurrentVersion < rows.half_float_oes_below);
  // The order of the parts, and of the rows within them, decides which row gets a contested key.
  for (const std::span<const UploadRow> part : {rows.basics, rows.uploads}) {
    for (const UploadRow& row : part) {
      if (!Holds(row.when)) continue;
      // emplace leaves an existing key alone. With both the APPLE and EXT BGRA extensions, GL_BGRA
      // with GL_UNSIGNED_BYTE becomes {GL_RGBA, 0} from the first row, and the second is dropped.
      // Assigning here instead would let the last row win.
      tables.uploads.emplace(UploadKey{row.format, row.type, row.srgb},
                             UploadFormats{row.internal_format, row.sized_format});
    }
  }
  Normalise(tables, rows.sized_from);
  for (const RenderableRow& row : rows.targets) {
    if (Holds(row.when)) tables.renderable.insert(row.formats);
  }
}

// Takes in both ends and relies on the enumerants between them being consecutive. The last value
// must be below the largest unsigned, or the counter would wrap and the loop never end.
void AddRange(std::unordered_set<unsigned>& set, unsigned first, unsigned last) {
  for (unsigned format = first; format <= last; ++format) set.insert(format);
}

// Must run after the compressed list is filled, because that list decides on the ETC2 and ASTC
// families. It doesn't look at the version, the interface or the upload table.
void BuildCopyable(Tables& tables) {
  auto& set = tables.copyable;
  // Uncompressed formats with texels of 128 or 64 bits, the sizes of the compressed blocks that an
  // image copy can pair them with. GL_RGBA32F, for example, matches a 16-byte DXT5 block.
  set.insert({GL_RGBA32UI, GL_RGBA32I, GL_RGBA32F, GL_RGBA16UI, GL_RGBA16I, GL_RGBA16F, GL_RG32F, GL_RG32UI, GL_RG32I,
              GL_RGBA16, GL_RGBA16_SNORM});
  // Covers 0x83F0 to 0x83F3: DXT1 without and with alpha, DXT3 and DXT5. This and the next three
  // ranges go in without asking the driver.
  AddRange(set, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);         // S3TC
  AddRange(set, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT);  // S3TC, sRGB
  AddRange(set, GL_COMPRESSED_RED_RGTC1, GL_COMPRESSED_SIGNED_RG_RGTC2);                    // RGTC
  AddRange(set, GL_COMPRESSED_RGBA_BPTC_UNORM, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT);      // BPTC
  // A linear search is enough here, as it runs at most three times per rebuild.
  const auto lists = [&tables](unsigned format) {
    return std::find(tables.compressed.begin(), tables.compressed.end(), format) != tables.compressed.end();
  };
  // One listed format vouches for its whole family: finding GL_COMPRESSED_RGB8_ETC2 adds the ten
  // codes from 0x9270 to 0x9279, EAC included.
  if (lists(GL_COMPRESSED_RGB8_ETC2)) AddRange(set, GL_COMPRESSED_R11_EAC, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC);
  if (lists(GL_COMPRESSED_RGBA_ASTC_4x4_KHR)) {
    // Fourteen block sizes, 0x93B0 to 0x93BD. The sRGB twins start at 0x93D0 and need a range of
    // their own, since the codes between include the 3D ASTC formats.
    AddRange(set, GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR);
    AddRange(set, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR);
  }
  if (lists(GL_COMPRESSED_RGBA_ASTC_3x3x3_OES)) {
    // The ten 3D block sizes from 3x3x3 to 6x6x6. They depend on their own test because a driver
    // can offer 2D ASTC without them.
    AddRange(set, GL_COMPRESSED_RGBA_ASTC_3x3x3_OES, GL_COMPRESSED_RGBA_ASTC_6x6x6_OES);
    AddRange(set, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_3x3x3_OES, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6x6_OES);
  }
}

// Appends to the list, so the caller passes an empty one. It needs a loaded GetIntegerv and a
// current context.
void ReadCompressedFormats(std::vector<unsigned>& list) {
  // Starts at 0 so that a failed query, which leaves the variable untouched, reads as an empty
  // list.
  GLint count = 0;
  GetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
  if (count < 1) return;
  // Zero-filled, so if the driver writes fewer values than it announced, the rest are zeros and
  // end the loop below.
  std::vector<GLint> values(static_cast<std::size_t>(count));
  // This call carries no buffer size: the driver writes as many integers as it has formats, so the
  // vector must be sized from the count query first.
  GetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, values.data());
  for (const GLint value : values) {
    // Stops instead of skipping, so the good values before a bad one are kept and everything after
    // it is dropped. From 0x83F0, 0x83F1, 0, 0x9274 only the first two survive.
    if (value <= 0 || value > kLargestCompressedFormat) break;
    const auto format = static_cast<unsigned>(value);
    const char* const name = ToEnumString(format);
    // The name may be null for a code that the enumerant table lacks, and printing null through %s
    // is undefined, hence the "?".
    log::Log(LogChannel, 0, "Supported Compress Format 0x%04x(%s)", format, name ? name : "?");
    list.push_back(format);
  }
}

}  // namespace

// Call this whenever the context or interface changes, after the version, capabilities and entry
// points are set. The steps depend on each other: clear, read the compressed formats, build
// uploads and targets, then derive the copyable set.
void InitFormatTables() {
  Tables& tables = State();
  // Clears all four tables at once, so nothing supported by the previous interface carries over.
  tables = {};
  // Without the entry point the driver part stays empty, and so the ETC2 and ASTC families are not
  // copyable either.
  if (GetIntegerv) ReadCompressedFormats(tables.compressed);
  // None of these four is a format that BuildCopyable searches for, so adding them first doesn't
  // change the copyable set.
  tables.compressed.insert(tables.compressed.end(), std::begin(kSRGBS3TC), std::end(kSRGBS3TC));
  switch (CurrentInterface) {
    // The empty braces are the missing basics; 420 and 0 are the sized-format and OES thresholds.
    case GLInterface::GL: Build(tables, {{}, kDesktopUploads, kDesktopTargets, 420, 0}); break;
    case GLInterface::GLES: Build(tables, {kESBasicUploads, kESUploads, kESTargets, 300, 300}); break;
    case GLInterface::WebGL: Build(tables, {kESBasicUploads, kWebGLUploads, kWebGLTargets, 200, 200}); break;
    // Uploads and render targets stay empty, so those queries answer false, and the half-float
    // setting is left as it was. The compressed and copyable tables are filled all the same.
    case GLInterface::None: break;
  }
  BuildCopyable(tables);
}

// Looks in the fixed table, so true means that the format is known, not that the current context
// supports it.
bool FromInternalFormat(unsigned internal_format, unsigned& format, unsigned& type) {
  const auto& table = InternalFormats();
  const auto found = table.find(internal_format);
  // Both outputs are left untouched for an unknown format, so the caller must check the result
  // before using them.
  if (found == table.end()) return false;
  format = found->second.format;
  type = found->second.type;
  return true;
}

// Both pointers are written on every call and must not be null. The flag has to match exactly: an
// sRGB request never falls back to the linear entry.
void GetInternalFormat(unsigned format, unsigned type, bool srgb, unsigned* internal_format, unsigned* sized_format) {
  const auto& uploads = State().uploads;
  const auto found = uploads.find({format, type, srgb});
  // An unknown key gives 0 for both. A known key can still have a sized format of 0, so only a
  // zero internal format marks an unsupported upload.
  const UploadFormats formats = found == uploads.end() ? UploadFormats{0, 0} : found->second;
  *internal_format = formats.internal_format;
  *sized_format = formats.sized_format;
}

// True exactly when GetInternalFormat would find an entry, as both look up the same key in the
// same table.
bool SupportTextureFormat(unsigned format, unsigned type, bool srgb) {
  return State().uploads.contains({format, type, srgb});
}

// Expects a sized format such as GL_RGBA8. An unsized one such as GL_RGBA is in no target group
// and gives false.
bool SupportRenderableFormat(unsigned internal_format) { return State().renderable.contains(internal_format); }

// Compressed and wide uncompressed formats only: GL_RGBA8 gives false, since BuildCopyable never
// adds it.
bool SupportCopyImageFormat(unsigned internal_format) { return State().copyable.contains(internal_format); }

// Searches the driver's list together with the four sRGB S3TC formats, so the cost grows with the
// length of that list.
bool SupportTextureCompressFormat(unsigned internal_format) {
  const auto& list = State().compressed;
  return std::find(list.begin(), list.end(), internal_format) != list.end();
}

bool SupportFilterableFormat(unsigned) { return false; }

}  // namespace halvo::gl
