// Why a reader gave no image. Each reader answers with one of these reasons beside its log line, so that a caller
// or a test can tell a cut-off file from one of a kind that we do not decode.
#pragma once

#include <cstdint>
#include <memory>

#include "hvimage/image.h"

namespace halvo::image {

/// The kind of a refusal. Readers log what they always logged, whatever the kind; the kind adds no log line.
enum class Refusal : std::int32_t {
  None,          ///< Not refused.
  Truncated,     ///< The file ends before what its header or its structure promises.
  NotSupported,  ///< A kind of file, or a feature of one, that this reader does not decode; also bytes of no format.
  TooLarge,      ///< It would pass a stated limit on memory or work, or memory ran out.
  Corrupt,  ///< Bytes that no valid file holds: a bad signature, fields that contradict each other, a failed check.
};

/// "none", "truncated", "not supported", "too large" or "corrupt".
HVIMAGE_API const char* ToString(Refusal refusal);

/// A reader's answer: an image and `Refusal::None`, or `Image::Null` and the reason.
struct ImageRead {
  std::shared_ptr<Image> image;
  Refusal refusal = Refusal::None;

  ImageRead(std::shared_ptr<Image> read) : image(std::move(read)), refusal(image ? Refusal::None : Refusal::Corrupt) {}
  ImageRead(Refusal reason) : image(Image::Null), refusal(reason == Refusal::None ? Refusal::Corrupt : reason) {}
};

}  // namespace halvo::image
