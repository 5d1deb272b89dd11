#include "hvimage/pixel_format.h"

#include <algorithm>

#include "format/name_table.h"
#include "hvimage/format_literal.h"

namespace halvo::image {
namespace {

constexpr char kInvalidFormatName[] = "INVALID_PIXEL_FORMAT";

static_assert(detail::kComponentNames.size() == static_cast<std::size_t>(ComponentType::IntZ) + 1);
static_assert(detail::kCompressionNames.size() == static_cast<std::size_t>(CompressFormat::ASTC_RGBA_6x6x6) + 1);

std::uint64_t Bits(PixelFormatDescriptor format) { return static_cast<std::uint64_t>(format); }

PixelFormatDescriptor WithFlag(PixelFormatDescriptor format, std::uint64_t flag, bool on) {
  return PixelFormatDescriptor{on ? Bits(format) | flag : Bits(format) & ~flag};
}

bool IsCompressedAs(PixelFormatDescriptor format, CompressFormat first, CompressFormat last) {
  const CompressFormat compression = GetCompressFormat(format);
  return first <= compression && compression <= last;
}

template <class Predicate>
bool AnyComponent(PixelFormatDescriptor format, Predicate matches) {
  PixelFormatMeta meta;
  return ParseFormat(format, &meta) && !meta.compressed &&
         std::any_of(meta.components.begin(), meta.components.end(), matches);
}

bool Has(PixelFormatDescriptor format, ComponentType type) {
  return AnyComponent(format, [type](const ComponentMeta& component) { return component.type == type; });
}

}  // namespace

bool IsCompressed(PixelFormatDescriptor format) { return Bits(format) & detail::kCompressedFlag; }
bool IsSRGB(PixelFormatDescriptor format) { return Bits(format) & detail::kSrgbFlag; }
bool IsUnormalized(PixelFormatDescriptor format) { return Bits(format) & detail::kUnnormalizedFlag; }

PixelFormatDescriptor SetSRGB(PixelFormatDescriptor format, bool on) { return WithFlag(format, detail::kSrgbFlag, on); }

PixelFormatDescriptor SetUnormalized(PixelFormatDescriptor format, bool on) {
  return WithFlag(format, detail::kUnnormalizedFlag, on);
}

CompressFormat GetCompressFormat(PixelFormatDescriptor format) {
  const std::uint64_t number = Bits(format) >> detail::kFirstFieldShift & detail::kCompressionMask;
  if (!IsCompressed(format) || number >= detail::kCompressionNames.size()) return CompressFormat::Unknown;
  return static_cast<CompressFormat>(number);
}

bool IsASTC(PixelFormatDescriptor format) {
  return IsCompressedAs(format, CompressFormat::ASTC_RGBA_4x4, CompressFormat::ASTC_RGBA_6x6x6);
}

bool IsPVRTC(PixelFormatDescriptor format) {
  return IsCompressedAs(format, CompressFormat::PVRTC_2bpp_RGB, CompressFormat::PVRTC2_4bpp);
}

bool IsPVRTCv1(PixelFormatDescriptor format) {
  return IsCompressedAs(format, CompressFormat::PVRTC_2bpp_RGB, CompressFormat::PVRTC_4bpp_RGBA);
}

bool ParseComponent(PixelFormatDescriptor format, std::uint64_t index, ComponentMeta* component) {
  *component = {};
  if (IsCompressed(format) || index >= std::tuple_size_v<decltype(PixelFormatMeta::components)>) return false;

  const std::uint64_t field = Bits(format) >> (detail::kFirstFieldShift + detail::kFieldWidth * index);
  const std::uint64_t type = field & detail::kNumberMask;
  const std::uint64_t bits = field >> detail::kBitCountShift & detail::kNumberMask;
  if (type == 0 || type >= detail::kComponentNames.size() || bits == 0) return false;

  *component = {.type = static_cast<ComponentType>(type),
                .bits = bits,
                .isSigned = (field & detail::kSignedFlag) != 0,
                .isFloat = (field & detail::kFloatFlag) != 0};
  return true;
}

bool ParseFormat(PixelFormatDescriptor format, PixelFormatMeta* meta) {
  *meta = {.srgb = IsSRGB(format), .unnormalized = IsUnormalized(format)};
  if (IsCompressed(format)) {
    meta->SetCompression(GetCompressFormat(format));
    return meta->Compression() != CompressFormat::Unknown;
  }
  std::size_t count = 0;
  while (count < meta->components.size() && ParseComponent(format, count, &meta->components[count])) ++count;
  return count > 0;
}

PixelFormatDescriptor MakeDescriptor(const PixelFormatMeta& meta) { return detail::Pack(meta); }

std::string ToString(const PixelFormatMeta& meta) {
  std::string text;
  if (meta.srgb) text += "s_";
  if (meta.unnormalized) text += "u_";
  if (meta.compressed) {
    text += NameOf(detail::kCompressionNames, meta.Compression());
  } else {
    for (const ComponentMeta& component : meta.components) {
      if (component.type == ComponentType::Unknown) break;
      text += NameOf(detail::kComponentNames, component.type);
      text += std::to_string(component.bits);
      if (component.isSigned) text += 's';
      if (component.isFloat) text += 'f';
    }
  }
  return text.empty() ? kInvalidFormatName : text;
}

std::string ToString(PixelFormatDescriptor format) {
  PixelFormatMeta meta;
  return ParseFormat(format, &meta) ? ToString(meta) : kInvalidFormatName;
}

bool FromString(const std::string& text, PixelFormatMeta* meta) { return detail::ParseText(text, *meta); }

bool FromString(const std::string& text, PixelFormatDescriptor* format) {
  PixelFormatMeta meta;
  if (!FromString(text, &meta)) return false;
  *format = MakeDescriptor(meta);
  return true;
}

bool HasAlpha(PixelFormatDescriptor format) { return Has(format, ComponentType::A); }
bool HasAlphaOrDummy(PixelFormatDescriptor format) { return HasAlpha(format) || Has(format, ComponentType::X); }
bool HasDepth(PixelFormatDescriptor format) {
  return Has(format, ComponentType::D) || Has(format, ComponentType::IntZ);
}
bool HasDepthOrStencil(PixelFormatDescriptor format) { return Has(format, ComponentType::D) || HasStencil(format); }
bool HasStencil(PixelFormatDescriptor format) { return Has(format, ComponentType::S); }
bool HasPalette(PixelFormatDescriptor format) { return Has(format, ComponentType::P); }

bool HasFloatComponent(PixelFormatDescriptor format) {
  return AnyComponent(format, [](const ComponentMeta& component) { return component.isFloat; });
}

}  // namespace halvo::image
