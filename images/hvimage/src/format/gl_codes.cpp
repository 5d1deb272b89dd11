#include <algorithm>
#include <atomic>

#include "format/code_table.h"
#include "hvimage/format_codes.h"
#include "hvimage/format_literal.h"

namespace halvo::image {
namespace {

enum GLFormat : std::uint32_t {
  GL_STENCIL_INDEX = 0x1901,
  GL_DEPTH_COMPONENT = 0x1902,
  GL_RED = 0x1903,
  GL_ALPHA = 0x1906,
  GL_RGB = 0x1907,
  GL_RGBA = 0x1908,
  GL_LUMINANCE = 0x1909,
  GL_LUMINANCE_ALPHA = 0x190A,
  GL_BGR = 0x80E0,
  GL_BGRA = 0x80E1,
  GL_RG = 0x8227,
  GL_RG_INTEGER = 0x8228,
  GL_DEPTH_STENCIL = 0x84F9,
  GL_RED_INTEGER = 0x8D94,
  GL_RGBA_INTEGER = 0x8D99,
};

enum GLType : std::uint32_t {
  GL_BYTE = 0x1400,
  GL_UNSIGNED_BYTE = 0x1401,
  GL_SHORT = 0x1402,
  GL_UNSIGNED_SHORT = 0x1403,
  GL_INT = 0x1404,
  GL_UNSIGNED_INT = 0x1405,
  GL_FLOAT = 0x1406,
  GL_HALF_FLOAT = 0x140B,
  GL_UNSIGNED_BYTE_3_3_2 = 0x8032,
  GL_UNSIGNED_SHORT_4_4_4_4 = 0x8033,
  GL_UNSIGNED_SHORT_5_5_5_1 = 0x8034,
  GL_UNSIGNED_INT_8_8_8_8 = 0x8035,
  GL_UNSIGNED_INT_10_10_10_2 = 0x8036,
  GL_UNSIGNED_BYTE_2_3_3_REV = 0x8362,
  GL_UNSIGNED_SHORT_5_6_5 = 0x8363,
  GL_UNSIGNED_SHORT_5_6_5_REV = 0x8364,
  GL_UNSIGNED_SHORT_4_4_4_4_REV = 0x8365,
  GL_UNSIGNED_SHORT_1_5_5_5_REV = 0x8366,
  GL_UNSIGNED_INT_8_8_8_8_REV = 0x8367,
  GL_UNSIGNED_INT_2_10_10_10_REV = 0x8368,
  GL_UNSIGNED_INT_24_8 = 0x84FA,
  GL_R11F_G11F_B10F = 0x8C3A,  // An internal format, but accepted as a type.
  GL_UNSIGNED_INT_10F_11F_11F_REV = 0x8C3B,
  GL_HALF_FLOAT_OES = 0x8D61,
  GL_FLOAT_32_UNSIGNED_INT_24_8_REV = 0x8DAD,
};

constexpr FormatTable::Row kCompressedRows[] = {
    // clang-format off
    {0x8D64, "ETC1"_format},                        {0x83F0, "DXT1"_format},
    {0x83F1, "DXT1_A1"_format},                     {0x83F2, "DXT3"_format},
    {0x83F3, "DXT5"_format},                        {0x8C4C, "s_DXT1"_format},
    {0x8C4D, "s_DXT1_A1"_format},                   {0x8C4E, "s_DXT3"_format},
    {0x8C4F, "s_DXT5"_format},                      {0x8C00, "PVRTC_4bpp_RGB"_format},
    {0x8C01, "PVRTC_2bpp_RGB"_format},              {0x8C02, "PVRTC_4bpp_RGBA"_format},
    {0x8C03, "PVRTC_2bpp_RGBA"_format},             {0x9137, "PVRTC2_2bpp"_format},
    {0x9138, "PVRTC2_4bpp"_format},                 {0x9270, "EAC_R11"_format},
    {0x9271, "EAC_SIGNED_R11"_format},              {0x9272, "EAC_RG11"_format},
    {0x9273, "EAC_SIGNED_RG11"_format},             {0x9274, "ETC2_RGB8"_format},
    {0x9276, "ETC2_RGB8A1"_format},                 {0x9278, "ETC2_RGBA8"_format},
    {0x8C92, "ATC_RGB"_format},                     {0x8C93, "ATC_RGBA_EXPLICIT_ALPHA"_format},
    {0x87EE, "ATC_RGBA_INTERPOLATED_ALPHA"_format}, {0x87F9, "3DC_X"_format},
    {0x87FA, "3DC_XY"_format},                      {0x93B0, "ASTC_RGBA_4x4"_format},
    {0x93B1, "ASTC_RGBA_5x4"_format},               {0x93B2, "ASTC_RGBA_5x5"_format},
    {0x93B3, "ASTC_RGBA_6x5"_format},               {0x93B4, "ASTC_RGBA_6x6"_format},
    {0x93B5, "ASTC_RGBA_8x5"_format},               {0x93B6, "ASTC_RGBA_8x6"_format},
    {0x93B7, "ASTC_RGBA_8x8"_format},               {0x93B8, "ASTC_RGBA_10x5"_format},
    {0x93B9, "ASTC_RGBA_10x6"_format},              {0x93BA, "ASTC_RGBA_10x8"_format},
    {0x93BB, "ASTC_RGBA_10x10"_format},             {0x93BC, "ASTC_RGBA_12x10"_format},
    {0x93BD, "ASTC_RGBA_12x12"_format},             {0x93C0, "ASTC_RGBA_3x3x3"_format},
    {0x93C1, "ASTC_RGBA_4x3x3"_format},             {0x93C2, "ASTC_RGBA_4x4x3"_format},
    {0x93C3, "ASTC_RGBA_4x4x4"_format},             {0x93C4, "ASTC_RGBA_5x4x4"_format},
    {0x93C5, "ASTC_RGBA_5x5x4"_format},             {0x93C6, "ASTC_RGBA_5x5x5"_format},
    {0x93C7, "ASTC_RGBA_6x5x5"_format},             {0x93C8, "ASTC_RGBA_6x6x5"_format},
    {0x93C9, "ASTC_RGBA_6x6x6"_format},             {0x93D0, "s_ASTC_RGBA_4x4"_format},
    {0x93D1, "s_ASTC_RGBA_5x4"_format},             {0x93D2, "s_ASTC_RGBA_5x5"_format},
    {0x93D3, "s_ASTC_RGBA_6x5"_format},             {0x93D4, "s_ASTC_RGBA_6x6"_format},
    {0x93D5, "s_ASTC_RGBA_8x5"_format},             {0x93D6, "s_ASTC_RGBA_8x6"_format},
    {0x93D7, "s_ASTC_RGBA_8x8"_format},             {0x93D8, "s_ASTC_RGBA_10x5"_format},
    {0x93D9, "s_ASTC_RGBA_10x6"_format},            {0x93DA, "s_ASTC_RGBA_10x8"_format},
    {0x93DB, "s_ASTC_RGBA_10x10"_format},           {0x93DC, "s_ASTC_RGBA_12x10"_format},
    {0x93DD, "s_ASTC_RGBA_12x12"_format},           {0x93E0, "s_ASTC_RGBA_3x3x3"_format},
    {0x93E1, "s_ASTC_RGBA_4x3x3"_format},           {0x93E2, "s_ASTC_RGBA_4x4x3"_format},
    {0x93E3, "s_ASTC_RGBA_4x4x4"_format},           {0x93E4, "s_ASTC_RGBA_5x4x4"_format},
    {0x93E5, "s_ASTC_RGBA_5x5x4"_format},           {0x93E6, "s_ASTC_RGBA_5x5x5"_format},
    {0x93E7, "s_ASTC_RGBA_6x5x5"_format},           {0x93E8, "s_ASTC_RGBA_6x6x5"_format},
    {0x93E9, "s_ASTC_RGBA_6x6x6"_format},
    // clang-format on
};

struct Outgoing {
  PixelFormatDescriptor descriptor;
  GLFormat format;
  GLType type;
};

constexpr Outgoing kOutgoing[] = {
    {"R8G8B8"_format, GL_BGR, GL_UNSIGNED_BYTE},
    {"B8G8R8"_format, GL_RGB, GL_UNSIGNED_BYTE},
    {"R16G16B16"_format, GL_BGR, GL_UNSIGNED_SHORT},
    {"B16G16R16"_format, GL_RGB, GL_UNSIGNED_SHORT},
    {"A8R8G8B8"_format, GL_BGRA, GL_UNSIGNED_BYTE},
    {"X8R8G8B8"_format, GL_BGRA, GL_UNSIGNED_BYTE},
    {"A8B8G8R8"_format, GL_RGBA, GL_UNSIGNED_BYTE},
    {"A16R16G16B16"_format, GL_BGRA, GL_UNSIGNED_SHORT},
    {"A16B16G16R16"_format, GL_RGBA, GL_UNSIGNED_SHORT},
    {"u_A16B16G16R16"_format, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT},
    {"A4R4G4B4"_format, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {"A4B4G4R4"_format, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {"R4G4B4A4"_format, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {"B4G4R4A4"_format, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4},
    {"R5G6B5"_format, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {"B5G6R5"_format, GL_RGB, GL_UNSIGNED_SHORT_5_6_5_REV},
    {"A1R5G5B5"_format, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {"R5G5B5A1"_format, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    {"A2B10G10R10"_format, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
    {"A8"_format, GL_ALPHA, GL_UNSIGNED_BYTE},
    {"A8L8"_format, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {"L8"_format, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {"R8"_format, GL_RED, GL_UNSIGNED_BYTE},
    {"G8R8"_format, GL_RG, GL_UNSIGNED_BYTE},
    {"R16f"_format, GL_RED, GL_HALF_FLOAT},
    {"G16fR16f"_format, GL_RG, GL_HALF_FLOAT},
    {"A16fB16fG16fR16f"_format, GL_RGBA, GL_HALF_FLOAT},
    {"R32f"_format, GL_RED, GL_FLOAT},
    {"G32fR32f"_format, GL_RG, GL_FLOAT},
    {"A32fB32fG32fR32f"_format, GL_RGBA, GL_FLOAT},
    {"R16"_format, GL_RED_INTEGER, GL_UNSIGNED_SHORT},
    {"u_R16"_format, GL_RED_INTEGER, GL_UNSIGNED_SHORT},
    {"G16R16"_format, GL_RG, GL_UNSIGNED_SHORT},
    {"u_G16R16"_format, GL_RG_INTEGER, GL_UNSIGNED_SHORT},
    {"R32"_format, GL_RED, GL_UNSIGNED_INT},
    {"u_R32"_format, GL_RED_INTEGER, GL_UNSIGNED_INT},
    {"u_R32s"_format, GL_RED_INTEGER, GL_INT},
    {"G32R32"_format, GL_RG, GL_UNSIGNED_INT},
    {"u_G32R32"_format, GL_RG_INTEGER, GL_UNSIGNED_INT},
    {"B10fG11fR11f"_format, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},
    {"D16"_format, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
    {"D32"_format, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
    {"D32f"_format, GL_DEPTH_COMPONENT, GL_FLOAT},
    {"D24X8"_format, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT_24_8},
    {"D24S8"_format, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
    {"X24S8D32f"_format, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
    {"S8"_format, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE},
};

struct Incoming {
  GLFormat format;
  std::array<GLType, 3> types;  ///< Filled up with zeros.
  PixelFormatDescriptor descriptor;
};

constexpr Incoming kIncoming[] = {
    {GL_DEPTH_COMPONENT, {GL_UNSIGNED_SHORT}, "D16"_format},
    {GL_DEPTH_COMPONENT, {GL_UNSIGNED_INT}, "D32"_format},
    {GL_DEPTH_COMPONENT, {GL_FLOAT}, "D32f"_format},
    {GL_DEPTH_COMPONENT, {GL_HALF_FLOAT}, "D16f"_format},
    {GL_DEPTH_COMPONENT, {GL_UNSIGNED_INT_24_8}, "D24X8"_format},
    {GL_DEPTH_STENCIL, {GL_UNSIGNED_INT_24_8}, "D24S8"_format},
    {GL_DEPTH_STENCIL, {GL_FLOAT_32_UNSIGNED_INT_24_8_REV}, "X24S8D32f"_format},
    {GL_RED, {GL_BYTE}, "R8s"_format},
    {GL_RED, {GL_UNSIGNED_BYTE}, "R8"_format},
    {GL_RED, {GL_FLOAT}, "R32f"_format},
    {GL_RED, {GL_HALF_FLOAT}, "R16f"_format},
    {GL_ALPHA, {GL_UNSIGNED_BYTE}, "A8"_format},
    {GL_LUMINANCE, {GL_UNSIGNED_BYTE}, "L8"_format},
    {GL_LUMINANCE_ALPHA, {GL_UNSIGNED_BYTE}, "A8L8"_format},
    {GL_RG, {GL_UNSIGNED_BYTE}, "G8R8"_format},
    {GL_RG, {GL_FLOAT}, "G32fR32f"_format},
    {GL_RG, {GL_UNSIGNED_SHORT}, "G16R16"_format},
    {GL_RG, {GL_HALF_FLOAT}, "G16fR16f"_format},
    {GL_RGB, {GL_BYTE, GL_UNSIGNED_BYTE}, "B8G8R8"_format},
    {GL_RGB, {GL_SHORT, GL_UNSIGNED_SHORT}, "B16G16R16"_format},
    {GL_RGB, {GL_INT, GL_UNSIGNED_INT}, "B32G32R32"_format},
    {GL_RGB, {GL_FLOAT}, "B32fG32fR32f"_format},
    {GL_RGB, {GL_HALF_FLOAT}, "B16fG16fR16f"_format},
    {GL_RGB, {GL_UNSIGNED_BYTE_3_3_2}, "R3G3B2"_format},
    {GL_RGB, {GL_UNSIGNED_BYTE_2_3_3_REV}, "B2G3R3"_format},
    {GL_RGB, {GL_UNSIGNED_SHORT_5_6_5}, "R5G6B5"_format},
    {GL_RGB, {GL_UNSIGNED_SHORT_5_6_5_REV}, "B5G6R5"_format},
    {GL_RGB, {GL_R11F_G11F_B10F}, "R11fG11fB10f"_format},
    {GL_RGB, {GL_UNSIGNED_INT_10F_11F_11F_REV}, "B10fG11fR11f"_format},
    {GL_BGR, {GL_BYTE, GL_UNSIGNED_BYTE}, "R8G8B8"_format},
    {GL_BGR, {GL_SHORT, GL_UNSIGNED_SHORT}, "R16G16B16"_format},
    {GL_BGR, {GL_INT, GL_UNSIGNED_INT}, "R32G32B32"_format},
    {GL_BGR, {GL_FLOAT}, "R32fG32fB32f"_format},
    {GL_BGR, {GL_HALF_FLOAT}, "R16fG16fB16f"_format},
    {GL_BGR, {GL_UNSIGNED_BYTE_3_3_2}, "B3G3R2"_format},
    {GL_BGR, {GL_UNSIGNED_BYTE_2_3_3_REV}, "R2G3B3"_format},
    {GL_BGR, {GL_UNSIGNED_SHORT_5_6_5}, "B5G6R5"_format},
    {GL_BGR, {GL_UNSIGNED_SHORT_5_6_5_REV}, "R5G6B5"_format},
    {GL_BGR, {GL_R11F_G11F_B10F}, "R11fG11fB10f"_format},
    {GL_BGR, {GL_UNSIGNED_INT_10F_11F_11F_REV}, "B10fG11fR11f"_format},
    {GL_RGBA, {GL_BYTE, GL_UNSIGNED_BYTE, GL_UNSIGNED_INT_8_8_8_8_REV}, "A8B8G8R8"_format},
    {GL_RGBA, {GL_SHORT, GL_UNSIGNED_SHORT}, "A16B16G16R16"_format},
    {GL_RGBA, {GL_INT, GL_UNSIGNED_INT}, "A32B32G32R32"_format},
    {GL_RGBA, {GL_FLOAT}, "A32fB32fG32fR32f"_format},
    {GL_RGBA, {GL_HALF_FLOAT}, "A16fB16fG16fR16f"_format},
    {GL_RGBA, {GL_UNSIGNED_SHORT_4_4_4_4}, "R4G4B4A4"_format},
    {GL_RGBA, {GL_UNSIGNED_SHORT_5_5_5_1}, "R5G5B5A1"_format},
    {GL_RGBA, {GL_UNSIGNED_INT_8_8_8_8}, "R8G8B8A8"_format},
    {GL_RGBA, {GL_UNSIGNED_INT_10_10_10_2}, "R10G10B10A2"_format},
    {GL_RGBA, {GL_UNSIGNED_SHORT_4_4_4_4_REV}, "A4B4G4R4"_format},
    {GL_RGBA, {GL_UNSIGNED_SHORT_1_5_5_5_REV}, "A1B5G5R5"_format},
    {GL_RGBA, {GL_UNSIGNED_INT_2_10_10_10_REV}, "A2B10G10R10"_format},
    {GL_BGRA, {GL_BYTE, GL_UNSIGNED_BYTE, GL_UNSIGNED_INT_8_8_8_8_REV}, "A8R8G8B8"_format},
    {GL_BGRA, {GL_SHORT, GL_UNSIGNED_SHORT}, "A16R16G16B16"_format},
    {GL_BGRA, {GL_FLOAT}, "A32fR32fG32fB32f"_format},
    {GL_BGRA, {GL_HALF_FLOAT}, "A16fR16fG16fB16f"_format},
    {GL_BGRA, {GL_UNSIGNED_SHORT_4_4_4_4}, "B4G4R4A4"_format},
    {GL_BGRA, {GL_UNSIGNED_SHORT_5_5_5_1}, "B5G5R5A1"_format},
    {GL_BGRA, {GL_UNSIGNED_INT_8_8_8_8}, "B8G8R8A8"_format},
    {GL_BGRA, {GL_UNSIGNED_INT_10_10_10_2}, "B10G10R10A2"_format},
    {GL_BGRA, {GL_UNSIGNED_SHORT_4_4_4_4_REV}, "A4R4G4B4"_format},
    {GL_BGRA, {GL_UNSIGNED_SHORT_1_5_5_5_REV}, "A1R5G5B5"_format},
    {GL_BGRA, {GL_UNSIGNED_INT_2_10_10_10_REV}, "A2R10G10B10"_format},
    {GL_RED_INTEGER, {GL_BYTE, GL_UNSIGNED_BYTE}, "u_R8"_format},
    {GL_RED_INTEGER, {GL_SHORT, GL_UNSIGNED_SHORT}, "u_R16"_format},
    {GL_RED_INTEGER, {GL_INT, GL_UNSIGNED_INT}, "u_R32"_format},
    {GL_RG_INTEGER, {GL_BYTE, GL_UNSIGNED_BYTE}, "u_G8R8"_format},
    {GL_RG_INTEGER, {GL_SHORT, GL_UNSIGNED_SHORT}, "u_G16R16"_format},
    {GL_RG_INTEGER, {GL_INT, GL_UNSIGNED_INT}, "u_G32R32"_format},
    {GL_RGBA_INTEGER, {GL_BYTE, GL_UNSIGNED_BYTE}, "u_A8B8G8R8"_format},
    {GL_RGBA_INTEGER, {GL_SHORT, GL_UNSIGNED_SHORT}, "u_A16B16G16R16"_format},
    {GL_RGBA_INTEGER, {GL_INT, GL_UNSIGNED_INT}, "u_A32B32G32R32"_format},
};

std::atomic<GLType> half_float_type = GL_HALF_FLOAT;

}  // namespace

PixelFormatDescriptor FromGLCompressedFormat(std::uint32_t code) {
  return FormatTable(kCompressedRows).ValueOf(code).value_or(kNoFormat);
}

std::uint32_t ToGLCompressedFormat(PixelFormatDescriptor format) {
  return FormatTable(kCompressedRows).CodeOf(format).value_or(0);
}

PixelFormatDescriptor FromGLFormat(std::uint32_t gl_format, std::uint32_t gl_type) {
  if (gl_type == 0) return kNoFormat;
  if (gl_type == GL_HALF_FLOAT_OES) gl_type = GL_HALF_FLOAT;
  for (const Incoming& row : kIncoming) {
    if (row.format == gl_format && std::count(row.types.begin(), row.types.end(), gl_type) != 0) return row.descriptor;
  }
  return kNoFormat;
}

bool ToGLFormat(PixelFormatDescriptor format, std::uint32_t& gl_format, std::uint32_t& gl_type) {
  const PixelFormatDescriptor linear = SetSRGB(format, false);
  for (const Outgoing& row : kOutgoing) {
    if (row.descriptor != linear) continue;
    gl_format = row.format;
    gl_type = row.type == GL_HALF_FLOAT ? half_float_type.load() : row.type;
    return true;
  }
  return false;
}

void SetGLHalfOES(bool oes) { half_float_type = oes ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT; }

}  // namespace halvo::image
