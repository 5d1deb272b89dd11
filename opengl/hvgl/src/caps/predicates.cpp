// Feature questions answered from the interface, its version and the extension bytes.
#include "hvgl/caps.h"
#include "hvgl/current_interface.h"

namespace halvo::gl {
namespace {

/// The answer for each interface; None answers the value given for it.
template <class T>
T ByInterface(T gl, T gles, T webgl, T none) {
  switch (CurrentInterface) {
    case GLInterface::GL: return gl;
    case GLInterface::GLES: return gles;
    case GLInterface::WebGL: return webgl;
    case GLInterface::None: break;
  }
  return none;
}

// Without an interface the answer is false. All three answers are worked out before one is chosen,
// and the same number means a different version in each place: AtLeast(300) is desktop GL 3.0 as
// the first argument and OpenGL ES 3.0 as the second.
bool ByInterface(bool gl, bool gles, bool webgl) { return ByInterface(gl, gles, webgl, false); }

// Versions count as major times 100 plus minor times 10, so 430 is 4.3.
bool AtLeast(std::uint32_t version) { return CurrentVersion >= version; }

}  // namespace

bool SupportBlendMinMax() {
  return ByInterface(AtLeast(120) || Caps.gl.EXT_blend_minmax, Caps.gles.EXT_blend_minmax != 0,
                     Caps.webgl.EXT_blend_minmax != 0);
}

bool SupportCopyImage() { return ByInterface(AtLeast(430), AtLeast(300), false); }

bool SupportCubeMap() {
  return ByInterface(AtLeast(130) || Caps.gl.ARB_texture_cube_map, AtLeast(200) || Caps.gles.OES_texture_cube_map,
                     true);
}

bool SupportCubeMapArray() {
  return ByInterface(AtLeast(300) || Caps.gl.ARB_texture_cube_array,
                     AtLeast(310) || Caps.gles.EXT_texture_cube_map_array, true);
}

// The gles tests run from the widest answer to the narrowest, and the first that holds wins. On
// OpenGL ES 2.0 with NV_texture_npot_2D_mipmap the answer is Mipmapped2D; with the version test
// placed first it would stop at Limited.
NPOT SupportNPOT() {
  const auto gles = [] {
    if (AtLeast(300) || Caps.gles.OES_texture_npot) return NPOT::Full;
    if (Caps.gles.NV_texture_npot_2D_mipmap) return NPOT::Mipmapped2D;
    if (AtLeast(200) || Caps.gles.APPLE_texture_2D_limited_npot) return NPOT::Limited;
    return NPOT::None;
  };
  return ByInterface(AtLeast(200) ? NPOT::Full : NPOT::None, gles(), AtLeast(200) ? NPOT::Full : NPOT::Limited,
                     NPOT::None);
}

// ReadStateKinds also asks this on desktop GL before it touches GL_PIXEL_PACK_BUFFER, so a true
// answer where that binding point is missing would make a frame capture raise a GL error.
bool SupportPBO() {
  return ByInterface(AtLeast(210) || Caps.gl.ARB_pixel_buffer_object, AtLeast(300) || Caps.gles.NV_pixel_buffer_object,
                     AtLeast(200));
}

bool SupportSRGBFormat() { return ByInterface(AtLeast(200), AtLeast(300), false); }

bool SupportStencilSampler() { return ByInterface(AtLeast(200), AtLeast(310), false); }

bool SupportTexture2DArray() {
  return ByInterface(AtLeast(300) || Caps.gl.EXT_texture_array, AtLeast(300), AtLeast(200));
}

bool SupportTextureBorderClamp() { return ByInterface(true, Caps.gles.EXT_texture_border_clamp != 0, false); }

bool SupportTextureCompare() { return ByInterface(AtLeast(200), AtLeast(300), AtLeast(200)); }

// The extension alone decides here, whatever the version.
bool SupportTextureFilterAnisotropic() {
  return ByInterface(Caps.gl.EXT_texture_filter_anisotropic != 0, Caps.gles.EXT_texture_filter_anisotropic != 0,
                     Caps.webgl.EXT_texture_filter_anisotropic != 0);
}

bool SupportTextureLODBias() {
  return ByInterface(AtLeast(140) || Caps.gl.EXT_texture_lod_bias, Caps.gles.EXT_texture_lod_bias != 0, false);
}

}  // namespace halvo::gl
