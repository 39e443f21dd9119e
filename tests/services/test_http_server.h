#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the web client tests: one thread a connection,
// "Connection: close" on every reply. Paths:
//   /ok                 200 "hello"
//   /status/N           status N, body "status N"
//   /stall              reads the request, never answers (until the client hangs up)
//   /huge               200 with Content-Length 2 MiB, then the body
//   /huge-stream        200 without a length, 2 MiB streamed, then close
//   /garbage            a reply that is not HTTP
//   /close              closes without a reply
//   /mix/N              by N: stall (N % 50 == 0), 500 (N % 10 == 3), close (N % 25 == 7), else 200 "mix N"
//   anything else       404

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace vexel::test {

class TestHttpServer {
 public:
  TestHttpServer();
  ~TestHttpServer();
  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Connections accepted so far, and requests read.
  int connections() const { return connections_; }
  int requests() const { return requests_; }
  int requestsFor(const std::string& path) const;  // all /mix/N count as "/mix/"
  int openConnections() const { return active_; }

  // A port on 127.0.0.1 with nobody listening (connections are refused).
  static int closedPort();

 private:
  void acceptLoop();
  void serve(int fd);

  int listenFd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::thread acceptThread_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> requests_{0};
  std::atomic<int> active_{0};
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::map<std::string, int> byPath_;
};

}  // namespace vexel::test
