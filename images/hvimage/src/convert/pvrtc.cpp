// PVRTC holds two coarse images, A and B, with one colour of each in every 64-bit word. Both are scaled up bilinearly,
// wrapping around at the edges, and each pixel blends them by a weight of its own.
#include <algorithm>
#include <bit>

#include "bytes/bytes.h"
#include "convert/block_decoding.h"
#include "convert/decoders.h"

namespace halvo::image {
namespace {

constexpr unsigned kWordHeight = 4;
constexpr unsigned kWideWord = 8;  ///< The pixels across a word at 2 bits a pixel. At 4 bits, there are 4.
constexpr std::size_t kLeastWords = 2;

// Weights are eighths of colour B.
constexpr unsigned kFullWeight = 8;
constexpr std::uint8_t kWeights[4] = {0, 3, 5, 8};
constexpr std::uint8_t kPunchThroughWeights[4] = {0, 4, 4, 8};
constexpr unsigned kPunchThroughCode = 2;

struct Word {
  std::uint32_t modulation;
  std::uint32_t colours;

  bool HasModeBit() const { return colours & 1; }
};

/// Red, green and blue of 5 bits, and alpha of 4.
using Rgba = std::array<unsigned, 4>;
constexpr std::size_t kAlpha = 3;

/// Colour A gives its lowest bit to the mode, which leaves its blue one bit short.
Rgba UnpackColour(unsigned packed, unsigned missing_bits) {
  const auto field = [packed](unsigned lowest, unsigned count) {
    return Replicate(BitsAt(packed, lowest, count), count, 5);
  };
  const bool opaque = BitsAt(packed, 15, 1);
  if (opaque) return {field(10, 5), field(5, 5), field(missing_bits, 5 - missing_bits), 15};
  return {field(8, 4), field(4, 4), field(missing_bits, 4 - missing_bits), BitsAt(packed, 12, 3) << 1};
}

/// Where a pixel's weight comes from.
enum class Fill : std::uint8_t { kStored, kPunchThrough, kAllAround, kHorizontal, kVertical };

struct Modulation {
  std::uint8_t weight = 0;
  Fill fill = Fill::kStored;
};

Modulation ModulationAt4Bits(Word word, unsigned x, unsigned y) {
  const unsigned code = BitsAt(word.modulation, 2 * (4 * y + x), 2);
  if (!word.HasModeBit()) return {kWeights[code]};
  return {kPunchThroughWeights[code], code == kPunchThroughCode ? Fill::kPunchThrough : Fill::kStored};
}

/// With the mode bit, only a chequerboard of pixels is stored, and bits 0 and 20 say how to fill in the rest.
Modulation ModulationAt2Bits(Word word, unsigned x, unsigned y) {
  const unsigned pixel = kWideWord * y + x;
  const auto one_bit = [word](unsigned bit) { return Modulation{kWeights[3 * BitsAt(word.modulation, bit, 1)]}; };
  if (!word.HasModeBit()) return one_bit(pixel);

  constexpr unsigned kDirectionBit = 20;
  const bool one_direction = BitsAt(word.modulation, 0, 1);
  if ((x + y) % 2 == 1) {
    if (!one_direction) return {0, Fill::kAllAround};
    return {0, BitsAt(word.modulation, kDirectionBit, 1) ? Fill::kVertical : Fill::kHorizontal};
  }
  const unsigned lowest = pixel / 2 * 2;
  const bool lent_its_low_bit = lowest == 0 || (one_direction && lowest == kDirectionBit);
  return lent_its_low_bit ? one_bit(lowest + 1) : Modulation{kWeights[BitsAt(word.modulation, lowest, 2)]};
}

/// The words of an image, which lie in Morton order. Their numbers across and down are powers of two.
struct WordGrid {
  const char* words;
  std::size_t across;
  std::size_t down;

  /// Wraps around.
  Word At(std::size_t x, std::size_t y) const {
    x &= across - 1;
    y &= down - 1;
    const int shared_bits = std::countr_zero(std::min(across, down));
    std::size_t index = (x | y) >> shared_bits << 2 * shared_bits;  // Only the longer side has bits left over.
    for (int k = 0; k < shared_bits; ++k) index |= (y >> k & 1) << 2 * k | (x >> k & 1) << (2 * k + 1);
    return bytes::Load<Word>(words + index * sizeof(Word));
  }
};

/// The pixels between the centres of 2 x 2 words: as many as one word has.
template <unsigned kWidth>
class Window {
 public:
  Window(const WordGrid& grid, std::size_t left, std::size_t top) {
    for (unsigned corner = 0; corner < 4; ++corner) {
      const unsigned column = corner % 2;
      const unsigned row = corner / 2;
      const Word word = grid.At(left + column, top + row);
      a_[corner] = UnpackColour(word.colours & 0xFFFF, 1);
      b_[corner] = UnpackColour(word.colours >> 16, 0);
      for (unsigned y = 0; y < kWordHeight; ++y) {
        for (unsigned x = 0; x < kWidth; ++x) {
          modulation_[row * kWordHeight + y][column * kWidth + x] =
              kWidth == kWideWord ? ModulationAt2Bits(word, x, y) : ModulationAt4Bits(word, x, y);
        }
      }
    }
  }

