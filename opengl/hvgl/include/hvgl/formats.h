// Which texture formats the current context can upload, render to and copy.
//
// The tables are rebuilt whenever the interface initialises and keep their content when it is cleared. The queries
// take no lock and must not overlap an initialisation.
#pragma once

#include "hvgl/export.h"

namespace halvo::gl {

/// The (format, type) pair of a known internal format; false, with the outputs untouched, for another value. Works
/// without a context.
HVGL_API bool FromInternalFormat(unsigned internal_format, unsigned& format, unsigned& type);
/// The internal format and the sized internal format (0 when there is none) to upload (format, type) with; 0 and 0
/// when the pair cannot be uploaded.
HVGL_API void GetInternalFormat(unsigned format, unsigned type, bool srgb, unsigned* internal_format,
                                unsigned* sized_format);
HVGL_API bool SupportTextureFormat(unsigned format, unsigned type, bool srgb);
HVGL_API bool SupportRenderableFormat(unsigned internal_format);
HVGL_API bool SupportCopyImageFormat(unsigned internal_format);
/// Whether the driver lists the compressed format. The four sRGB S3TC formats always count.
HVGL_API bool SupportTextureCompressFormat(unsigned internal_format);
/// Always false: the layer does not know which formats filter.
HVGL_API bool SupportFilterableFormat(unsigned internal_format);

}  // namespace halvo::gl
