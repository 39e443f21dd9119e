#pragma once
// The web client: GET requests sent by worker threads, replies delivered on the drawing
// thread. The transfers themselves go through the platform's HttpTransport
// (engine/platform/platform.h; libcurl on the desktop, engine/desktop); with none registered
// every request gets an error reply.
//
// send() only queues: it never blocks and never touches the network on the calling thread.
// Worker threads (at most maxParallel) run the transfers, and each finished one is handed back
// through DrawThreadQueue, so the reply callback runs on the drawing thread at the start of a
// frame. Every request sent gets exactly one reply, successful or not:
//   - status 0 and an error text for transport failures (refused, timeout, TLS, malformed
//     reply, reply larger than the cap), for URLs that are not http:// or https://, and when
//     the queue is full (the reply then comes at the next frame);
//   - the HTTP status otherwise; isSucceed() is true for 2xx statuses only.
// The request keeps its callback target alive (retained) until its reply has been delivered.
// At most maxPending() requests are in flight (queued, transferring or waiting for delivery);
// a further request is refused at once with an error reply, so a dead network can neither pile
// up requests nor hold a frame. Transfers have a connect and a total timeout, follow no
// redirects, verify TLS peers and host names, and use only http and https.
//
// Traced: `http GET URL tag="T"` when a request is sent, `http reply STATUS tag="T"` when its
// reply is delivered.
//
//   auto* request = new HttpRequest();
//   request->setUrl(url);
//   request->setRequestType(HttpRequest::Type::GET);
//   request->setTag("POST test1");
//   request->setResponseCallback(this, [](HttpClient* client, HttpResponse* response) { ... });
//   HttpClient::getInstance()->send(request);
//   request->release();

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"

namespace vexel {

class HttpClient;
class HttpResponse;

using HttpResponseCallback = std::function<void(HttpClient*, HttpResponse*)>;

class HttpRequest : public Ref {
 public:
  enum class Type { GET, POST, PUT, DELETE, UNKNOWN };

  HttpRequest();
  ~HttpRequest() override;

  void setUrl(const std::string& url) { url_ = url; }
  const std::string& getUrl() const { return url_; }
  void setRequestType(Type type) { type_ = type; }
  Type getRequestType() const { return type_; }
  void setTag(const std::string& tag) { tag_ = tag; }
  const char* getTag() const { return tag_.c_str(); }
  // `target` (may be null) is retained until the reply has been delivered.
  void setResponseCallback(Ref* target, HttpResponseCallback callback);
  Ref* getTarget() const { return target_.get(); }
  const HttpResponseCallback& getCallback() const { return callback_; }

 private:
  friend class HttpClient;
  std::string url_;
  Type type_ = Type::GET;
  std::string tag_;
  RefPtr<Ref> target_;
  HttpResponseCallback callback_;
};

class HttpResponse : public Ref {
 public:
  explicit HttpResponse(HttpRequest* request);
  ~HttpResponse() override;

  HttpRequest* getHttpRequest() const { return request_.get(); }
  long getResponseCode() const { return code_; }
  bool isSucceed() const { return succeed_; }
  std::vector<char>* getResponseData() { return &data_; }
  const char* getErrorBuffer() const { return error_.c_str(); }

  void setResponseCode(long code) { code_ = code; }
  void setSucceed(bool ok) { succeed_ = ok; }
  void setResponseData(std::vector<char> data) { data_ = std::move(data); }
  void setErrorBuffer(const std::string& text) { error_ = text; }

 private:
  RefPtr<HttpRequest> request_;
  long code_ = 0;
  bool succeed_ = false;
  std::vector<char> data_;
  std::string error_;
};

struct HttpClientSettings {
  std::chrono::milliseconds connectTimeout{5000};
  std::chrono::milliseconds totalTimeout{15000};
  std::size_t maxReplyBytes = 1 << 20;  // a longer reply is an error reply
  std::size_t maxPending = 64;          // requests in flight; more are refused
  std::size_t maxParallel = 8;          // transfers running at once
  std::size_t repliesPerFrame = 32;     // replies delivered per drawing-thread drain
  std::string caFile;                   // trusted certificates (PEM); empty: the system's
};

class HttpClient {
 public:
  // Drawing thread. The first call starts the worker thread.
  static HttpClient* getInstance();
  // Stops the worker (aborting transfers in flight) and releases every request not yet
  // delivered, without calling its callback. Safe with requests in flight; returns promptly.
  // The next getInstance() starts afresh. For the director's teardown and the runner's exit.
  static void destroyInstance();
  // Requests in flight (queued, transferring or waiting for delivery); 0 when no client exists.
  static std::size_t requestsInFlight();

  // Settings for the next transfers (timeouts, caps). Drawing thread.
  void setSettings(const HttpClientSettings& settings);
  HttpClientSettings getSettings() const;
  void setTimeoutForConnect(int seconds);
  void setTimeoutForRead(int seconds);
  // Offline: nothing is sent; every request gets an error reply ("network disabled") at the
  // next frame. Makes runs without a network deterministic.
  void setOffline(bool offline);
  bool isOffline() const;

  // Queues a request (retained until its reply is delivered). Never blocks.
  void send(HttpRequest* request);
  // Delivers the replies that are ready (at most repliesPerFrame); the client also arranges
  // this itself through DrawThreadQueue. Returns the number delivered.
  std::size_t dispatchResponses();

  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

 private:
  HttpClient();
  ~HttpClient();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vexel