  /// Red, green, blue and alpha, of 8 bits each.
  Rgba Pixel(unsigned x, unsigned y) const {
    const unsigned column = x + kWidth / 2;
    const unsigned row = y + kWordHeight / 2;
    const unsigned weight = WeightAt(column, row);
    Rgba pixel;
    for (std::size_t c = 0; c < pixel.size(); ++c) {
      pixel[c] = (Upscale(a_, c, x, y) * (kFullWeight - weight) + Upscale(b_, c, x, y) * weight) / kFullWeight;
    }
    if (modulation_[row][column].fill == Fill::kPunchThrough) pixel[kAlpha] = 0;
    return pixel;
  }

 private:
  using Corners = std::array<Rgba, 4>;

  static unsigned Upscale(const Corners& corners, std::size_t channel, unsigned x, unsigned y) {
    const unsigned top = (kWidth - x) * corners[0][channel] + x * corners[1][channel];
    const unsigned bottom = (kWidth - x) * corners[2][channel] + x * corners[3][channel];
    const unsigned sixteenths = ((kWordHeight - y) * top + y * bottom) / (kWidth / 4);
    return channel == kAlpha ? sixteenths + (sixteenths >> 4) : (sixteenths >> 1) + (sixteenths >> 6);
  }

  unsigned WeightAt(unsigned x, unsigned y) const {
    const unsigned beside = modulation_[y][x - 1].weight + modulation_[y][x + 1].weight;
    const unsigned over_and_under = modulation_[y - 1][x].weight + modulation_[y + 1][x].weight;
    switch (modulation_[y][x].fill) {
      case Fill::kAllAround: return (beside + over_and_under + 2) / 4;
      case Fill::kHorizontal: return (beside + 1) / 2;
      case Fill::kVertical: return (over_and_under + 1) / 2;
      default: return modulation_[y][x].weight;
    }
  }

  Corners a_;
  Corners b_;
  Modulation modulation_[2 * kWordHeight][2 * kWidth];
};

/// 0 when a side of so many pixels is not a power of two of whole words.
std::size_t WordsAlong(std::size_t pixels, std::size_t word_side) {
  const std::size_t padded = std::max(pixels, kLeastWords * word_side);
  return std::has_single_bit(padded) ? padded / word_side : 0;
}

template <unsigned kWidth>
std::shared_ptr<SurfaceData> Decode(const SurfaceData& source, PixelFormatDescriptor target, bool red_first) {
  const std::size_t width = source.Width();
  const std::size_t height = source.Height();
  const WordGrid grid{source.Buffer(), WordsAlong(width, kWidth), WordsAlong(height, kWordHeight)};
  if (grid.across == 0 || grid.down == 0 || !HoldsBlocks(source, grid.across, grid.down, sizeof(Word)))
    return SurfaceData::Null;
  std::shared_ptr<SurfaceData> output = CreateOutput(source, target, sizeof(Colour));
  if (!output) return output;

  const Rows pixels = RowsOf(*output);
  const auto draw_window = [&](std::size_t left, std::size_t top) {
    const Window<kWidth> window(grid, left, top);
    for (unsigned y = 0; y < kWordHeight; ++y) {
      const std::size_t row = (top * kWordHeight + kWordHeight / 2 + y) & (grid.down * kWordHeight - 1);
      for (unsigned x = 0; x < kWidth; ++x) {
        const std::size_t column = (left * kWidth + kWidth / 2 + x) & (grid.across * kWidth - 1);
        if (column >= width || row >= height) continue;
        const auto [red, green, blue, alpha] = window.Pixel(x, y);
        bytes::Store(pixels[row] + column * sizeof(Colour),
                     red_first ? MakeColour(red, green, blue, alpha) : MakeColour(blue, green, red, alpha));
      }
    }
  };
  for (std::size_t top = 0; top < grid.down; ++top) {
    for (std::size_t left = 0; left < grid.across; ++left) draw_window(left, top);
  }
  return output;
}

}  // namespace

std::shared_ptr<SurfaceData> ConverterPVRTC::Convert(const SurfaceData* source, PixelFormatDescriptor target) const {
  if (!IsPVRTC(source->Format())) return SurfaceData::Null;
  std::uint8_t word_width = 0;
  std::uint8_t word_height = 0;
  CompressFormatBlockDimension(source->Format(), &word_width, &word_height);
  return word_width == kWideWord ? Decode<kWideWord>(*source, target, swap_red_blue_)
                                 : Decode<kWideWord / 2>(*source, target, swap_red_blue_);
}

}  // namespace halvo::image
