/*
 * Exercises the converter registry and the converters it hands out, for pairs with a converter of
 * their own and for chains through other formats. The registry tests read each chain back from the
 * log, extend a copy of the shared manager, and run each pair found among many formats. The
 * converter tests then compare pixels: first where each colour lands, then exact values for
 * rounding, clamping and special floats. The last ones cover padded rows, refused formats and
 * buffers shared between stores. Helpers such as RowOf, Noise and PixelsOf build the stores and
 * read them back.
 */
#include "hvimage/converter.h"

#include <gmock/gmock.h>

#include <cmath>
#include <set>
#include <sstream>

#include "pixels.h"
#include "testkit/log_capture.h"

namespace halvo::image {
namespace {

using namespace fixtures;

// Half floats have five exponent bits with a bias of 15. 0x3C00 holds exponent 15 and no fraction,
// so it is 1, and one exponent less gives 0.5. An exponent of all ones means infinity with a zero
// fraction and NaN with any other.
constexpr std::uint16_t kHalfOne = 0x3C00, kHalfHalf = 0x3800, kHalfInfinity = 0x7C00, kHalfNan = 0x7E00;

/// The formats that the conversion passes through, as the log tells them; "direct" or "none" without a chain.
std::string RouteOf(const ConverterManager& manager, PixelFormatDescriptor source, PixelFormatDescriptor target) {
  // The capture has to exist before the lookup, because the route is read from what GetConverter
  // logs while it builds a chain.
  const testkit::LogCapture log;
  if (!manager.GetConverter(source, target)) return "none";
  std::string route;
  std::string from = ToString(source);
  for (const std::string& line : log.Lines()) {
    // The target is the last word of the line. Comparing the whole line with the previous target
    // as its source proves that the steps join up without a gap.
    const std::string to = line.substr(line.rfind(' ') + 1);
    EXPECT_EQ(line, "Convert From " + from + " To " + to);
    route += (route.empty() ? "" : " ") + to;
    from = to;
  }
  // A converter that was found without a logged step serves the pair by itself.
  return route.empty() ? "direct" : route;
}

/// Every format that a built-in converter reads or writes, and some that none does.
std::vector<PixelFormatDescriptor> ManyFormats() {
  std::istringstream names(
      "A1 A2 A4 A8 L8 R8 A8L8 A16 A16s R16 R16s R16f R32f G16R16 G16sR16s G16fR16f R5G6B5 B5G6R5 A4B4G4R4 A4R4G4B4 "
      "R4G4B4A4 B4G4R4A4 R8G8B8 B8G8R8 A8R8G8B8 A8B8G8R8 R8G8B8A8 B8G8R8A8 X8R8G8B8 X8B8G8R8 s_A8B8G8R8 s_A8R8G8B8 "
      "s_X8R8G8B8 s_R8G8B8A8 B16G16R16 R16G16B16 A16B16G16R16 A16R16G16B16 R16G16B16A16 B16G16R16A16 B16fG16fR16f "
      "R16fG16fB16f A16fB16fG16fR16f A16fR16fG16fB16f R16fG16fB16fA16f B16fG16fR16fA16f A32B32G32R32 R32fG32fB32f "
      "B32fG32fR32f A32fB32fG32fR32f A32fR32fG32fB32f R32fG32fB32fA32f B32fG32fR32fA32f s_DXT1 s_DXT3 s_DXT5");
  std::vector<PixelFormatDescriptor> formats;
  // The entry is appended first and then filled in place, so a name that fails to parse fails the
  // test but still leaves an entry in the list.
  for (std::string name; names >> name;) EXPECT_TRUE(FromString(name, &formats.emplace_back()));
  // These descriptors are made from numbers instead of names, with 1 in the low byte and the
  // number above it: number 3 gives 0x301.
  for (std::uint64_t number = 1; number <= 49; ++number) formats.push_back(PixelFormatDescriptor{number << 8 | 1});
  return formats;
}

TEST(Registry, FindsTheShortestChainThatKeepsTheColours) {
  const struct {
    PixelFormatDescriptor source, target;
    const char* route;
  } kCases[] = {
      {"R8G8B8"_format, "A8R8G8B8"_format, "direct"},
      {"R5G6B5"_format, "A8R8G8B8"_format, "R8G8B8 A8R8G8B8"},
      {"A16fB16fG16fR16f"_format, "A8R8G8B8"_format, "A8B8G8R8 A8R8G8B8"},
      {"R32f"_format, "A8"_format, "R16f R16 A8"},
      // No converter takes floats straight to 16-bit integers: they pass through halves, or three through bytes.
      {"A32fR32fG32fB32f"_format, "A16R16G16B16"_format, "A16fR16fG16fB16f A16R16G16B16"},
      {"R32fG32fB32f"_format, "R16G16B16"_format, "A32fR32fG32fB32f A8R8G8B8 R8G8B8 R16G16B16"},
      {"DXT1"_format, "R8G8B8"_format, "A8R8G8B8 R8G8B8"},
      {"ETC1"_format, "A8R8G8B8"_format, "B8G8R8 A8R8G8B8"},
      {"R8G8B8A8"_format, "A8R8G8B8"_format, "A8B8G8R8 A8R8G8B8"},  // Not through A8.
      {"A8B8G8R8"_format, "R16G16B16A16"_format, "none"},           // Only R16 leads there.
      {"DXT5"_format, "R16G16B16A16"_format, "none"},
      {"EAC_R11"_format, "R16G16B16A16"_format, "R16 R16G16B16A16"},
      {"A8R8G8B8"_format, "A8R8G8B8"_format, "none"},
      {"DXT2"_format, "A8R8G8B8"_format, "none"},
      {kNoFormat, "A8R8G8B8"_format, "none"},
  };
  for (const auto& c : kCases) {
    // A wrong route prints the source format, as several cases share a target and the route alone
    // would not tell them apart.
    EXPECT_EQ(RouteOf(*ConverterManager::Instance(), c.source, c.target), c.route) << ToString(c.source);
  }
}

TEST(Registry, ACopyGrowsOnItsOwnAndKeepsTheFirstConverterOfAPair) {
  // The manager is copied by value, so that the registrations below do not leak into the shared
  // instance that the other tests use.
  ConverterManager manager = *ConverterManager::Instance();
  const auto spread = manager.GetConverter("A8"_format, "A8R8G8B8"_format);
  // A pair that already has a converter refuses another one and returns false. The next line
  // proves that the first one is still in place.
  EXPECT_FALSE(manager.RegisterConverter({"A8"_format, "A8R8G8B8"_format}, Converter::Null));
  EXPECT_EQ(manager.GetConverter("A8"_format, "A8R8G8B8"_format), spread);

  // The A8 converter is reused for another one-byte format. The new pair also opens a chain from
  // I8 through A8R8G8B8 to R8G8B8: the byte 7 is spread over the channels and the last step drops
  // alpha, which leaves three sevens.
  EXPECT_TRUE(manager.RegisterConverter({"I8"_format, "A8R8G8B8"_format}, spread));
  EXPECT_EQ(PixelsOf(RowOf("I8"_format, {7})->ConvertCopy(manager.GetConverter("I8"_format, "R8G8B8"_format).get())),
            (Bytes{7, 7, 7}));
  EXPECT_EQ(RouteOf(*ConverterManager::Instance(), "I8"_format, "R8G8B8"_format), "none");

  // A chain fails at a step without a converter.
  EXPECT_TRUE(manager.RegisterConverter({"R8G8B8"_format, "Y8"_format}, Converter::Null));
  EXPECT_FALSE(RowOf("I8"_format, {7})->ConvertCopy(manager.GetConverter("I8"_format, "Y8"_format).get()));
}

TEST(Registry, EveryPairWithAConverterConvertsAnOddSize) {
  const ConverterManager& manager = *ConverterManager::Instance();
  const std::vector<PixelFormatDescriptor> formats = ManyFormats();
  int direct_pairs = 0;
  std::set<const Converter*> direct_converters;
  for (const PixelFormatDescriptor source : formats) {
    for (const PixelFormatDescriptor target : formats) {
      const auto converter = manager.GetConverter(source, target);
      if (!converter) continue;
      // A pair with its own converter yields the same object at each lookup, while a chain is
      // built anew. Comparing two lookups therefore tells them apart, and the first result is
      // still held, so its address cannot be reused.
      if (converter == manager.GetConverter(source, target)) {
        ++direct_pairs;
        direct_converters.insert(converter.get());
      }
      // PVRTC needs a power of two blocks along each side. A width of 21 would span six blocks of
      // four pixels, whereas 7 spans two of them, or one block of eight.
      const int width = IsPVRTC(source) ? 7 : 21;
      const Store result = converter->Convert(Noise(source, width, 5).get(), target);
      ASSERT_EQ(Describe(result), std::to_string(width) + "x5 " + ToString(target)) << "from " << ToString(source);
    }
  }
  // Many pairs share a converter object, hence 219 pairs but 70 objects. Both totals have to
  // follow when a built-in converter is added or removed, and a format listed twice in ManyFormats
  // would have its pairs counted twice.
  EXPECT_EQ(direct_pairs, 219);
  EXPECT_EQ(direct_converters.size(), 70u);
}

// The names of the components say where each colour must end up, whatever the route.
TEST(Converters, CarryEachColourToItsPlace) {
  // Builds one pixel with the given colour and alpha at full scale and each other component at
  // zero.
  const auto pixel_with_only = [](PixelFormatDescriptor format, ComponentType colour) {
    PixelFormatMeta meta;
    ParseFormat(format, &meta);
    // The widest formats here have four components of 32 bits, which fill all 128 bits.
    __uint128_t pixel = 0;
    for (const ComponentMeta& part : meta.components) {
      // Full scale is all ones for an integer and 1.0 for a float, as a half or a single. The
      // shift is done in 64 bits because a component may have 32.
      const std::uint64_t full = !part.isFloat ? (1ull << part.bits) - 1 : part.bits == 16 ? kHalfOne : 0x3F800000;
      // The component named first ends up in the highest bits. Red alone in A8R8G8B8 gives
      // 0xFFFF0000, which a little-endian machine stores as 00 00 FF FF: blue, green, red, alpha.
      pixel = pixel << part.bits | (part.type == colour || part.type == ComponentType::A ? full : 0);
    }
    return RowOf(format,
                 Bytes(reinterpret_cast<char*>(&pixel), reinterpret_cast<char*>(&pixel) + BytesPerPixel(format)));
  };
  const auto plain = "A8B8G8R8"_format;
  const auto as_plain = [&](const Store& store) {
    // The route test shows that a format has no converter to itself, so a store that is already
    // plain is passed through.
    return store->Format() == plain ? store : store->ConvertCopy(plain);
  };

  int checked = 0;
  for (const PixelFormatDescriptor source : ManyFormats()) {
    for (const PixelFormatDescriptor target : ManyFormats()) {
      if (ChannelCount(source) < 3 || ChannelCount(target) < 3) continue;
      for (const int channel : {0, 1, 2}) {
        // The cast relies on ComponentType numbering red, green and blue as 2, 3 and 4, the order
        // in which the plain bytes are checked below.
        const Store converted = pixel_with_only(source, static_cast<ComponentType>(2 + channel))->ConvertCopy(target);
        // A pair without a converter yields no bytes and so adds no checks.
        const Bytes rgba = converted ? PixelsOf(as_plain(converted)) : Bytes{};
        for (int i = 0; i < static_cast<int>(rgba.size()); ++i, ++checked) {
          // The tolerance is wide because narrow fields widen without filling their low bits: a
          // full four-bit field becomes 240, not 255.
          ASSERT_NEAR(rgba[i], i == channel || i == 3 ? 255 : 0, 40) << ToString(source) << " to " << ToString(target);
        }
      }
    }
  }
  // Guards against passing with hardly anything converted. A pair adds 12 checks, three colours by
  // four bytes, so the limit takes 417 pairs.
  EXPECT_GT(checked, 5000);
}

TEST(Converters, FollowTheirRules) {
  // Bytes stand in memory order, with the component named last coming first: A8R8G8B8 {1, 2, 3, 4}
  // is blue 1, green 2, red 3, alpha 4. Packed pixels are read from the top of a byte, so the A2
  // byte 00'01'10'11 gives 0, 85, 170 and 255.
  const struct {
    PixelFormatDescriptor source, target;
    // Special floats depend on the converter. Between R16f and R32f, NaN and infinity survive.
    // Between the four-channel float formats NaN becomes 0 and infinity becomes 1, yet a finite
    // 1e9 still overflows to a half infinity, and -2 is kept. Towards integers values are clamped
    // and truncated: 0.5 gives 127 of 255. The sRGB cases leave alpha alone: 77 stays 77 as alpha
    // but becomes 148 as red.
    Bytes in, out;
  } kCases[] = {
      {"A8R8G8B8"_format, "A8B8G8R8"_format, {1, 2, 3, 4}, {3, 2, 1, 4}},
      {"R8G8B8"_format, "A8B8G8R8"_format, {1, 2, 3}, {3, 2, 1, 255}},
      {"X8R8G8B8"_format, "A8R8G8B8"_format, {1, 2, 3, 4}, {1, 2, 3, 255}},
      // Widening shifts each field up and fills no low bits.
      {"R5G6B5"_format, "R8G8B8"_format, U16({0xFFFF, 0xF800, 0x8410}), {248, 252, 248, 0, 0, 248, 128, 128, 128}},
      {"A4R4G4B4"_format, "A8R8G8B8"_format, U16({0xFFFF, 0xF123}), U32({0xF0F0F0F0, 0xF0102030})},
      {"R4G4B4A4"_format, "A4B4G4R4"_format, U16({0x1234}), U16({0x4321})},
      {"R4G4B4A4"_format, "A4R4G4B4"_format, U16({0x1234}), U16({0x4123})},
      {"A4R4G4B4"_format, "R4G4B4A4"_format, U16({0x1234}), U16({0x2341})},
      {"L8"_format, "A8R8G8B8"_format, {9}, {9, 9, 9, 9}},
      {"A8L8"_format, "A8R8G8B8"_format, {9, 5}, {9, 9, 9, 5}},
      {"R16"_format, "A16B16G16R16"_format, U16({300}), U16({300, 300, 300, 300})},
      {"A8B8G8R8"_format, "R8"_format, {1, 2, 3, 4}, {1}},
      {"A8B8G8R8"_format, "A8"_format, {1, 2, 3, 4}, {4}},
      {"A16fR16fG16fB16f"_format, "R16f"_format, U16({1, 2, 3, 4}), U16({3})},
      {"R32fG32fB32fA32f"_format, "R32f"_format, F32({1, 2, 3, 4}), F32({4})},
      {"A1"_format, "A8"_format, {0b1100'0010}, {255, 255, 0, 0, 0, 0, 255, 0}},
      {"A1"_format, "A8R8G8B8"_format, {0b1010'1010}, Repeated(U32({0xFFFFFFFF, 0xFF000000}), 4)},
      {"A2"_format, "A8"_format, {0b00'01'10'11}, {0, 85, 170, 255}},
      {"A4"_format, "A8"_format, {0xF8}, {255, 136}},
      {"R16s"_format, "A8"_format, I16({-32768, 0, 32767}), {0, 128, 255}},
      {"R16s"_format, "R16f"_format, I16({-32768, 32767}), U16({0, kHalfOne})},
      {"G16R16"_format, "G16fR16f"_format, U16({32768, 65535}), U16({kHalfHalf, kHalfOne})},
      {"G16sR16s"_format, "B8G8R8"_format, I16({-32768, 256}), {0, 129, 255}},
      {"B8G8R8"_format, "G16sR16s"_format, {0, 255, 9}, I16({-32768, 32512})},
      {"B8G8R8"_format, "B16G16R16"_format, {0, 1, 128, 255, 9, 9}, U16({0, 256, 32768, 65280, 2304, 2304})},
      // Floats are scaled in single precision and truncated toward zero.
      {"R16f"_format, "R16"_format, U16({kHalfOne, kHalfHalf, kHalfNan}), U16({65535, 32767, 0})},
      {"R16f"_format, "R32f"_format, U16({kHalfHalf, kHalfInfinity}), F32({0.5f, INFINITY})},
      {"R32f"_format, "R16f"_format, F32({1e9f, NAN}), U16({kHalfInfinity, kHalfNan})},
      {"G16fR16f"_format, "A16fB16fG16fR16f"_format, U16({kHalfNan, kHalfHalf}),
       U16({0, kHalfHalf, kHalfOne, kHalfOne})},
      {"A16fB16fG16fR16f"_format, "A32fB32fG32fR32f"_format, U16({kHalfNan, kHalfInfinity, 0xC000, 0}),
       F32({0, 1, -2, 0})},
      {"A32fB32fG32fR32f"_format,
       "A8B8G8R8"_format,
       F32({0.5f, 1, 2, -0.5f, NAN, -INFINITY, 3e38f, 0.998f}),
       {127, 255, 255, 0, 0, 255, 255, 254}},
      {"A16fB16fG16fR16f"_format,
       "A8B8G8R8"_format,
       U16({kHalfHalf, kHalfOne, kHalfNan, kHalfInfinity}),
       {127, 255, 0, 255}},
      {"A16fR16fG16fB16f"_format, "A16R16G16B16"_format, U16({kHalfHalf, kHalfOne, kHalfNan, 0xBC00}),
       U16({32767, 65535, 0, 0})},
      {"A32fB32fG32fR32f"_format, "A16fB16fG16fR16f"_format, F32({NAN, INFINITY, 1e9f, 0.5f}),
       U16({0, kHalfOne, kHalfInfinity, kHalfHalf})},
      {"A8B8G8R8"_format, "A32fB32fG32fR32f"_format, {0, 3, 51, 255}, F32({0, 3 / 255.0f, 0.2f, 1})},
      {"A32B32G32R32"_format, "A32fB32fG32fR32f"_format, U32({0xFFFFFFFF, 0x80000000, 0, 1}),
       F32({1, 0.5f, 0, 0x1p-32f})},
      {"A8R8G8B8"_format, "s_A8R8G8B8"_format, {0, 128, 255, 77}, {14, 186, 255, 77}},
      {"R8G8B8A8"_format, "s_R8G8B8A8"_format, {0, 128, 255, 77}, {0, 186, 255, 148}},
      {"s_A8R8G8B8"_format, "A8R8G8B8"_format, {64, 128, 255, 77}, {11, 55, 254, 77}},
  };
  for (const auto& c : kCases) {
    constexpr int kTimes = 37;  // Enough for a vectorised loop and its remainder.
    EXPECT_EQ(PixelsOf(RowOf(c.source, Repeated(c.in, kTimes))->ConvertCopy(c.target)), Repeated(c.out, kTimes))
        << ToString(c.source) << " to " << ToString(c.target);
  }
}

TEST(Converters, ReadRowsAtTheSourcesOwnDistance) {
  // Two rows of three bytes, each followed by two bytes of padding. The distance of 5 is not a
  // multiple of four, so a converter that worked out the row length itself would start the second
  // row at the wrong byte.
  char bytes[] = {1, 2, 3, 0, 0, 4, 5, 6, 0, 0};
  const Store padded = SurfaceDataNakedMemory(bytes, "R8G8B8"_format, 1, 2, 5).ConvertCopy("B8G8R8"_format);
  // The new store rounds its rows up to four bytes, with a zero as padding.
  EXPECT_EQ(Bytes(padded->Buffer(), padded->Buffer() + padded->Size()), (Bytes{3, 2, 1, 0, 6, 5, 4, 0}));
  // Three A4 pixels take one and a half bytes. The second row starts at byte 5, where 0x04 and
  // 0x05 give the nibbles 0, 4 and 0, and 4 widens to 4 * 17 = 68. The last low nibble is left
  // out.
  EXPECT_EQ(PixelsOf(SurfaceDataNakedMemory(bytes, "A4"_format, 3, 2, 5).ConvertCopy("A8"_format)),
            (Bytes{0, 17, 0, 0, 68, 0}));
}

TEST(Converters, FailRatherThanLeaveOrOverrunMemory) {
  // The converters are called directly here, so they meet formats that a lookup would not have
  // paired with them and must check both sides themselves.
  const auto keep_alpha = ConverterManager::Instance()->GetConverter("A8R8G8B8"_format, "A8"_format);
  for (const auto format : {"DXT5"_format, "A4R4G4B4"_format, "R8G8B8"_format}) {
    EXPECT_FALSE(keep_alpha->Convert(Noise(format, 4, 4).get(), "A8"_format)) << ToString(format);
  }
  // This one handles four bytes per pixel on both sides. An A8 source would be read past its end,
  // and an A8 target written past its end.
  const auto swap = ConverterManager::Instance()->GetConverter("A8R8G8B8"_format, "A8B8G8R8"_format);
  EXPECT_FALSE(swap->Convert(Noise("A8"_format, 4, 4).get(), "A8B8G8R8"_format));
  EXPECT_FALSE(swap->Convert(Noise("A8R8G8B8"_format, 4, 4).get(), "A8"_format));
}

TEST(Converters, RelabellingSharesTheBytesOfAViewAndCopiesOthers) {
  const Store owned = Noise("DXT1"_format, 8, 8);
  // Both names describe the same blocks, so only the label changes. The source owns its bytes, so
  // this first relabelling copies them.
  const Store view = owned->ConvertCopy("DXT1_A1"_format);
  EXPECT_NE(view->Buffer(), owned->Buffer());
  EXPECT_EQ(PixelsOf(view), PixelsOf(owned));
  // The copy can be relabelled without another one: equal addresses mean that both stores look at
  // the same memory.
  EXPECT_EQ(view->ConvertCopy("DXT1"_format)->Buffer(), view->Buffer());
}

}  // namespace
}  // namespace halvo::image
