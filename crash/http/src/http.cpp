/*
 * Runs one HTTP transfer at a time for each caller, through a libcurl loaded at run time. `Get`
 * and `Post` build a `Transfer` on the stack, set their own options on it and call `Run`, which
 * drives libcurl on the calling thread until an answer, a failure or a stop. Setting an option
 * never fails on the spot: the first error is kept, and `Run` turns it into the result. The count
 * of received bytes enforces the limit and later decides how a failure is worded.
 */
#include "http/http.h"

#include <algorithm>
#include <string>

#include "posix/curl.h"

namespace halvo::http {
namespace {

constexpr long kStallSeconds = 60;
constexpr long kMaxRedirections = 10;
constexpr int kPollMilliseconds = 1000;
constexpr char kNoLibrary[] = "libcurl cannot be loaded";

// Good for one `Run`. It keeps references to the library and the receiver, so both must outlive
// it, and libcurl holds its address, so it cannot be copied.
class Transfer {
 public:
  Transfer(const Curl& curl, const std::string& url, const Receiver& receiver)
      : curl_(curl), receiver_(receiver), multi_(curl.multi_init()), easy_(curl.easy_init()) {
    Set(CURLOPT_URL, url.c_str());
    Set(CURLOPT_PROTOCOLS_STR, "http,https");
    Set(CURLOPT_CONNECTTIMEOUT, kStallSeconds);
    // Fewer than 1 byte a second over 60 seconds counts as a stall.
    Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    Set(CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    Set(CURLOPT_NOSIGNAL, 1L);
    Set(CURLOPT_QUICK_EXIT, 1L);  // Stopping does not wait for a name look-up.
    Set(CURLOPT_WRITEFUNCTION, &OnData);
    Set(CURLOPT_WRITEDATA, this);
    // This catches only a length that the server announces; `OnData` counts the bytes for answers
    // that announce none.
    if (receiver.limit != 0) Set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(receiver.limit));
  }

  // The easy handle must leave the multi handle before either is cleaned up, and the form goes
  // after the handle that sends it. After a `Get` the form is null, which libcurl accepts.
  ~Transfer() {
    curl_.multi_remove_handle(multi_, easy_);
    curl_.easy_cleanup(easy_);
    curl_.multi_cleanup(multi_);
    curl_.mime_free(form_);
  }

  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // `easy_setopt` is variadic and converts nothing, so the value must already have the type that
  // the option expects: 1L rather than 1, `curl_off_t` for a LARGE option.
  template <class Value>
  void Set(CURLoption option, Value value) {
    Note(curl_.easy_setopt(easy_, option, value));
  }

  void SetForm(const Form& form) {
    form_ = curl_.mime_init(easy_);
    for (const Form::Field& text : form.texts) {
      Note(curl_.mime_data(AddPart(text.name), text.value.data(), text.value.size()));
    }
    for (const auto& [name, path, file_name] : form.files) {
      curl_mimepart* part = AddPart(name);
      Note(curl_.mime_filedata(part, path.c_str()));
      // Must follow `mime_filedata`, which sets the name from the path itself.
      if (!file_name.empty()) Note(curl_.mime_filename(part, file_name.c_str()));
    }
    Set(CURLOPT_MIMEPOST, form_);
  }

  Result Run(std::stop_token stop) {
    if (first_error_ == CURLE_OK) Note(Perform(stop));
    // An answer of 404 is no error here: it gives status 404 and an empty text.
    if (first_error_ != CURLE_OK) return {.status = 0, .error = Reason(first_error_)};
    return {.status = static_cast<int>(Info<long>(CURLINFO_RESPONSE_CODE)), .error = {}};
  }

 private:
  // Any return but `size` makes libcurl end the transfer with CURLE_WRITE_ERROR. With a limit of
  // 10 and two pieces of 6 bytes, the first is delivered, and the second brings the count to 12
  // and is refused undelivered.
  static std::size_t OnData(char* data, std::size_t, std::size_t size, void* self) {
    Transfer& transfer = *static_cast<Transfer*>(self);
    const Receiver& receiver = transfer.receiver_;
    transfer.received_ += size;
    if (receiver.limit != 0 && transfer.received_ > receiver.limit) return 0;
    return !receiver.on_data || receiver.on_data({data, size}) ? size : 0;
  }

