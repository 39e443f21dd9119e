#include "engine/network/http_client.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/base/thread_queue.h"

namespace vexel {

// ---------------------------------------------------------------- request / response

HttpRequest::HttpRequest() = default;
HttpRequest::~HttpRequest() = default;

void HttpRequest::setResponseCallback(Ref* target, HttpResponseCallback callback) {
  target_ = RefPtr<Ref>(target);
  callback_ = std::move(callback);
}

HttpResponse::HttpResponse(HttpRequest* request) : request_(request) {}
HttpResponse::~HttpResponse() = default;

// ---------------------------------------------------------------- client

namespace {

HttpClient* g_client = nullptr;

// One transfer. The worker thread sees only this plain data, never a Ref object: reference
// counts are not atomic, so every retain and release stays on the drawing thread.
struct Job {
  uint64_t id = 0;
  std::string url;
  long connectMs = 0;
  long totalMs = 0;
  std::size_t maxBytes = 0;
  std::string caFile;
  bool accepted = false;  // handed to the worker (counted against maxPending)
  // result
  long status = 0;
  bool succeed = false;
  std::vector<char> data;
  std::string error;
  bool tooBig = false;
  CURL* easy = nullptr;
  char errbuf[CURL_ERROR_SIZE] = {0};
};

std::size_t writeBody(char* ptr, std::size_t size, std::size_t nmemb, void* user) {
  Job* job = static_cast<Job*>(user);
  const std::size_t n = size * nmemb;
  if (job->data.size() + n > job->maxBytes) {
    job->tooBig = true;
    return 0;  // makes libcurl abort the transfer with CURLE_WRITE_ERROR
  }
  job->data.insert(job->data.end(), ptr, ptr + n);
  return n;
}

bool schemeAllowed(const std::string& url) {
  return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

void postDelivery() {
  DrawThreadQueue::instance().post([] {
    if (g_client) g_client->dispatchResponses();
  });
}

}  // namespace

struct HttpClient::Impl {
  // --- drawing thread only ---
  std::unordered_map<uint64_t, RefPtr<HttpRequest>> inflight;  // sent, reply not yet delivered
  std::size_t accepted = 0;  // of those, handed to the worker (counted against maxPending)
  uint64_t lastId = 0;
  bool offline = false;

  // --- shared with the worker, under mutex ---
  mutable std::mutex mutex;
  HttpClientSettings settings;
  std::deque<std::unique_ptr<Job>> queued;
  std::deque<std::unique_ptr<Job>> done;
  bool stopping = false;

  // --- worker ---
  CURLM* multi = nullptr;
  std::thread worker;

  ~Impl() { stop(); }

  void startWorker() {
    if (worker.joinable()) return;
    static std::once_flag curlInit;
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
    worker = std::thread([this] { run(); });
  }

  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    if (worker.joinable()) {
      curl_multi_wakeup(multi);
      worker.join();
    }
    if (multi) {
      curl_multi_cleanup(multi);
      multi = nullptr;
    }
    queued.clear();
    done.clear();
  }

  void finish(std::unique_ptr<Job> job) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      done.push_back(std::move(job));
    }
    postDelivery();
  }

  CURL* makeEasy(Job& job) {
    CURL* easy = curl_easy_init();
    if (!easy) return nullptr;
    curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, job.connectMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, job.totalMs);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, job.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBytes));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "vexel-http/1");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &job);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job.errbuf);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &job);
    return easy;
  }

  void complete(Job& job, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK) {
      job.status = status;
      job.succeed = status >= 200 && status < 300;
      if (!job.succeed) job.error = "HTTP status " + std::to_string(status);
    } else {
      // A transfer that failed part way has no usable reply, whatever status line came first.
      job.status = 0;
      job.succeed = false;
      job.data.clear();
      if (job.tooBig || code == CURLE_FILESIZE_EXCEEDED) {
        job.error = "reply larger than " + std::to_string(job.maxBytes) + " bytes";
      } else {
        job.error = job.errbuf[0] ? job.errbuf : curl_easy_strerror(code);
      }
    }
  }

  void run() {
    std::vector<std::unique_ptr<Job>> active;
    while (true) {
      std::vector<std::unique_ptr<Job>> starting;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) break;
        while (!queued.empty() && active.size() + starting.size() < std::max<std::size_t>(1, settings.maxParallel)) {
          starting.push_back(std::move(queued.front()));
          queued.pop_front();
        }
      }
      for (auto& job : starting) {
        job->easy = makeEasy(*job);
        if (!job->easy || curl_multi_add_handle(multi, job->easy) != CURLM_OK) {
          if (job->easy) curl_easy_cleanup(job->easy);
          job->easy = nullptr;
          job->error = "cannot start the transfer";
          finish(std::move(job));
          continue;
        }
        active.push_back(std::move(job));
      }
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;
        auto it = std::find_if(active.begin(), active.end(), [&](const auto& j) { return j->easy == easy; });
        curl_multi_remove_handle(multi, easy);
        if (it == active.end()) {
          curl_easy_cleanup(easy);
          continue;
        }
        std::unique_ptr<Job> job = std::move(*it);
        active.erase(it);
        complete(*job, code);
        curl_easy_cleanup(job->easy);
        job->easy = nullptr;
        finish(std::move(job));
      }
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Shutting down: abort whatever is still running; the drawing thread drops the requests.
    for (auto& job : active) {
      curl_multi_remove_handle(multi, job->easy);
      curl_easy_cleanup(job->easy);
    }
  }
};

