/*
 * Puts Zstandard behind the package library's codec registry. RegisterZSTD enters a one-shot
 * compressor, a one-shot decompressor and a factory for streaming contexts, and callers reach them
 * by their type constants. One-shot decoding borrows the calling thread's decoder, while each
 * streaming context owns its own. The compression level is the one value shared between threads. A
 * failure is logged and returned as false or -1.
 */
#include "hpk_zstd/zstd_codec.h"

#include <zstd.h>

#include <atomic>
#include <memory>

#include "hpk/codec.h"
#include "hvio/log_channel.h"
#include "hvlogbase/log.h"

namespace halvo {
namespace {

constinit std::atomic<int> compress_level = 19;

// It serves for streams too, since Zstandard's ZSTD_DStream and ZSTD_DCtx are one type.
struct DecoderDeleter {
  void operator()(ZSTD_DCtx* decoder) const { ZSTD_freeDCtx(decoder); }
};
using Decoder = std::unique_ptr<ZSTD_DCtx, DecoderDeleter>;

/// Making a decoder takes longer than decoding a small script, so each thread keeps one.
class ThreadDecoder {
 public:
  /// Null when there is no memory, and in the static destructors that run after the main thread's has gone.
  static ZSTD_DCtx* Get() {
    if (is_gone_) return nullptr;
    thread_local const ThreadDecoder instance;
    return instance.decoder_.get();
  }

  ~ThreadDecoder() { is_gone_ = true; }

 private:
  // Kept apart from the instance because a bool has no destructor to run, so Get can still read it
  // after the instance is destroyed.
  static inline thread_local bool is_gone_ = false;
  // If this yields null the thread does not try again, and its calls keep to the fallback in
  // Decompress.
  Decoder decoder_{ZSTD_createDCtx()};
};

// On entry destination_size holds the room, on success the bytes written; a failure leaves it
// alone.
bool Compress(const char* source, std::size_t source_size, char* destination, std::size_t* destination_size) {
  const std::size_t size = ZSTD_compress(destination, *destination_size, source, source_size, compress_level);
  if (ZSTD_isError(size)) {
    log::LogError(io::LogChannel, "ZSTD Compress Error: %s", ZSTD_getErrorName(size));
    return false;
  }
  *destination_size = size;
  return true;
}

bool Decompress(const char* source, std::size_t source_size, char* destination, std::size_t uncompressed_size) {
  ZSTD_DCtx* decoder = ThreadDecoder::Get();
  const std::size_t size = decoder ? ZSTD_decompressDCtx(decoder, destination, uncompressed_size, source, source_size)
                                   : ZSTD_decompress(destination, uncompressed_size, source, source_size);
  // Must come before the comparison below: error codes are values near the top of size_t and would
  // pass as long enough. A frame longer than expected ends here, as Zstandard reports too little
  // room.
  if (ZSTD_isError(size)) {
    log::LogError(io::LogChannel, "ZSTD Decompress Error: %s", ZSTD_getErrorName(size));
    return false;
  }
  // Zeros in place of what the frame lacks would be served as the entry's contents.
  if (size < uncompressed_size) {
    log::LogError(io::LogChannel, "ZSTD Decompress Error: the frame ends %zu bytes short", uncompressed_size - size);
    return false;
  }
  return true;
}

class HalvoZSTDDecompressContext final : public HalvoDecompressContext {
 public:
  HalvoZSTDDecompressContext() {
    if (!stream_) throw std::bad_alloc();
  }

  void Destroy() override { delete this; }

  // The input is kept as it was, so SetInput has to follow before decoding from the start again.
  bool ResetStream() override {
    finished_ = false;
    return !LogIfError(ZSTD_initDStream(stream_.get()));
  }

  // Keeps the pointer, not a copy, so the bytes must outlive their decoding. Whatever was left of
  // the previous piece is dropped.
  void SetInput(const char* source, std::size_t size) override { input_ = {source, size, 0}; }

  std::int64_t Decompress(char* destination, std::size_t capacity, bool* input_consumed) override {
    // Another call into Zstandard after the end would start on a new frame.
    if (finished_) return 0;
    *input_consumed = false;
    ZSTD_outBuffer output = {destination, capacity, 0};
    const std::size_t still_expected = ZSTD_decompressStream(stream_.get(), &output, &input_);
    if (LogIfError(still_expected)) return -1;
    // Zero means that the frame is decoded and fully flushed; otherwise the value is a hint of how
    // much input to give next. Bytes after the frame stay unread, so a context can be finished
    // with its input not consumed.
    finished_ = still_expected == 0;
    *input_consumed = input_.pos == input_.size;
    return static_cast<std::int64_t>(output.pos);
  }

  bool IsFinished() const override { return finished_; }

 private:
  static bool LogIfError(std::size_t result) {
    if (ZSTD_isError(result)) log::CLogError(io::LogChannel, ZSTD_getErrorName(result));
    return ZSTD_isError(result);
  }

  bool finished_ = false;
  ZSTD_inBuffer input_ = {};
  Decoder stream_{ZSTD_createDStream()};
};

HalvoDecompressContext* NewContext() { return new HalvoZSTDDecompressContext; }

}  // namespace

void RegisterZSTD() {
  RegisterCompress(COMPRESS_TYPE_ZSTD, Compress);
  RegisterDecompress(DECOMPRESS_TYPE_ZSTD, Decompress);
  RelateCompress(COMPRESS_TYPE_ZSTD, DECOMPRESS_TYPE_ZSTD);
  RegisterDecompressContextCreator(DECOMPRESS_TYPE_ZSTD, NewContext);
}

int GetZSTDCompressLevel() { return compress_level; }

void SetZSTDCompressLevel(int level) { compress_level = level; }

}  // namespace halvo
