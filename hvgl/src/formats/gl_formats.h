// The GL enumerants of pixel formats, types and internal formats that the format tables speak of.
#pragma once

namespace halvo::gl::formats {

// Pixel formats.
inline constexpr unsigned kStencilIndex = 0x1901, kDepthComponent = 0x1902, kRed = 0x1903, kAlpha = 0x1906,
                          kRGB = 0x1907, kRGBA = 0x1908, kLuminance = 0x1909, kLuminanceAlpha = 0x190A, kBGR = 0x80E0,
                          kBGRA = 0x80E1, kRG = 0x8227, kRGInteger = 0x8228, kDepthStencil = 0x84F9,
                          kRedInteger = 0x8D94, kRGBInteger = 0x8D98, kRGBAInteger = 0x8D99;
// Types.
inline constexpr unsigned kByte = 0x1400, kUnsignedByte = 0x1401, kShort = 0x1402, kUnsignedShort = 0x1403,
                          kInt = 0x1404, kUnsignedInt = 0x1405, kFloat = 0x1406, kHalfFloat = 0x140B,
                          kUnsignedShort4444 = 0x8033, kUnsignedShort5551 = 0x8034, kUnsignedShort565 = 0x8363,
                          kUnsignedInt2101010Rev = 0x8368, kUnsignedInt248 = 0x84FA, kUnsignedInt10F11F11FRev = 0x8C3B,
                          kUnsignedInt5999Rev = 0x8C3E, kHalfFloatOES = 0x8D61, kFloat32UnsignedInt248Rev = 0x8DAD;
// Internal formats.
inline constexpr unsigned kRGBA4 = 0x8056, kRGB5A1 = 0x8057, kRGB8 = 0x8051, kRGBA8 = 0x8058, kRGB10A2 = 0x8059,
                          kRGBA16 = 0x805B, kDepthComponent16 = 0x81A5, kDepthComponent24 = 0x81A6,
                          kDepthComponent32 = 0x81A7, kR8 = 0x8229, kR16 = 0x822A, kRG8 = 0x822B, kRG16 = 0x822C,
                          kR16F = 0x822D, kR32F = 0x822E, kRG16F = 0x822F, kRG32F = 0x8230, kR8I = 0x8231,
                          kR8UI = 0x8232, kR16I = 0x8233, kR16UI = 0x8234, kR32I = 0x8235, kR32UI = 0x8236,
                          kRG8I = 0x8237, kRG8UI = 0x8238, kRG16I = 0x8239, kRG16UI = 0x823A, kRG32I = 0x823B,
                          kRG32UI = 0x823C, kRGBA32F = 0x8814, kRGB32F = 0x8815, kRGBA16F = 0x881A, kRGB16F = 0x881B,
                          kDepth24Stencil8 = 0x88F0, kR11FG11FB10F = 0x8C3A, kRGB9E5 = 0x8C3D, kSRGB = 0x8C40,
                          kSRGB8 = 0x8C41, kSRGB8Alpha8 = 0x8C43, kDepthComponent32F = 0x8CAC,
                          kDepth32FStencil8 = 0x8CAD, kStencilIndex8 = 0x8D48, kRGB565 = 0x8D62, kRGBA32UI = 0x8D70,
                          kRGB32UI = 0x8D71, kRGBA16UI = 0x8D76, kRGB16UI = 0x8D77, kRGBA8UI = 0x8D7C, kRGB8UI = 0x8D7D,
                          kRGBA32I = 0x8D82, kRGB32I = 0x8D83, kRGBA16I = 0x8D88, kRGB16I = 0x8D89, kRGBA8I = 0x8D8E,
                          kRGB8I = 0x8D8F, kR8SNorm = 0x8F94, kRG8SNorm = 0x8F95, kRGB8SNorm = 0x8F96,
                          kRGBA8SNorm = 0x8F97, kRGBA16SNorm = 0x8F9B, kRGB10A2UI = 0x906F;
// Compressed formats that decide what image copies accept.
inline constexpr unsigned kCompressedRGB8ETC2 = 0x9274, kCompressedRGBAASTC4x4 = 0x93B0,
                          kCompressedRGBAASTC3x3x3 = 0x93C0;

}  // namespace halvo::gl::formats
