/*
 * Builds the table of one-step conversions, which maps a pair of source and target formats to a
 * converter. `BuiltInConverters` passes an empty map through `AddUncompressed` and `AddDecoders`,
 * and entries go in through `Add`. `ConverterManager` takes the result as its registry and also as
 * the edges of its path search, so a pair listed here can be a hop in a longer conversion. Format
 * names run from the last byte in memory to the first: A8R8G8B8 is the bytes B, G, R, A.
 */
#include "convert/built_in.h"

#include "convert/decoders.h"
#include "convert/uncompressed.h"
#include "hvimage/format_literal.h"

namespace halvo::image {
namespace {

using Registry = std::map<ConverterManager::Key, std::shared_ptr<Converter>>;

/// One object serves all the pairs.
template <class Kind>
void Add(Registry& registry, Kind converter, const std::vector<ConverterManager::Key>& pairs) {
  // Since the pairs share this object, a converter cannot hold anything that belongs to a single
  // pair. It has to take the formats from each `Convert` call.
  const std::shared_ptr<Converter> shared = std::make_shared<Kind>(std::move(converter));
  // `emplace` leaves an existing entry alone, so if a pair is listed twice, the first converter
  // stays and the second is dropped without notice.
  for (const ConverterManager::Key& pair : pairs) registry.emplace(pair, shared);
}

/// The same channels in another order, with alpha put in or taken out.
void AddReorders(Registry& registry) {
  using namespace rules;
  // The flag tells whether red and blue trade places while alpha is put on top: R8G8B8 becomes
  // A8R8G8B8 with `false` and A8B8G8R8 with `true`.
  Add(registry, ConverterMSBAlpha<false>(),
      {{"R8G8B8"_format, "A8R8G8B8"_format}, {"B8G8R8"_format, "A8B8G8R8"_format}});
  Add(registry, ConverterMSBAlpha<true>(),
      {{"R8G8B8"_format, "A8B8G8R8"_format}, {"B8G8R8"_format, "A8R8G8B8"_format}});
  Add(registry, ConverterStripMSBAlpha(), {{"A8R8G8B8"_format, "R8G8B8"_format}, {"A8B8G8R8"_format, "B8G8R8"_format}});
  // The arguments are the number of channels and the two positions to exchange, counted from 0
  // along the format's name. A swap undoes itself, so one object serves both directions.
  Add(registry, ConverterSwapChannel<3, 0, 2>(),
      {{"R8G8B8"_format, "B8G8R8"_format}, {"B8G8R8"_format, "R8G8B8"_format}});
  // Alpha at position 0 and green at position 2 stay where they are.
  Add(registry, ConverterSwapChannel<4, 1, 3>(),
      {{"A8R8G8B8"_format, "A8B8G8R8"_format}, {"A8B8G8R8"_format, "A8R8G8B8"_format}});
  // Whole 16-bit units move and their values do not change, so integers and halves can share the
  // converter.
  Add(registry, ConverterSwapChannelOf16BitsChannel<3, 0, 2>(),
      {{"B16G16R16"_format, "R16G16B16"_format},
       {"R16G16B16"_format, "B16G16R16"_format},
       {"B16fG16fR16f"_format, "R16fG16fB16f"_format},
       {"R16fG16fB16f"_format, "B16fG16fR16f"_format}});
  Add(registry, ConverterSwapChannelOf16BitsChannel<4, 1, 3>(),
      {{"A16B16G16R16"_format, "A16R16G16B16"_format},
       {"A16R16G16B16"_format, "A16B16G16R16"_format},
       {"A16fB16fG16fR16f"_format, "A16fR16fG16fB16f"_format},
       {"A16fR16fG16fB16f"_format, "A16fB16fG16fR16f"_format}});
  // All four channels are reversed, which turns RGBA into ABGR and back, but ARGB into BGRA. A
  // pair fits here only if one name is the other read backwards.
  Add(registry, ConverterRevert16161616(),
      {{"R16fG16fB16fA16f"_format, "A16fB16fG16fR16f"_format},
       {"A16fB16fG16fR16f"_format, "R16fG16fB16fA16f"_format},
       {"A16fR16fG16fB16f"_format, "B16fG16fR16fA16f"_format}});
  Add(registry, ConverterRevert32323232(),
      {{"R32fG32fB32fA32f"_format, "A32fB32fG32fR32f"_format},
       {"A32fB32fG32fR32f"_format, "R32fG32fB32fA32f"_format},
       {"A32fR32fG32fB32f"_format, "B32fG32fR32fA32f"_format}});
  Add(registry, ConverterRevert8888(),
      {{"R8G8B8A8"_format, "A8B8G8R8"_format},
       {"A8B8G8R8"_format, "R8G8B8A8"_format},
       {"A8R8G8B8"_format, "B8G8R8A8"_format}});
  Add(registry, ConverterRevert4444(),
      {{"R4G4B4A4"_format, "A4B4G4R4"_format}, {"A4B4G4R4"_format, "R4G4B4A4"_format}});
}

/// The same channels in other widths and number kinds.
void AddDepthChanges(Registry& registry) {
  using namespace rules;
  // Each target keeps the channel order of its source. A new order takes another hop: A4B4G4R4
  // gets to A8R8G8B8 by way of A8B8G8R8.
  Add(registry, Converter4444To8888(),
      {{"A4B4G4R4"_format, "A8B8G8R8"_format},
       {"A4R4G4B4"_format, "A8R8G8B8"_format},
       {"R4G4B4A4"_format, "R8G8B8A8"_format},
       {"B4G4R4A4"_format, "B8G8R8A8"_format}});
  Add(registry, Converter565To888(), {{"R5G6B5"_format, "R8G8B8"_format}, {"B5G6R5"_format, "B8G8R8"_format}});
  // The flag marks the signed formats, here and in the other converters from or to shorts that
  // take one. Red and alpha both end up in A8, so the result no longer tells which of them it was.
  Add(registry, ConverterShortToUbyte<false>(), {{"R16"_format, "A8"_format}, {"A16"_format, "A8"_format}});
  Add(registry, ConverterShortToUbyte<true>(), {{"R16s"_format, "A8"_format}, {"A16s"_format, "A8"_format}});
  Add(registry, ConverterShortToHalf<false>(), {{"R16"_format, "R16f"_format}, {"A16"_format, "R16f"_format}});
  Add(registry, ConverterShortToHalf<true>(), {{"R16s"_format, "R16f"_format}, {"A16s"_format, "R16f"_format}});
  Add(registry, ConverterHalfToShort(), {{"R16f"_format, "R16"_format}});
  Add(registry, ConverterHalfToFloat(), {{"R16f"_format, "R32f"_format}});
  Add(registry, ConverterFloatToHalf(), {{"R32f"_format, "R16f"_format}});
  Add(registry, Converter3HalfTo3Short(),
      {{"B16fG16fR16f"_format, "B16G16R16"_format}, {"R16fG16fB16f"_format, "R16G16B16"_format}});
  Add(registry, Converter3ShortTo3Half(),
      {{"B16G16R16"_format, "B16fG16fR16f"_format}, {"R16G16B16"_format, "R16fG16fB16f"_format}});
  Add(registry, Converter4HalfTo4Short(),
      {{"A16fB16fG16fR16f"_format, "A16B16G16R16"_format}, {"A16fR16fG16fB16f"_format, "A16R16G16B16"_format}});
  Add(registry, Converter4ShortTo4Half(),
      {{"A16B16G16R16"_format, "A16fB16fG16fR16f"_format}, {"A16R16G16B16"_format, "A16fR16fG16fB16f"_format}});
  Add(registry, Converter4UintTo4Float(), {{"A32B32G32R32"_format, "A32fB32fG32fR32f"_format}});
  Add(registry, Converter4ShortTo4Byte(),
      {{"A16B16G16R16"_format, "A8B8G8R8"_format},
       {"A16R16G16B16"_format, "A8R8G8B8"_format},
       {"R16G16B16A16"_format, "R8G8B8A8"_format},
       {"B16G16R16A16"_format, "B8G8R8A8"_format}});
  Add(registry, Converter4HalfTo4Byte(),
      {{"A16fB16fG16fR16f"_format, "A8B8G8R8"_format},
       {"A16fR16fG16fB16f"_format, "A8R8G8B8"_format},
       {"R16fG16fB16fA16f"_format, "R8G8B8A8"_format},
       {"B16fG16fR16fA16f"_format, "B8G8R8A8"_format}});
  Add(registry, Converter3FloatTo4Float(),
      {{"R32fG32fB32f"_format, "A32fR32fG32fB32f"_format}, {"B32fG32fR32f"_format, "A32fB32fG32fR32f"_format}});
  // Alpha is lost here, and `Converter3FloatTo4Float` cannot bring it back.
  Add(registry, Converter4FloatTo3Float(),
      {{"A32fB32fG32fR32f"_format, "B32fG32fR32f"_format}, {"A32fR32fG32fB32f"_format, "R32fG32fB32f"_format}});
  Add(registry, Converter4FloatTo4Byte(),
      {{"A32fB32fG32fR32f"_format, "A8B8G8R8"_format}, {"A32fR32fG32fB32f"_format, "A8R8G8B8"_format}});
  Add(registry, Converter4FloatTo4Half(),
      {{"A32fB32fG32fR32f"_format, "A16fB16fG16fR16f"_format}, {"A32fR32fG32fB32f"_format, "A16fR16fG16fB16f"_format}});
  Add(registry, Converter4ByteTo4Float(),
      {{"A8B8G8R8"_format, "A32fB32fG32fR32f"_format}, {"A8R8G8B8"_format, "A32fR32fG32fB32f"_format}});
  Add(registry, Converter4HalfTo4Float(),
      {{"A16fB16fG16fR16f"_format, "A32fB32fG32fR32f"_format}, {"A16fR16fG16fB16f"_format, "A32fR32fG32fB32f"_format}});
  Add(registry, Converter2HalfTo4Half(), {{"G16fR16f"_format, "A16fB16fG16fR16f"_format}});
  // Blue and alpha are dropped, so `FindPath` does not take this hop when the source and the
  // target both have all three colours.
  Add(registry, Converter4HalfTo2Half(), {{"A16fB16fG16fR16f"_format, "G16fR16f"_format}});
  Add(registry, Converter3ShortTo3Byte(),
      {{"B16G16R16"_format, "B8G8R8"_format}, {"R16G16B16"_format, "R8G8B8"_format}});
  Add(registry, Converter3ByteTo3Short(),
      {{"B8G8R8"_format, "B16G16R16"_format}, {"R8G8B8"_format, "R16G16B16"_format}});
  Add(registry, Converter2ShortTo3Ubyte<false>(), {{"G16R16"_format, "B8G8R8"_format}});
  Add(registry, Converter2ShortTo3Ubyte<true>(), {{"G16sR16s"_format, "B8G8R8"_format}});
  // In this direction the flag describes the target. G16R16 has no place for blue, so the way back
  // through `Converter2ShortTo3Ubyte` cannot restore it.
  Add(registry, Converter3UbyteTo2Short<false>(), {{"B8G8R8"_format, "G16R16"_format}});
  Add(registry, Converter3UbyteTo2Short<true>(), {{"B8G8R8"_format, "G16sR16s"_format}});
  Add(registry, Converter2ShortTo2Half<false>(), {{"G16R16"_format, "G16fR16f"_format}});
  Add(registry, Converter2ShortTo2Half<true>(), {{"G16sR16s"_format, "G16fR16f"_format}});
  // The nibbles rotate, and none is lost: 0x1234 as R4G4B4A4 is 0x4123 as A4R4G4B4. The opposite
  // sign below turns it back.
  Add(registry, ConverterShift<unsigned short, -4>(), {{"R4G4B4A4"_format, "A4R4G4B4"_format}});
  Add(registry, ConverterShift<unsigned short, 4>(), {{"A4R4G4B4"_format, "R4G4B4A4"_format}});
}

/// Fewer or more channels, colour spaces, and what only names a format anew.
void AddChannelChanges(Registry& registry) {
  using namespace rules;
  // The way from sRGB to plain formats leads through these pairs. For example, s_DXT1 reaches
  // A8R8G8B8 in two hops, first to s_A8R8G8B8 by the decoder and then through here.
  Add(registry, ConverterSRGBToRGB(),
      {{"s_A8B8G8R8"_format, "A8B8G8R8"_format},
       {"s_A8R8G8B8"_format, "A8R8G8B8"_format},
       {"s_X8R8G8B8"_format, "X8R8G8B8"_format},
       {"s_R8G8B8A8"_format, "R8G8B8A8"_format}});
  Add(registry, ConverterRGBToSRGB(),
      {{"A8B8G8R8"_format, "s_A8B8G8R8"_format},
       {"A8R8G8B8"_format, "s_A8R8G8B8"_format},
       {"X8R8G8B8"_format, "s_X8R8G8B8"_format},
       {"R8G8B8A8"_format, "s_R8G8B8A8"_format}});
  Add(registry, Converter8To8888(),
      {{"A8"_format, "A8B8G8R8"_format},
       {"A8"_format, "A8R8G8B8"_format},
       {"L8"_format, "A8B8G8R8"_format},
       {"L8"_format, "A8R8G8B8"_format}});
  // The argument is the position of the wanted channel in the source's name, counted from 0: alpha
  // in A8B8G8R8, red in R8G8B8A8. The object holds no channel width, although its pairs cover
  // bytes, halves and floats.
  Add(registry, Converter4ChannelTo1Channel(0),
      {{"A8B8G8R8"_format, "A8"_format},
       {"A8R8G8B8"_format, "A8"_format},
       {"R8G8B8A8"_format, "R8"_format},
       {"R16fG16fB16fA16f"_format, "R16f"_format},
       {"R32fG32fB32fA32f"_format, "R32f"_format}});
  Add(registry, Converter4ChannelTo1Channel(1),
      {{"A8R8G8B8"_format, "R8"_format},
       {"A16fR16fG16fB16f"_format, "R16f"_format},
       {"A32fR32fG32fB32f"_format, "R32f"_format}});
  // The last channel of the name, so red in A8B8G8R8 but alpha in R8G8B8A8.
  Add(registry, Converter4ChannelTo1Channel(3),
      {{"A8B8G8R8"_format, "R8"_format},
       {"R8G8B8A8"_format, "A8"_format},
       {"A16fB16fG16fR16f"_format, "R16f"_format},
       {"A32fB32fG32fR32f"_format, "R32f"_format}});
  Add(registry, Converter16To16161616(),
      {{"R16"_format, "A16B16G16R16"_format}, {"R16"_format, "R16G16B16A16"_format}});
  Add(registry, Converter1To8(), {{"A1"_format, "A8"_format}});
  Add(registry, Converter2To8(), {{"A2"_format, "A8"_format}});
  Add(registry, Converter4To8(), {{"A4"_format, "A8"_format}});
  Add(registry, ConverterA8X8ToA8X8X8X8(), {{"A8L8"_format, "A8R8G8B8"_format}, {"A8L8"_format, "A8B8G8R8"_format}});
  Add(registry, Converter1To8888(), {{"A1"_format, "A8B8G8R8"_format}, {"A1"_format, "A8R8G8B8"_format}});
  // `ConverterDXTC` decodes both formats in the same way, so the blocks can change their name
  // without being decoded.
  Add(registry, ConverterReinterpret(), {{"DXT1"_format, "DXT1_A1"_format}, {"DXT1_A1"_format, "DXT1"_format}});
  // The mask covers the top byte of the pixel, which is X in the source and alpha in the target.
  Add(registry, ConverterX32ToA32<0xFF000000>(),
      {{"X8R8G8B8"_format, "A8R8G8B8"_format}, {"X8B8G8R8"_format, "A8B8G8R8"_format}});
}

void AddUncompressed(Registry& registry) {
  AddReorders(registry);
  AddDepthChanges(registry);
  AddChannelChanges(registry);
}

/// The pairs from each format of a range to one target.
std::vector<ConverterManager::Key> AllOf(CompressFormat first, CompressFormat last, PixelFormatDescriptor target) {
  std::vector<ConverterManager::Key> pairs;
  // Both ends are included. What lies between them depends on the order of the enumerators, so one
  // that is added inside a range gets a pair as well, and its converter must be able to decode it.
  for (int number = static_cast<int>(first); number <= static_cast<int>(last); ++number) {
    // A fresh description each time, with nothing but the compression set, so the pairs do not
    // cover the sRGB variants.
    PixelFormatMeta meta;
    meta.SetCompression(static_cast<CompressFormat>(number));
    pairs.emplace_back(MakeDescriptor(meta), target);
  }
  return pairs;
}

void AddDecoders(Registry& registry) {
  using enum CompressFormat;
  // Each pass makes its own converters, because the byte order is fixed when they are constructed.
  // It has to agree with the target: `false` writes B, G, R, A, which is A8R8G8B8, and `true`
  // writes R, G, B, A, which is A8B8G8R8.
  for (const bool red_first : {false, true}) {
    const PixelFormatDescriptor bytes = red_first ? "A8B8G8R8"_format : "A8R8G8B8"_format;
    // The DXT decoder does not apply or remove the sRGB curve, so sRGB blocks must go to a target
    // that is marked as sRGB too.
    const PixelFormatDescriptor srgb = SetSRGB(bytes, true);
    const PixelFormatDescriptor halves = red_first ? "A16fB16fG16fR16f"_format : "A16fR16fG16fB16f"_format;
    Add(registry, ConverterDXTC(red_first),
        {{"DXT1"_format, bytes},
         {"DXT1_A1"_format, bytes},
         {"DXT3"_format, bytes},
         {"DXT5"_format, bytes},
         {"s_DXT1"_format, srgb},
         {"s_DXT3"_format, srgb},
         {"s_DXT5"_format, srgb}});
    Add(registry, ConverterPVRTC(red_first), AllOf(PVRTC_2bpp_RGB, PVRTC_4bpp_RGBA, bytes));
    Add(registry, ConverterASTC(/*halfOutput=*/false, red_first), AllOf(ASTC_RGBA_4x4, ASTC_RGBA_12x12, bytes));
    // The same sources as in the line above but other targets, so the keys do not collide, and the
    // caller's target decides between bytes and halves.
    Add(registry, ConverterASTC(/*halfOutput=*/true, red_first), AllOf(ASTC_RGBA_4x4, ASTC_RGBA_12x12, halves));
  }
  // Outside the loop, since this decoder and the next write one byte order only. ATC_RGB gets to
  // A8B8G8R8 with a second hop, the swap of red and blue.
  Add(registry, ConverterATC(), AllOf(ATC_RGB, ATC_RGBA_INTERPOLATED_ALPHA, "A8R8G8B8"_format));
  // X comes out in the red byte and Y in the green one. For 3DC_XY, blue is computed from the two.
  Add(registry, Converter3DC(), AllOf(ThreeDC_X, ThreeDC_XY, "A8R8G8B8"_format));
  // One converter for three, four, one or two channels, so it goes by the formats it is given.
  // Signed EAC is paired with signed targets, and the formats with alpha are paired with four
  // channels only.
  Add(registry, ConverterETC(),
      {{"ETC1"_format, "B8G8R8"_format},
       {"ETC1"_format, "A8B8G8R8"_format},
       {"ETC2_RGB8"_format, "B8G8R8"_format},
       {"ETC2_RGB8"_format, "A8B8G8R8"_format},
       {"ETC2_RGB8A1"_format, "A8B8G8R8"_format},
       {"ETC2_RGBA8"_format, "A8B8G8R8"_format},
       {"EAC_R11"_format, "R16"_format},
       {"EAC_SIGNED_R11"_format, "R16s"_format},
       {"EAC_RG11"_format, "G16R16"_format},
       {"EAC_SIGNED_RG11"_format, "G16sR16s"_format}});
}

}  // namespace

// `Registry` is an alias of the map type in the header, so this defines the function declared
// there. Each call builds a new map with new converters.
Registry BuiltInConverters() {
  Registry registry;
  AddUncompressed(registry);
  AddDecoders(registry);
  return registry;
}

}  // namespace halvo::image