HttpClient* HttpClient::getInstance() {
  if (!g_client) g_client = new HttpClient();
  return g_client;
}

void HttpClient::destroyInstance() {
  HttpClient* c = g_client;
  g_client = nullptr;
  delete c;
}

std::size_t HttpClient::requestsInFlight() { return g_client ? g_client->impl_->inflight.size() : 0; }

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
  impl_->stop();
  // Undelivered requests (and the targets they keep) are released here, on the drawing thread.
  impl_->inflight.clear();
}

void HttpClient::setSettings(const HttpClientSettings& settings) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->settings = settings;
}

HttpClientSettings HttpClient::getSettings() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->settings;
}

void HttpClient::setTimeoutForConnect(int seconds) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->settings.connectTimeout = std::chrono::seconds(std::max(1, seconds));
}

void HttpClient::setTimeoutForRead(int seconds) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->settings.totalTimeout = std::chrono::seconds(std::max(1, seconds));
}

void HttpClient::setOffline(bool offline) { impl_->offline = offline; }
bool HttpClient::isOffline() const { return impl_->offline; }

void HttpClient::send(HttpRequest* request) {
  if (!request) return;
  Impl& m = *impl_;
  const char* method = "GET";
  switch (request->getRequestType()) {
    case HttpRequest::Type::GET:
      method = "GET";
      break;
    case HttpRequest::Type::POST:
      method = "POST";
      break;
    case HttpRequest::Type::PUT:
      method = "PUT";
      break;
    case HttpRequest::Type::DELETE:
      method = "DELETE";
      break;
    case HttpRequest::Type::UNKNOWN:
      method = "UNKNOWN";
      break;
  }
  Trace::instance().event("http",
                          std::string(method) + " " + request->getUrl() + " tag=" + Trace::quote(request->getTag()));

  auto job = std::make_unique<Job>();
  job->id = ++m.lastId;
  job->url = request->getUrl();
  m.inflight.emplace(job->id, RefPtr<HttpRequest>(request));

  HttpClientSettings settings = getSettings();
  std::string refusal;
  if (request->getRequestType() != HttpRequest::Type::GET) {
    refusal = "only GET requests are supported";
  } else if (!schemeAllowed(job->url)) {
    refusal = "only http:// and https:// addresses are accepted";
  } else if (m.offline) {
    refusal = "network disabled";
  } else if (m.accepted >= settings.maxPending) {
    refusal = "request queue full (" + std::to_string(settings.maxPending) + " in flight)";
  }
  if (!refusal.empty()) {
    // Answered at the next frame, like any other reply, so the caller never sees its callback
    // run inside send().
    job->error = refusal;
    {
      std::lock_guard<std::mutex> lock(m.mutex);
      m.done.push_back(std::move(job));
    }
    postDelivery();
    return;
  }
  job->connectMs = long(settings.connectTimeout.count());
  job->totalMs = long(settings.totalTimeout.count());
  job->maxBytes = settings.maxReplyBytes;
  job->caFile = settings.caFile;
  job->accepted = true;
  ++m.accepted;
  m.startWorker();
  bool repliesWaiting;
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    m.queued.push_back(std::move(job));
    repliesWaiting = !m.done.empty();
  }
  curl_multi_wakeup(m.multi);
  // Replies whose delivery task was discarded (the director's teardown clears the queue) go
  // out with the next frame instead of waiting for another transfer to finish.
  if (repliesWaiting) postDelivery();
}

std::size_t HttpClient::dispatchResponses() {
  Impl& m = *impl_;
  std::vector<std::unique_ptr<Job>> ready;
  bool more = false;
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    const std::size_t budget = std::max<std::size_t>(1, m.settings.repliesPerFrame);
    while (!m.done.empty() && ready.size() < budget) {
      ready.push_back(std::move(m.done.front()));
      m.done.pop_front();
    }
    more = !m.done.empty();
  }
  if (more) postDelivery();  // the rest goes out at the next frame
  std::size_t delivered = 0;
  for (auto& job : ready) {
    auto it = m.inflight.find(job->id);
    if (it == m.inflight.end()) continue;
    RefPtr<HttpRequest> request = it->second;
    m.inflight.erase(it);
    if (job->accepted && m.accepted > 0) --m.accepted;
    RefPtr<HttpResponse> response(new HttpResponse(request.get()));
    response->release();  // the RefPtr holds the only reference
    response->setResponseCode(job->status);
    response->setSucceed(job->succeed);
    response->setResponseData(std::move(job->data));
    response->setErrorBuffer(job->error);
    Trace::instance().event("http", "reply " + std::to_string(job->status) + " tag=" + Trace::quote(request->getTag()));
    HttpResponseCallback callback = request->getCallback();
    if (callback) callback(this, response.get());
    request->target_ = RefPtr<Ref>();
    ++delivered;
    if (g_client != this) break;  // the callback shut the client down
  }
  return delivered;
}

}  // namespace vexel
