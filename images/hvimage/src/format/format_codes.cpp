/*
 * Translates pixel format descriptors to and from four sets of numeric codes: Direct3D 9, Metal,
 * Vulkan and the Halvo numbering. Each set has one array of rows that serves both directions,
 * searched from the front through a FormatTable built on the spot. A code without a row becomes
 * kNoFormat, and a descriptor without one becomes 0, which works as "none" because no row uses
 * code 0. Some conversions first replace their argument by a near equivalent that the table does
 * list, so a round trip need not end where it began.
 */
#include "hvimage/format_codes.h"

#include "format/code_table.h"
#include "hvimage/format_literal.h"

namespace halvo::image {
namespace {

// Small numbers are D3DFORMAT values; the compressed formats and INTZ are identified by their
// characters instead. FourCC puts the first character in the lowest byte, so "DXT1" becomes
// 0x31545844, far above the plain numbers in the table.
constexpr FormatTable::Row kDirect3D9Rows[] = {
    // clang-format off
    {20, "R8G8B8"_format},             {21, "A8R8G8B8"_format},           {22, "X8R8G8B8"_format},
    {23, "R5G6B5"_format},             {24, "X1R5G5B5"_format},           {25, "A1R5G5B5"_format},
    {26, "A4R4G4B4"_format},           {27, "R3G3B2"_format},             {28, "A8"_format},
    {29, "A8R3G3B2"_format},           {30, "X4R4G4B4"_format},           {31, "A2B10G10R10"_format},
    {32, "A8B8G8R8"_format},           {33, "X8B8G8R8"_format},           {34, "G16R16"_format},
    {35, "A2R10G10B10"_format},        {36, "A16B16G16R16"_format},       {50, "L8"_format},
    {51, "A8L8"_format},               {52, "A4L4"_format},               {71, "D32"_format},
    {73, "D15S1"_format},              {75, "D24S8"_format},              {77, "D24X8"_format},
    {79, "D24X4S4"_format},            {80, "D16"_format},                {81, "L16"_format},
    {82, "D32f"_format},               {83, "D24fS8"_format},             {111, "R16f"_format},
    {112, "G16fR16f"_format},          {113, "A16fB16fG16fR16f"_format},  {114, "R32f"_format},
    {115, "G32fR32f"_format},          {116, "A32fB32fG32fR32f"_format},  {118, "A1"_format},
    {FourCC("DXT1"), "DXT1"_format},   {FourCC("DXT2"), "DXT2"_format},   {FourCC("DXT3"), "DXT3"_format},
    {FourCC("DXT4"), "DXT4"_format},   {FourCC("DXT5"), "DXT5"_format},   {FourCC("ATI1"), "3DC_X"_format},
    {FourCC("ATI2"), "3DC_XY"_format}, {FourCC("INTZ"), "IntZ32"_format},
    // clang-format on
};

// Runs from 1 to 42 without gaps. ETC1 and ETC2_RGB8 have codes of their own, 35 and 39, so this
// set needs no substitution. Of the s_ descriptors only s_A8R8G8B8 and s_A8B8G8R8 are listed;
// s_DXT1, for one, converts to 0.
constexpr FormatTable::Row kHalvoRows[] = {
    // clang-format off
    {1, "R8G8B8"_format},            {2, "A8R8G8B8"_format},          {3, "R5G6B5"_format},
    {4, "A1R5G5B5"_format},          {5, "A8"_format},                {6, "L8"_format},
    {7, "X8R8G8B8"_format},          {8, "X1R5G5B5"_format},          {9, "R4G4B4A4"_format},
    {10, "R4G4B4X4"_format},         {11, "A8L8"_format},             {12, "A16B16G16R16"_format},
    {13, "R16f"_format},             {14, "G16fR16f"_format},         {15, "R32f"_format},
    {16, "G32fR32f"_format},         {17, "B10fG11fR11f"_format},     {18, "A16fB16fG16fR16f"_format},
    {19, "A32fB32fG32fR32f"_format}, {20, "D32"_format},              {21, "D15S1"_format},
    {22, "D24S8"_format},            {23, "D24X8"_format},            {24, "D24X4S4"_format},
    {25, "D16"_format},              {26, "A1"_format},               {27, "A4"_format},
    {28, "DXT1"_format},             {29, "DXT3"_format},             {30, "DXT5"_format},
    {31, "PVRTC_2bpp_RGB"_format},   {32, "PVRTC_2bpp_RGBA"_format},  {33, "PVRTC_4bpp_RGB"_format},
    {34, "PVRTC_4bpp_RGBA"_format},  {35, "ETC1"_format},             {36, "B8G8R8"_format},
    {37, "A8B8G8R8"_format},         {38, "X24S8D32f"_format},        {39, "ETC2_RGB8"_format},
    {40, "ETC2_RGBA8"_format},       {41, "s_A8R8G8B8"_format},       {42, "s_A8B8G8R8"_format},
    // clang-format on
};

// Prefixes and suffixes are part of the descriptor that is matched: R8, s_R8, R8s, u_R8 and u_R8s
// are five rows with codes 10 to 14. The numbers have gaps, as at 191 and 209 among the ASTC
// sizes, so a missing row cannot be filled in by counting on from its neighbour.
constexpr FormatTable::Row kMetalRows[] = {
    // clang-format off
    {1, "A8"_format},                   {10, "R8"_format},                  {11, "s_R8"_format},
    {12, "R8s"_format},                 {13, "u_R8"_format},                {14, "u_R8s"_format},
    {20, "R16"_format},                 {22, "R16s"_format},                {23, "u_R16"_format},
    {24, "u_R16s"_format},              {25, "R16f"_format},                {30, "G8R8"_format},
    {31, "s_G8R8"_format},              {32, "G8sR8s"_format},              {33, "u_G8R8"_format},
    {34, "u_G8sR8s"_format},            {40, "R5G6B5"_format},              {41, "R5G5B5A1"_format},
    {42, "R4G4B4A4"_format},            {43, "A1R5G5B5"_format},            {53, "u_R32"_format},
    {54, "u_R32s"_format},              {55, "R32f"_format},                {60, "G16R16"_format},
    {62, "G16sR16s"_format},            {63, "u_G16R16"_format},            {64, "u_G16sR16s"_format},
    {65, "G16fR16f"_format},            {70, "A8B8G8R8"_format},            {71, "s_A8B8G8R8"_format},
    {72, "A8sB8sG8sR8s"_format},        {73, "u_A8B8G8R8"_format},          {74, "u_A8sB8sG8sR8s"_format},
    {80, "A8R8G8B8"_format},            {81, "s_A8R8G8B8"_format},          {90, "A2B10G10R10"_format},
    {91, "u_A2B10G10R10"_format},       {92, "B10fG11fR11f"_format},        {93, "R9fG9fB9fE5f"_format},
    {103, "u_G32R32"_format},           {104, "u_G32sR32s"_format},         {105, "G32fR32f"_format},
    {110, "A16B16G16R16"_format},       {112, "A16sB16sG16sR16s"_format},   {113, "u_A16B16G16R16"_format},
    {114, "u_A16sB16sG16sR16s"_format}, {115, "A16fB16fG16fR16f"_format},   {123, "u_A32B32G32R32"_format},
    {124, "u_A32sB32sG32sR32s"_format}, {125, "A32fB32fG32fR32f"_format},   {160, "PVRTC_2bpp_RGB"_format},
    {161, "s_PVRTC_2bpp_RGB"_format},   {162, "PVRTC_4bpp_RGB"_format},     {163, "s_PVRTC_4bpp_RGB"_format},
    {164, "PVRTC_2bpp_RGBA"_format},    {165, "s_PVRTC_2bpp_RGBA"_format},  {166, "PVRTC_4bpp_RGBA"_format},
    {167, "s_PVRTC_4bpp_RGBA"_format},  {170, "EAC_R11"_format},            {172, "EAC_SIGNED_R11"_format},
    {174, "EAC_RG11"_format},           {176, "EAC_SIGNED_RG11"_format},    {178, "ETC2_RGBA8"_format},
    {179, "s_ETC2_RGBA8"_format},       {180, "ETC2_RGB8"_format},          {181, "s_ETC2_RGB8"_format},
    {182, "ETC2_RGB8A1"_format},        {183, "s_ETC2_RGB8A1"_format},      {186, "s_ASTC_RGBA_4x4"_format},
    {187, "s_ASTC_RGBA_5x4"_format},    {188, "s_ASTC_RGBA_5x5"_format},    {189, "s_ASTC_RGBA_6x5"_format},
    {190, "s_ASTC_RGBA_6x6"_format},    {192, "s_ASTC_RGBA_8x5"_format},    {193, "s_ASTC_RGBA_8x6"_format},
    {194, "s_ASTC_RGBA_8x8"_format},    {195, "s_ASTC_RGBA_10x5"_format},   {196, "s_ASTC_RGBA_10x6"_format},
    {197, "s_ASTC_RGBA_10x8"_format},   {198, "s_ASTC_RGBA_10x10"_format},  {199, "s_ASTC_RGBA_12x10"_format},
    {200, "s_ASTC_RGBA_12x12"_format},  {204, "ASTC_RGBA_4x4"_format},      {205, "ASTC_RGBA_5x4"_format},
    {206, "ASTC_RGBA_5x5"_format},      {207, "ASTC_RGBA_6x5"_format},      {208, "ASTC_RGBA_6x6"_format},
    {210, "ASTC_RGBA_8x5"_format},      {211, "ASTC_RGBA_8x6"_format},      {212, "ASTC_RGBA_8x8"_format},
    {213, "ASTC_RGBA_10x5"_format},     {214, "ASTC_RGBA_10x6"_format},     {215, "ASTC_RGBA_10x8"_format},
    {216, "ASTC_RGBA_10x10"_format},    {217, "ASTC_RGBA_12x10"_format},    {218, "ASTC_RGBA_12x12"_format},
    {252, "D32f"_format},               {253, "S8"_format},                 {255, "D24S8"_format},
    {260, "X24S8D32f"_format},
    // clang-format on
};

// Vulkan names its byte-wise formats from the first byte on, but its PACK formats from the highest
// bit down, as descriptors do. So 37, VK_FORMAT_R8G8B8A8_UNORM, stands beside the reversed
// A8B8G8R8, while 4, VK_FORMAT_R5G6B5_UNORM_PACK16, keeps its order. Check which kind a format is
// before adding a row.
constexpr FormatTable::Row kVulkanRows[] = {
    // clang-format off
    {1, "R4G4"_format},                {2, "R4G4B4A4"_format},            {3, "B4G4R4A4"_format},
    {4, "R5G6B5"_format},              {5, "B5G6R5"_format},              {6, "R5G5B5A1"_format},
    {7, "B5G5R5A1"_format},            {8, "A1R5G5B5"_format},            {9, "R8"_format},
    {10, "R8s"_format},                {13, "u_R8"_format},               {14, "u_R8s"_format},
    {15, "s_R8"_format},               {16, "G8R8"_format},               {17, "G8sR8s"_format},
    {20, "u_G8R8"_format},             {21, "u_G8sR8s"_format},           {22, "s_G8R8"_format},
    {23, "B8G8R8"_format},             {24, "B8sG8sR8s"_format},          {27, "u_B8G8R8"_format},
    {28, "u_B8sG8sR8s"_format},        {29, "s_B8G8R8"_format},           {30, "R8G8B8"_format},
    {31, "R8sG8sB8s"_format},          {34, "u_R8G8B8"_format},           {35, "u_R8sG8sB8s"_format},
    {36, "s_R8G8B8"_format},           {37, "A8B8G8R8"_format},           {38, "A8sB8sG8sR8s"_format},
    {41, "u_A8B8G8R8"_format},         {42, "u_A8sB8sG8sR8s"_format},     {43, "s_A8B8G8R8"_format},
    {44, "A8R8G8B8"_format},           {45, "A8sR8sG8sB8s"_format},       {48, "u_A8R8G8B8"_format},
    {49, "u_A8sR8sG8sB8s"_format},     {50, "s_A8R8G8B8"_format},         {58, "A2R10G10B10"_format},
    {59, "A2sR10sG10sB10s"_format},    {62, "u_A2R10G10B10"_format},      {63, "u_A2sR10sG10sB10s"_format},
    {64, "A2B10G10R10"_format},        {65, "A2sB10sG10sR10s"_format},    {68, "u_A2B10G10R10"_format},
    {69, "u_A2sB10sG10sR10s"_format},  {70, "R16"_format},                {71, "R16s"_format},
    {74, "u_R16"_format},              {75, "u_R16s"_format},             {76, "R16f"_format},
    {77, "G16R16"_format},             {78, "G16sR16s"_format},           {81, "u_G16R16"_format},
    {82, "u_G16sR16s"_format},         {83, "G16fR16f"_format},           {84, "B16G16R16"_format},
    {85, "B16sG16sR16s"_format},       {88, "u_B16G16R16"_format},        {89, "u_B16sG16sR16s"_format},
    {90, "B16fG16fR16f"_format},       {91, "A16B16G16R16"_format},       {92, "A16sB16sG16sR16s"_format},
    {95, "u_A16B16G16R16"_format},     {96, "u_A16sB16sG16sR16s"_format}, {97, "A16fB16fG16fR16f"_format},
    {98, "R32"_format},                {99, "R32s"_format},               {100, "R32f"_format},
    {101, "G32R32"_format},            {102, "G32sR32s"_format},          {103, "G32fR32f"_format},
    {104, "B32G32R32"_format},         {105, "B32sG32sR32s"_format},      {106, "B32fG32fR32f"_format},
    {107, "A32B32G32R32"_format},      {108, "A32sB32sG32sR32s"_format},  {109, "A32fB32fG32fR32f"_format},
    {122, "B10fG11fR11f"_format},      {123, "E5fB9fG9fR9f"_format},      {124, "D16"_format},
    {125, "D24X8"_format},             {126, "D32f"_format},              {127, "S8"_format},
    {129, "D24S8"_format},             {130, "D32fS8"_format},            {131, "DXT1"_format},
    {132, "s_DXT1"_format},            {133, "DXT1_A1"_format},           {134, "s_DXT1_A1"_format},
    {135, "DXT3"_format},              {136, "s_DXT3"_format},            {137, "DXT5"_format},
    {138, "s_DXT5"_format},            {139, "3DC_X"_format},             {141, "3DC_XY"_format},
    {147, "ETC2_RGB8"_format},         {148, "s_ETC2_RGB8"_format},       {149, "ETC2_RGB8A1"_format},
    {150, "s_ETC2_RGB8A1"_format},     {151, "ETC2_RGBA8"_format},        {152, "s_ETC2_RGBA8"_format},
    {153, "EAC_R11"_format},           {154, "EAC_SIGNED_R11"_format},    {155, "EAC_RG11"_format},
    {156, "EAC_SIGNED_RG11"_format},   {157, "ASTC_RGBA_4x4"_format},     {158, "s_ASTC_RGBA_4x4"_format},
    {159, "ASTC_RGBA_5x4"_format},     {160, "s_ASTC_RGBA_5x4"_format},   {161, "ASTC_RGBA_5x5"_format},
    {162, "s_ASTC_RGBA_5x5"_format},   {163, "ASTC_RGBA_6x5"_format},     {164, "s_ASTC_RGBA_6x5"_format},
    {165, "ASTC_RGBA_6x6"_format},     {166, "s_ASTC_RGBA_6x6"_format},   {167, "ASTC_RGBA_8x5"_format},
    {168, "s_ASTC_RGBA_8x5"_format},   {169, "ASTC_RGBA_8x6"_format},     {170, "s_ASTC_RGBA_8x6"_format},
    {171, "ASTC_RGBA_8x8"_format},     {172, "s_ASTC_RGBA_8x8"_format},   {173, "ASTC_RGBA_10x5"_format},
    {174, "s_ASTC_RGBA_10x5"_format},  {175, "ASTC_RGBA_10x6"_format},    {176, "s_ASTC_RGBA_10x6"_format},
    {177, "ASTC_RGBA_10x8"_format},    {178, "s_ASTC_RGBA_10x8"_format},  {179, "ASTC_RGBA_10x10"_format},
    {180, "s_ASTC_RGBA_10x10"_format}, {181, "ASTC_RGBA_12x10"_format},   {182, "s_ASTC_RGBA_12x10"_format},
    {183, "ASTC_RGBA_12x12"_format},   {184, "s_ASTC_RGBA_12x12"_format},
    // clang-format on
};

// Vulkan numbers the variants of R8G8B8A8 from 37 to 43 and those of A8B8G8R8 PACK32 from 51 to 57
// in the same order, from UNORM to SRGB. One fixed distance therefore maps the second run onto the
// first.
constexpr std::uint32_t kVulkanR8G8B8A8Unorm = 37;
constexpr std::uint32_t kVulkanA8B8G8R8UnormPack32 = 51;
constexpr std::uint32_t kVulkanA8B8G8R8SrgbPack32 = 57;

// An ETC2 decoder also reads ETC1 data, so ETC1 can go out under the ETC2_RGB8 code where a set
// has none for it. The reverse does not hold, which is why only the functions that produce codes
// call this.
PixelFormatDescriptor Etc1AsEtc2(PixelFormatDescriptor format) {
  return format == "ETC1"_format ? "ETC2_RGB8"_format : format;
}

}  // namespace

// Expects the whole 32-bit value, since a four-character code fills all of its bytes.
PixelFormatDescriptor FromDX9Format(std::uint32_t code) {
  return FormatTable(kDirect3D9Rows).ValueOf(code).value_or(kNoFormat);
}

std::uint32_t ToDX9Format(PixelFormatDescriptor format) {
  // Direct3D 9 has a single DXT1 code, with or without the one-bit alpha, so DXT1_A1 borrows it.
  // Reading that code back gives plain DXT1, and the distinction is lost.
  return FormatTable(kDirect3D9Rows).CodeOf(format == "DXT1_A1"_format ? "DXT1"_format : format).value_or(0);
}

PixelFormatDescriptor FromHalvoFormat(std::uint32_t code) {
  return FormatTable(kHalvoRows).ValueOf(code).value_or(kNoFormat);
}

// Returns 0 for DXT1_A1, which this set does not list and which is not replaced by DXT1 as it is
// for Direct3D 9.
std::uint32_t ToHalvoFormat(PixelFormatDescriptor format) { return FormatTable(kHalvoRows).CodeOf(format).value_or(0); }

PixelFormatDescriptor FromMETALFormat(std::uint32_t code) {
  return FormatTable(kMetalRows).ValueOf(code).value_or(kNoFormat);
}

// ETC1 leaves as 180, the code of ETC2_RGB8, and FromMETALFormat(180) then answers ETC2_RGB8. The
// table has no ETC1 row, so without the substitution the result would be 0.
std::uint32_t ToMETALFormat(PixelFormatDescriptor format) {
  return FormatTable(kMetalRows).CodeOf(Etc1AsEtc2(format)).value_or(0);
}

// Accepts the PACK32 codes as other names for the byte-wise ones, because a packed A8B8G8R8 word
// has its red byte first in little-endian memory, just like R8G8B8A8.
PixelFormatDescriptor FromVulkanFormat(std::uint32_t code) {
  // Both ends belong to the run. Their neighbours 50 and 58 are other formats with rows of their
  // own and must stay as they are.
  if (code >= kVulkanA8B8G8R8UnormPack32 && code <= kVulkanA8B8G8R8SrgbPack32) {
    // The distance is 51 - 37 = 14, so 51 becomes 37, which is A8B8G8R8, and 57 becomes 43, which
    // is s_A8B8G8R8.
    code -= kVulkanA8B8G8R8UnormPack32 - kVulkanR8G8B8A8Unorm;
  }
  // A shifted code can still miss: 53 becomes 39, which has no row, and the result is kNoFormat.
  return FormatTable(kVulkanRows).ValueOf(code).value_or(kNoFormat);
}

// Never gives a PACK32 code, as the table has no rows for them: a format read from 51 goes back
// out as 37. ETC1 becomes 147, the code of ETC2_RGB8. DXT1_A1 needs no replacement here, because
// Vulkan lists it apart from DXT1, as 133 beside 131.
std::uint32_t ToVulkanFormat(PixelFormatDescriptor format) {
  return FormatTable(kVulkanRows).CodeOf(Etc1AsEtc2(format)).value_or(0);
}

}  // namespace halvo::image