  /// libcurl's own words, but for the limit. libcurl refuses an announced length before any byte arrives.
  std::string Reason(CURLcode code) const {
    const std::string limit = "the limit of " + std::to_string(receiver_.limit) + " bytes";
    if (code == CURLE_FILESIZE_EXCEEDED && received_ == 0) return "the server announces more than " + limit;
    // A receiver that returns false causes the same write error, so only the count tells the two
    // apart.
    const bool sent_too_much = receiver_.limit != 0 && received_ > receiver_.limit;
    if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && sent_too_much)) {
      return "the server sends more than " + limit;
    }
    return curl_.easy_strerror(code);
  }

  void Note(CURLcode code) {
    if (first_error_ == CURLE_OK) first_error_ = code;
  }

  template <class Value>
  Value Info(CURLINFO what) const {
    Value value = 0;
    curl_.easy_getinfo(easy_, what, &value);
    return value;
  }

  curl_mimepart* AddPart(const std::string& name) {
    curl_mimepart* part = curl_.mime_addpart(form_);
    Note(curl_.mime_name(part, name.c_str()));
    return part;
  }

  void ReportProgress() const {
    // Bodies of redirections and error pages are not progress.
    if (!receiver_.on_progress || Info<long>(CURLINFO_RESPONSE_CODE) != kStatusOk) return;
    // libcurl gives -1 for an unknown length, which becomes 0.
    const curl_off_t total = std::max<curl_off_t>(Info<curl_off_t>(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T), 0);
    receiver_.on_progress(Info<curl_off_t>(CURLINFO_SIZE_DOWNLOAD_T), total);
  }

  /// libcurl's own blocking call notices a request to stop only once a second.
  CURLcode Perform(std::stop_token stop) {
    if (curl_.multi_add_handle(multi_, easy_) != CURLM_OK) return CURLE_FAILED_INIT;
    // `multi_wakeup` may be called from another thread. Its effect lasts until the next poll, so a
    // stop that comes between the loop's check and `multi_poll` is not lost. The callback is gone
    // before the multi handle is, as its destructor waits for a call in progress.
    const std::stop_callback wake(stop, [&] { curl_.multi_wakeup(multi_); });
    while (!stop.stop_requested()) {
      int count = 0;
      if (curl_.multi_perform(multi_, &count) != CURLM_OK) return CURLE_FAILED_INIT;
      // Comes before the check for the end, so that the final byte count is reported too.
      ReportProgress();
      if (const CURLMsg* done = curl_.multi_info_read(multi_, &count)) return done->data.result;
      curl_.multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
    }
    return CURLE_ABORTED_BY_CALLBACK;
  }

  const Curl& curl_;
  const Receiver& receiver_;
  CURLM* multi_;
  CURL* easy_;
  curl_mime* form_ = nullptr;
  CURLcode first_error_ = CURLE_OK;
  std::uint64_t received_ = 0;  ///< Bytes of body so far.
};

bool IsPlainHttp(std::string_view url) { return url.starts_with("http://"); }

}  // namespace

Result Get(const std::string& url, const Receiver& receiver, std::stop_token stop) {
  const Curl* curl = LoadCurl();
  if (!curl) return {.status = 0, .error = kNoLibrary};
  Transfer transfer(*curl, url, receiver);
  transfer.Set(CURLOPT_FOLLOWLOCATION, 1L);
  transfer.Set(CURLOPT_MAXREDIRS, kMaxRedirections);
  transfer.Set(CURLOPT_REDIR_PROTOCOLS_STR, IsPlainHttp(url) ? "http,https" : "https");
  return transfer.Run(stop);
}

Result Post(const std::string& url, const Form& form, std::stop_token stop) {
  const Curl* curl = LoadCurl();
  if (!curl) return {.status = 0, .error = kNoLibrary};
  // Without `on_data` the body is taken and dropped. Declared before the transfer, which refers to
  // it.
  const Receiver nobody;
  Transfer transfer(*curl, url, nobody);
  transfer.SetForm(form);
  return transfer.Run(stop);
}

}  // namespace halvo::http
