// What the current context supports, from its interface, version and extensions.
//
// Caps is filled while the interface initialises and read freely afterwards; the predicates take no lock and answer
// "not supported" while no interface is loaded.
#pragma once

#include <cstdint>

#include "hvgl/export.h"

namespace halvo::gl {

/// One flag byte (0 or 1) for each extension the layer looks for, named after it. Only the record of the current
/// interface means anything.
union __Caps {
  struct GL {
    std::uint8_t ARB_texture_cube_map;
    std::uint8_t EXT_blend_minmax;
    std::uint8_t ARB_texture_float;
    std::uint8_t ARB_pixel_buffer_object;
    std::uint8_t ARB_texture_stencil8;
    std::uint8_t EXT_texture_lod_bias;
    std::uint8_t EXT_texture_filter_anisotropic;
    std::uint8_t EXT_texture_sRGB;
    std::uint8_t EXT_texture_array;
    std::uint8_t ARB_texture_cube_array;
  } gl;
  struct WebGL {
    std::uint8_t OES_texture_float;
    std::uint8_t OES_texture_half_float;
    std::uint8_t OES_standard_derivatives;
    std::uint8_t WEBGL_debug_renderer_info;
    std::uint8_t WEBGL_depth_texture;
    std::uint8_t OES_element_index_uint;
    std::uint8_t EXT_texture_filter_anisotropic;
    std::uint8_t EXT_color_buffer_half_float;
    std::uint8_t WEBGL_color_buffer_float;
    std::uint8_t EXT_frag_depth;
    std::uint8_t EXT_sRGB;
    std::uint8_t OES_texture_float_linear;
    std::uint8_t OES_texture_half_float_linear;
    std::uint8_t EXT_blend_minmax;
    std::uint8_t EXT_shader_texture_lod;
    std::uint8_t EXT_color_buffer_float;
  } webgl;
  struct GLES {
    std::uint8_t OES_texture_cube_map;
    std::uint8_t OES_depth24;
    std::uint8_t OES_depth32;
    std::uint8_t OES_fragment_precision_high;
    std::uint8_t OES_rgb8_rgba8;
    std::uint8_t OES_stencil8;
    std::uint8_t OES_texture_float;  ///< Also raised by OES_texture_half_float.
    std::uint8_t OES_texture_npot;
    std::uint8_t EXT_texture_filter_anisotropic;
    std::uint8_t EXT_texture_type_2_10_10_10_REV;
    std::uint8_t OES_depth_texture;  ///< Also raised by ANGLE_depth_texture.
    std::uint8_t OES_packed_depth_stencil;
    std::uint8_t EXT_texture_format_BGRA8888;
    std::uint8_t APPLE_texture_2D_limited_npot;
    std::uint8_t EXT_texture_lod_bias;
    std::uint8_t EXT_blend_minmax;
    std::uint8_t APPLE_texture_format_BGRA8888;
    std::uint8_t ARM_rgba8;
    std::uint8_t OES_EGL_image_external;
    std::uint8_t NV_texture_npot_2D_mipmap;
    std::uint8_t EXT_color_buffer_half_float;
    std::uint8_t EXT_sRGB;
    std::uint8_t EXT_texture_storage;
    std::uint8_t NV_pixel_buffer_object;
    std::uint8_t NV_bgr;
    std::uint8_t EXT_color_buffer_float;
    std::uint8_t reserved;
    std::uint8_t NV_texture_border_clamp;
    std::uint8_t OES_texture_stencil8;
    std::uint8_t EXT_texture_border_clamp;
    std::uint8_t OES_texture_border_clamp;
    std::uint8_t EXT_multisampled_render_to_texture2;
    std::uint8_t EXT_texture_cube_map_array;
  } gles;
  std::uint8_t bytes[33];
};
static_assert(sizeof(__Caps) == 33);

HVGL_API extern __Caps Caps;

/// How far textures whose sides are not powers of two are supported.
enum class NPOT : std::uint32_t {
  None = 0,
  Limited = 1,      ///< As OpenGL ES 2.0 itself: no mipmaps, no repeat.
  Mipmapped2D = 2,  ///< Mipmapped 2D textures too.
  Full = 3,
};

HVGL_API bool SupportBlendMinMax();
HVGL_API bool SupportCopyImage();
HVGL_API bool SupportCubeMap();
HVGL_API bool SupportCubeMapArray();
HVGL_API NPOT SupportNPOT();
HVGL_API bool SupportPBO();
HVGL_API bool SupportSRGBFormat();
HVGL_API bool SupportStencilSampler();
HVGL_API bool SupportTexture2DArray();
HVGL_API bool SupportTextureBorderClamp();
HVGL_API bool SupportTextureCompare();
HVGL_API bool SupportTextureFilterAnisotropic();
HVGL_API bool SupportTextureLODBias();

}  // namespace halvo::gl
