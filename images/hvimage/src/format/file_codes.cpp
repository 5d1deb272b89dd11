/*
 * Defines the lookups between format descriptors and the codes found in image files, one for DXGI
 * numbers and two for PVR. The rows sit in constant arrays private to this source, and the
 * exported tables are views that search them from the front in either direction. A lookup that
 * finds no row returns an empty optional, so the caller decides what an unknown code means.
 */
#include "format/file_codes.h"

#include <array>

namespace halvo::image {
namespace {

using enum CompressFormat;

/// In ascending order.
constexpr FormatTable::Row kDxgiRows[] = {
    // clang-format off
    {1, "A32B32G32R32"_format},      {2, "A32fB32fG32fR32f"_format},  {3, "A32B32G32R32"_format},
    {4, "A32sB32sG32sR32s"_format},  {5, "B32G32R32"_format},         {6, "B32fG32fR32f"_format},
    {7, "B32G32R32"_format},         {8, "B32sG32sR32s"_format},      {9, "A16B16G16R16"_format},
    {10, "A16fB16fG16fR16f"_format}, {11, "A16B16G16R16"_format},     {12, "A16B16G16R16"_format},
    {13, "A16sB16sG16sR16s"_format}, {14, "A16sB16sG16sR16s"_format}, {16, "G32fR32f"_format},
    {17, "G32R32"_format},           {18, "G32sR32s"_format},         {20, "X24S8D32f"_format},
    {22, "X24G8X32"_format},         {24, "A2B10G10R10"_format},      {25, "A2B10G10R10"_format},
    {26, "B10fG11fR11f"_format},     {27, "A8B8G8R8"_format},         {28, "A8B8G8R8"_format},
    {29, "s_A8B8G8R8"_format},       {30, "A8B8G8R8"_format},         {31, "A8sB8sG8sR8s"_format},
    {32, "A8sB8sG8sR8s"_format},     {33, "G16R16"_format},           {34, "G16fR16f"_format},
    {35, "G16R16"_format},           {36, "G16R16"_format},           {37, "G16sR16s"_format},
    {38, "G16sR16s"_format},         {40, "D32f"_format},             {41, "R32f"_format},
    {42, "R32"_format},              {43, "R32s"_format},             {45, "S8D24"_format},
    {46, "X8R24"_format},            {49, "G8R8"_format},             {50, "G8R8"_format},
    {51, "G8sR8s"_format},           {52, "G8sR8s"_format},           {54, "R16f"_format},
    {55, "D16"_format},              {56, "R16"_format},              {57, "R16"_format},
    {58, "R16s"_format},             {59, "R16s"_format},             {61, "R8"_format},
    {62, "R8"_format},               {63, "R8s"_format},              {64, "R8s"_format},
    {65, "A8"_format},               {66, "R1"_format},               {67, "E5B9G9R9"_format},
    {68, "G8B8G8R8"_format},         {69, "B8G8R8G8"_format},         {71, "DXT1"_format},
    {72, "s_DXT1"_format},           {74, "DXT3"_format},             {75, "s_DXT3"_format},
    {77, "DXT5"_format},             {78, "s_DXT5"_format},           {80, "3DC_X"_format},
    {81, "3DC_X"_format},            {83, "3DC_XY"_format},           {84, "3DC_XY"_format},
    {85, "R5G6B5"_format},           {86, "A1R5G5B5"_format},         {87, "A8R8G8B8"_format},
    {88, "X8R8G8B8"_format},         {89, "A2B10G10R10"_format},      {91, "s_A8R8G8B8"_format},
    {93, "s_X8R8G8B8"_format},
    // clang-format on
};

// Letters match by exact value, so an upper-case 'R' finds nothing.
constexpr CodeTable<char, ComponentType>::Row kPvrChannelRows[] = {
    {'r', ComponentType::R}, {'g', ComponentType::G}, {'b', ComponentType::B},
    {'a', ComponentType::A}, {'l', ComponentType::L},
};

// Code 0 is a real format here, so a caller must test the optional and not the number. Codes 12 to
// 21 have no row. The numbers do not follow the order of CompressFormat, where 8x8 comes after
// 10x6, so they cannot be computed from the enum by an offset.
constexpr CodeTable<std::uint32_t, CompressFormat>::Row kPvrCompressedRows[] = {
    // clang-format off
    {0, PVRTC_2bpp_RGB},   {1, PVRTC_2bpp_RGBA},  {2, PVRTC_4bpp_RGB},   {3, PVRTC_4bpp_RGBA},
    {4, PVRTC2_2bpp},      {5, PVRTC2_4bpp},      {6, ETC1},             {7, DXT1},
    {8, DXT2},             {9, DXT3},             {10, DXT4},            {11, DXT5},
    {22, ETC2_RGB8},       {23, ETC2_RGBA8},      {24, ETC2_RGB8A1},     {25, EAC_R11},
    {26, EAC_RG11},        {27, ASTC_RGBA_4x4},   {28, ASTC_RGBA_5x4},   {29, ASTC_RGBA_5x5},
    {30, ASTC_RGBA_6x5},   {31, ASTC_RGBA_6x6},   {32, ASTC_RGBA_8x5},   {33, ASTC_RGBA_8x6},
    {34, ASTC_RGBA_8x8},   {35, ASTC_RGBA_10x5},  {36, ASTC_RGBA_10x6},  {37, ASTC_RGBA_10x8},
    {38, ASTC_RGBA_10x10}, {39, ASTC_RGBA_12x10}, {40, ASTC_RGBA_12x12},
    // clang-format on
};

}  // namespace

// The order of the rows decides what is written: 27, 28 and 30 all read as A8B8G8R8, and `CodeOf`
// gives back 27 because that row comes first. A file read and written again can therefore carry
// another number.
constinit const FormatTable DxgiFormatTable(kDxgiRows);
// Constant initialization makes the tables usable from the static initializers of other sources,
// whatever order those run in. The views own nothing, so the row arrays must keep static storage.
constinit const CodeTable<char, ComponentType> PvrChannelTable(kPvrChannelRows);
constinit const CodeTable<std::uint32_t, CompressFormat> PvrCompressedFormatTable(kPvrCompressedRows);

}  // namespace halvo::image
