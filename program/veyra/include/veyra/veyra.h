// Downloads files in the background, one after another. docs/network.md describes the texts.
#pragma once

#include <cstdint>

#include "veyra/export.h"

namespace KitwellVeyra {

/// Both events arrive on the library's thread. Their texts are valid during the call.
class VEYRA_API IKitwellDownloadListener {
 public:
  IKitwellDownloadListener();
  virtual ~IKitwellDownloadListener();

  /// "<bytes received> <bytes in all, 0 while unknown> <destination>"
  virtual void onProgress(const char* progress) = 0;
  /// Once for each request. The outcome is "ok", or "error: " and the reason.
  virtual void onFinished(const char* destination, const char* outcome) = 0;
};

/// Thread-safe. At exit the running download is given up, without an event.
class VEYRA_API IKitwellDownloadInterface {
 public:
  /// The one downloader, which lives until the process ends.
  static IKitwellDownloadInterface* getDLInst();

  /// Null removes the listener. An event may still be inside the one that is replaced, so keep that alive too.
  virtual void setDownloadListener(IKitwellDownloadListener* listener) = 0;

  /// Takes "<http or https URL> <destination file>" and returns at once. The file appears only when it is complete; a
  /// failure, a malformed request included, is told only through `onFinished`. `request` must not be null.
  virtual void extendFunc(const char* request) = 0;

 protected:
  ~IKitwellDownloadInterface() = default;
};

/// The most bytes that one download may take: at first the build setting HALVO_DOWNLOAD_LIMIT, 4 GiB. A server that
/// announces more is refused at once, and one that sends more is cut off there. Takes effect for the next download.
VEYRA_API std::uint64_t GetDownloadLimit();
VEYRA_API void SetDownloadLimit(std::uint64_t bytes);

}  // namespace KitwellVeyra
