/*
 * Finds a converter for a pair of formats and runs it for `SurfaceData::ConvertCopy`.
 * `GetConverter` looks for the pair in the registry first, and otherwise has `FindPath` search the
 * registered pairs as a graph and chains the hops in a `ConverterSequence`. The registry and the
 * neighbour lists describe the same pairs and must change together. Nothing here locks them, so
 * registration must not run beside lookups.
 */
#include "hvimage/converter.h"

#include <algorithm>
#include <bit>
#include <queue>

#include "convert/built_in.h"
#include "format/checked_size.h"
#include "hvimage/log_channel.h"
#include "hvimage/surface_data.h"
#include "hvlogbase/log.h"

namespace halvo::image {
namespace {

/// Runs a chain of converters. Each step knows its target, so the caller's is not looked at.
class ConverterSequence final : public Converter {
 public:
  void Append(std::shared_ptr<Converter> converter, PixelFormatDescriptor target) {
    steps_.push_back({std::move(converter), target});
  }

  std::shared_ptr<SurfaceData> Convert(const SurfaceData* source, PixelFormatDescriptor) const override {
    std::shared_ptr<SurfaceData> result;
    for (const Step& step : steps_) {
      // The old `result` owns what `source` points to. It is released only by the assignment,
      // after the step has finished reading. A null converter or a failed step ends the chain with
      // a null result.
      result = step.converter ? step.converter->Convert(source, step.target) : SurfaceData::Null;
      if (!result) break;
      source = result.get();
    }
    return result;
  }

 private:
  struct Step {
    std::shared_ptr<Converter> converter;
    PixelFormatDescriptor target;
  };

  std::vector<Step> steps_;
};

constexpr unsigned kRed = 1 << 0;
constexpr unsigned kGreen = 1 << 1;
constexpr unsigned kBlue = 1 << 2;

unsigned ColoursOf(CompressFormat format) {
  switch (format) {
    case CompressFormat::EAC_R11:
    case CompressFormat::EAC_SIGNED_R11:
    case CompressFormat::ThreeDC_X: return kRed;
    case CompressFormat::EAC_RG11:
    case CompressFormat::EAC_SIGNED_RG11:
    case CompressFormat::ThreeDC_XY: return kRed | kGreen;
    // Other compressed formats count as having all three colours. One with fewer needs a case, or
    // `FindPath` may lose a colour by going through it.
    default: return kRed | kGreen | kBlue;
  }
}

unsigned ColoursOf(PixelFormatDescriptor format) {
  const PixelFormatMeta meta = Unpack(format);
  if (meta.compressed) return ColoursOf(meta.Compression());
  unsigned colours = 0;
  // Alpha and luminance are not counted, so a path may pass through a format without alpha.
  for (const ComponentMeta& component : meta.components) {
    if (component.type == ComponentType::R) colours |= kRed;
    if (component.type == ComponentType::G) colours |= kGreen;
    if (component.type == ComponentType::B) colours |= kBlue;
  }
  return colours;
}

/// A single shared channel may travel under another name, as red does through A8.
unsigned ColoursToKeep(PixelFormatDescriptor source, PixelFormatDescriptor target) {
  const unsigned shared = ColoursOf(source) & ColoursOf(target);
  // EAC_R11 and A8B8G8R8 share only red, so the path is free. EAC_RG11 shares two colours with it,
  // and each hop must keep both.
  return std::popcount(shared) >= 2 ? shared : 0;
}

}  // namespace

constinit const std::shared_ptr<Converter> Converter::Null;

Converter::~Converter() = default;

ConverterManager* ConverterManager::Instance() {
  static ConverterManager instance;
  return &instance;
}

ConverterManager::ConverterManager() : registry_(BuiltInConverters()) {
  for (const auto& [key, converter] : registry_) neighbours_[key.first].push_back(key.second);
}

bool ConverterManager::RegisterConverter(const Key& key, std::shared_ptr<Converter> converter) {
  // A pair that is already there keeps its converter.
  if (!registry_.emplace(key, std::move(converter)).second) return false;
  neighbours_[key.first].push_back(key.second);
  return true;
}

std::shared_ptr<Converter> ConverterManager::GetConverter(PixelFormatDescriptor source,
                                                          PixelFormatDescriptor target) const {
  return GetConverter(Key(source, target));
}

std::shared_ptr<Converter> ConverterManager::GetConverter(const Key& key) const {
  // A registered pair wins over any path. Chains are built anew for each call.
  if (const auto direct = registry_.find(key); direct != registry_.end()) return direct->second;

  const std::vector<Key> path = FindPath(key);
  if (path.empty()) return Converter::Null;
  auto sequence = std::make_shared<ConverterSequence>();
  for (const Key& hop : path) {
    log::Log(LogChannel, 0, "Convert From %s To %s", ToString(hop.first).c_str(), ToString(hop.second).c_str());
    sequence->Append(registry_.at(hop), hop.second);
  }
  return sequence;
}

// Breadth first, so the path has the fewest hops.
std::vector<ConverterManager::Key> ConverterManager::FindPath(const Key& key) const {
  const auto [source, target] = key;
  const unsigned colours = ColoursToKeep(source, target);

  // Maps each format to the one it was reached from, and so also marks what has been visited. If
  // source and target are equal, the search ends at once with an empty path, and `GetConverter`
  // gives `Null` unless that pair is registered.
  std::map<PixelFormatDescriptor, PixelFormatDescriptor> reached_from = {{source, source}};
  std::queue<PixelFormatDescriptor> pending({source});
  for (; !pending.empty() && !reached_from.contains(target); pending.pop()) {
    const auto neighbours = neighbours_.find(pending.front());
    if (neighbours == neighbours_.end()) continue;
    for (const PixelFormatDescriptor next : neighbours->second) {
      // B8G8R8 could reach A16fB16fG16fR16f in three hops through G16R16 and G16fR16f, but without
      // its blue. This test leaves ways such as A8B8G8R8 and then A32fB32fG32fR32f.
      if ((ColoursOf(next) & colours) == colours && reached_from.emplace(next, pending.front()).second)
        pending.push(next);
    }
  }

  std::vector<Key> path;
  if (!reached_from.contains(target)) return path;
  // Walks back from the target, so the hops come out last first and are reversed below.
  for (PixelFormatDescriptor to = target; to != source; to = path.back().first) path.emplace_back(reached_from[to], to);
  std::reverse(path.begin(), path.end());
  return path;
}

std::shared_ptr<SurfaceData> SurfaceData::ConvertCopy(PixelFormatDescriptor format) const {
  const std::shared_ptr<Converter> converter = ConverterManager::Instance()->GetConverter(Format(), format);
  return converter ? converter->Convert(this, format) : Null;
}

std::shared_ptr<SurfaceData> SurfaceData::ConvertCopy(const Converter* converter) const {
  // The converter gets `kNoFormat` as its target, so it must know its own, as a
  // `ConverterSequence` does.
  return converter ? converter->Convert(this, kNoFormat) : Null;
}

}  // namespace halvo::image
