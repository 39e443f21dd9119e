// platform::HttpTransport over libcurl. A transfer runs on a multi handle so that the caller's
// cancel flag is looked at between short polls (at most kPollMs apart) instead of only when
// libcurl calls back. Each calling thread keeps its handles (and with them libcurl's connection
// cache) from one transfer to the next, so a worker reuses kept-alive connections.

#include <curl/curl.h>

#include <mutex>

#include "engine/desktop/desktop.h"

namespace vexel::desktop {

namespace {

constexpr int kPollMs = 50;

struct Body {
  std::vector<char>* data;
  std::size_t maxBytes;
  bool tooBig = false;
};

std::size_t writeBody(char* ptr, std::size_t size, std::size_t nmemb, void* user) {
  Body* body = static_cast<Body*>(user);
  const std::size_t n = size * nmemb;
  if (body->data->size() + n > body->maxBytes) {
    body->tooBig = true;
    return 0;  // makes libcurl abort the transfer with CURLE_WRITE_ERROR
  }
  body->data->insert(body->data->end(), ptr, ptr + n);
  return n;
}

// The calling thread's handles, released when the thread ends.
struct ThreadHandles {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  ~ThreadHandles() {
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
  }
  bool ready() {
    if (!multi) multi = curl_multi_init();
    if (!easy) easy = curl_easy_init();
    return multi && easy;
  }
};

}  // namespace

platform::HttpResult CurlTransport::perform(const platform::HttpTransfer& t, const std::atomic<bool>& cancel) {
  static std::once_flag curlInit;
  std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  platform::HttpResult result;
  thread_local ThreadHandles handles;
  if (!handles.ready()) {
    result.error = "cannot start the transfer";
    return result;
  }
  CURLM* multi = handles.multi;
  CURL* easy = handles.easy;
  curl_easy_reset(easy);  // the options of the previous transfer go; its connections stay
  char errbuf[CURL_ERROR_SIZE] = {0};
  Body body{&result.body, t.maxReplyBytes};
  curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(t.connectTimeout.count()));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(t.totalTimeout.count()));
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!t.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, t.caFile.c_str());
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxReplyBytes));
  curl_easy_setopt(easy, CURLOPT_USERAGENT, t.userAgent.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);

  CURLcode code = CURLE_OK;
  bool finished = false;
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
    result.error = "cannot start the transfer";
  } else {
    while (!cancel.load(std::memory_order_acquire)) {
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
          code = msg->data.result;
          finished = true;
        }
      }
      if (finished) break;
      curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    if (!finished) {
      result.error = "transfer cancelled";
    } else if (code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      result.completed = true;
      result.status = status;
    } else {
      // A transfer that failed part way has no usable reply, whatever status line came first.
      result.body.clear();
      result.tooBig = body.tooBig || code == CURLE_FILESIZE_EXCEEDED;
      result.error = errbuf[0] ? errbuf : curl_easy_strerror(code);
    }
  }
  // Nothing may point into this call's stack frame once it returns.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
  return result;
}

}  // namespace vexel::desktop
