// platform::HttpTransport over libcurl. A transfer runs on a multi handle so that the caller's
// cancel flag is looked at between short polls (at most kPollMs apart) instead of only when
// libcurl calls back. Each calling thread keeps its handles (and with them libcurl's connection
// cache) from one transfer to the next, so a worker reuses kept-alive connections.
//
// libcurl is loaded (dlopen) when the first transfer starts, not with the program: most runs
// never make a request (a headless run without an analytics endpoint), and libcurl with the
// thirty-odd libraries it needs costs several milliseconds of every start-up. Only its header
// is used at build time.

#include <curl/curl.h>
#include <dlfcn.h>

#include <string>

#include "engine/base/log.h"
#include "engine/desktop/desktop.h"

namespace vexel::desktop {

namespace {

constexpr int kPollMs = 50;

// The libcurl functions this transport calls, resolved once; never unloaded.
struct CurlApi {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_reset) easy_reset = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_multi_poll) multi_poll = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
  std::string error;  // why it could not be loaded; empty when ready
};

template <typename F>
bool resolve(void* lib, const char* name, F& fn, std::string& error) {
  fn = reinterpret_cast<F>(::dlsym(lib, name));
  if (!fn && error.empty()) error = std::string("libcurl has no ") + name;
  return fn != nullptr;
}

// Loads and initialises libcurl on first use (thread-safe: a function-local static).
const CurlApi& curlApi() {
  static const CurlApi* api = [] {
    auto* a = new CurlApi();
    void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = ::dlerror();
      a->error = std::string("cannot load libcurl: ") + (why ? why : "unknown error");
      warn("web requests fail: %s", a->error.c_str());
      return a;
    }
    std::string& e = a->error;
    resolve(lib, "curl_global_init", a->global_init, e);
    resolve(lib, "curl_easy_init", a->easy_init, e);
    resolve(lib, "curl_easy_reset", a->easy_reset, e);
    resolve(lib, "curl_easy_setopt", a->easy_setopt, e);
    resolve(lib, "curl_easy_getinfo", a->easy_getinfo, e);
    resolve(lib, "curl_easy_strerror", a->easy_strerror, e);
    resolve(lib, "curl_easy_cleanup", a->easy_cleanup, e);
    resolve(lib, "curl_multi_init", a->multi_init, e);
    resolve(lib, "curl_multi_add_handle", a->multi_add_handle, e);
    resolve(lib, "curl_multi_remove_handle", a->multi_remove_handle, e);
    resolve(lib, "curl_multi_perform", a->multi_perform, e);
    resolve(lib, "curl_multi_info_read", a->multi_info_read, e);
    resolve(lib, "curl_multi_poll", a->multi_poll, e);
    resolve(lib, "curl_multi_cleanup", a->multi_cleanup, e);
    if (e.empty() && a->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) e = "libcurl did not initialise";
    if (!e.empty()) warn("web requests fail: %s", e.c_str());
    return a;
  }();
  return *api;
}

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
    if (easy) curlApi().easy_cleanup(easy);
    if (multi) curlApi().multi_cleanup(multi);
  }
  bool ready(const CurlApi& api) {
    if (!multi) multi = api.multi_init();
    if (!easy) easy = api.easy_init();
    return multi && easy;
  }
};

}  // namespace

platform::HttpResult CurlTransport::perform(const platform::HttpTransfer& t, const std::atomic<bool>& cancel) {
  platform::HttpResult result;
  const CurlApi& api = curlApi();
  if (!api.error.empty()) {
    result.error = api.error;
    return result;
  }
  thread_local ThreadHandles handles;
  if (!handles.ready(api)) {
    result.error = "cannot start the transfer";
    return result;
  }
  CURLM* multi = handles.multi;
  CURL* easy = handles.easy;
  api.easy_reset(easy);  // the options of the previous transfer go; its connections stay
  char errbuf[CURL_ERROR_SIZE] = {0};
  Body body{&result.body, t.maxReplyBytes};
  api.easy_setopt(easy, CURLOPT_URL, t.url.c_str());
  api.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  api.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  api.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(t.connectTimeout.count()));
  api.easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(t.totalTimeout.count()));
  api.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  api.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  api.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  api.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!t.caFile.empty()) api.easy_setopt(easy, CURLOPT_CAINFO, t.caFile.c_str());
  api.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxReplyBytes));
  api.easy_setopt(easy, CURLOPT_USERAGENT, t.userAgent.c_str());
  api.easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
  api.easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  api.easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);

  CURLcode code = CURLE_OK;
  bool finished = false;
  if (api.multi_add_handle(multi, easy) != CURLM_OK) {
    result.error = "cannot start the transfer";
  } else {
    while (!cancel.load(std::memory_order_acquire)) {
      int running = 0;
      api.multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = api.multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
          code = msg->data.result;
          finished = true;
        }
      }
      if (finished) break;
      api.multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    api.multi_remove_handle(multi, easy);
    if (!finished) {
      result.error = "transfer cancelled";
    } else if (code == CURLE_OK) {
      long status = 0;
      api.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      result.completed = true;
      result.status = status;
    } else {
      // A transfer that failed part way has no usable reply, whatever status line came first.
      result.body.clear();
      result.tooBig = body.tooBig || code == CURLE_FILESIZE_EXCEEDED;
      result.error = errbuf[0] ? errbuf : api.easy_strerror(code);
    }
  }
  // Nothing may point into this call's stack frame once it returns.
  api.easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
  api.easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
  return result;
}

}  // namespace vexel::desktop
