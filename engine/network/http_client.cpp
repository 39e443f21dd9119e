#include "engine/network/http_client.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/base/thread_queue.h"
#include "engine/director/engine_context.h"
#include "engine/platform/platform.h"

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

// One transfer. The worker threads see only this plain data, never a Ref object: reference
// counts are not atomic, so every retain and release stays on the drawing thread.
struct Job {
  uint64_t id = 0;
  platform::HttpTransfer transfer;
  std::shared_ptr<platform::HttpTransport> transport;
  bool accepted = false;  // handed to the workers (counted against maxPending)
  // result
  long status = 0;
  bool succeed = false;
  std::vector<char> data;
  std::string error;
};

bool schemeAllowed(const std::string& url) {
  return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

void postDelivery() {
  DrawThreadQueue::instance().post([] {
    if (g_client) g_client->dispatchResponses();
  });
}

// The transport's result as the reply the client delivers.
void complete(Job& job, platform::HttpResult result) {
  if (result.completed) {
    job.status = result.status;
    job.succeed = result.status >= 200 && result.status < 300;
    job.data = std::move(result.body);
    if (!job.succeed) job.error = "HTTP status " + std::to_string(result.status);
  } else {
    job.status = 0;
    job.succeed = false;
    job.data.clear();
    job.error = result.tooBig          ? "reply larger than " + std::to_string(job.transfer.maxReplyBytes) + " bytes"
                : result.error.empty() ? std::string("transfer failed")
                                       : result.error;
  }
}

}  // namespace

struct HttpClient::Impl {
  // --- drawing thread only ---
  std::unordered_map<uint64_t, RefPtr<HttpRequest>> inflight;  // sent, reply not yet delivered
  std::size_t accepted = 0;  // of those, handed to the workers (counted against maxPending)
  uint64_t lastId = 0;
  bool offline = false;
  std::vector<std::thread> workers;  // at most settings.maxParallel, started as needed

  // --- shared with the workers, under mutex ---
  mutable std::mutex mutex;
  std::condition_variable wake;
  HttpClientSettings settings;
  std::deque<std::unique_ptr<Job>> queued;
  std::deque<std::unique_ptr<Job>> done;
  std::size_t idle = 0;  // workers waiting for a job
  bool stopping = false;
  // Set at shutdown: transfers in flight end early (the transport polls it).
  std::atomic<bool> cancel{false};

  ~Impl() { stop(); }

  // Drawing thread, with `mutex` held: one more worker when none is idle and the cap allows.
  void addWorkerIfNeeded() {
    if (idle > 0 || workers.size() >= std::max<std::size_t>(1, settings.maxParallel)) return;
    workers.emplace_back([this] { run(); });
  }

  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    cancel.store(true, std::memory_order_release);
    wake.notify_all();
    for (std::thread& w : workers) w.join();
    workers.clear();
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

  void run() {
    while (true) {
      std::unique_ptr<Job> job;
      {
        std::unique_lock<std::mutex> lock(mutex);
        ++idle;
        wake.wait(lock, [this] { return stopping || !queued.empty(); });
        --idle;
        if (stopping) return;
        job = std::move(queued.front());
        queued.pop_front();
      }
      complete(*job, job->transport->perform(job->transfer, cancel));
      // Shutting down: the drawing thread drops the requests; nothing is delivered.
      if (cancel.load(std::memory_order_acquire)) return;
      finish(std::move(job));
    }
  }
};

HttpClient* HttpClient::getInstance() {
  if (!g_client) {
    g_client = new HttpClient();
    EngineContext::own(EngineContext::Service::Web, &HttpClient::destroyInstance);
  }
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
  job->transfer.url = request->getUrl();
  m.inflight.emplace(job->id, RefPtr<HttpRequest>(request));

  HttpClientSettings settings = getSettings();
  std::string refusal;
  if (request->getRequestType() != HttpRequest::Type::GET) {
    refusal = "only GET requests are supported";
  } else if (!schemeAllowed(job->transfer.url)) {
    refusal = "only http:// and https:// addresses are accepted";
  } else if (m.offline) {
    refusal = "network disabled";
  } else if (m.accepted >= settings.maxPending) {
    refusal = "request queue full (" + std::to_string(settings.maxPending) + " in flight)";
  } else if (!(job->transport = platform::backends().http)) {
    refusal = "no HTTP transport on this platform";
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
  job->transfer.connectTimeout = settings.connectTimeout;
  job->transfer.totalTimeout = settings.totalTimeout;
  job->transfer.maxReplyBytes = settings.maxReplyBytes;
  job->transfer.caFile = settings.caFile;
  job->accepted = true;
  ++m.accepted;
  bool repliesWaiting;
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    m.queued.push_back(std::move(job));
    repliesWaiting = !m.done.empty();
    m.addWorkerIfNeeded();
  }
  m.wake.notify_one();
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
