/*
 * Runs a loopback HTTP server whose answer, or lack of one, is chosen by the request path. One
 * thread polls the listening socket and a wake pipe, and gives each accepted connection its own
 * detached thread, which reads one request head, counts it, responds and closes. The counters are
 * atomic, while the per-path table is guarded by the mutex. Since the detached threads use this
 * object, destruction stops and joins the accept thread first, then waits for the active count to
 * reach zero.
 */
#include "tests/services/test_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace vexel::test {

namespace {

// send may take only part of the data, so this loops from where the last call ended. MSG_NOSIGNAL
// turns a client that hung up into a false return instead of a SIGPIPE that would end the test
// program.
bool sendAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

std::string reply(int status, const std::string& body) {
  const char* reason = status == 200   ? "OK"
                       : status == 404 ? "Not Found"
                       : status == 500 ? "Internal Server Error"
                                       : "Status";
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

TestHttpServer::TestHttpServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back below, so test programs
  // running at once do not clash.
  addr.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 1024) != 0)
    throw std::runtime_error("test server: cannot listen");
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("test server: pipe");
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
  stopping_ = true;
  (void)!::write(wake_[1], "x", 1);
  acceptThread_.join();
  // After the join nothing can raise active_ again, so once it reaches zero it stays there and the
  // descriptors can be closed.
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return active_ == 0; });
  ::close(listenFd_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

int TestHttpServer::requestsFor(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = byPath_.find(path);
  // A path never requested counts as 0 and is not added to the table.
  return it == byPath_.end() ? 0 : it->second;
}

int TestHttpServer::closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);  // bound, never listened: the port now refuses
  return ntohs(addr.sin_port);
}

void TestHttpServer::acceptLoop() {
  while (!stopping_) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, 1000) <= 0) continue;
    if (fds[1].revents) break;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    // Raised before the thread starts; otherwise the destructor could see zero while a connection
    // is still waiting to be served.
    ++active_;
    std::thread([this, fd] {
      serve(fd);
      ::close(fd);
      // The count drops under the mutex the destructor waits with, so it cannot see zero and
      // destroy idle_ before the notification is made.
      std::lock_guard<std::mutex> lock(mutex_);
      if (--active_ == 0) idle_.notify_all();
    }).detach();
  }
}

void TestHttpServer::serve(int fd) {
  std::string in;
  char buf[4096];
  // Read the request head.
  while (in.find("\r\n\r\n") == std::string::npos) {
    // Waiting in 50 ms steps instead of blocking in recv lets the thread notice stopping_, so a
    // silent client cannot hold up the destructor.
    pollfd p{fd, POLLIN, 0};
    if (stopping_) return;
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    in.append(buf, std::size_t(n));
    // Tested after each read, because a handshake need not contain the blank line this loop waits
    // for.
    if (static_cast<unsigned char>(in[0]) == 0x16) {
      // A TLS handshake: answer in plain text, as a misconfigured server would.
      ++requests_;
      sendAll(fd, reply(400, "plain HTTP here"));
      return;
    }
    if (in.size() > 65536) return;
  }
  // "GET /ok HTTP/1.1" yields "/ok", the text between the first two spaces. A request line without
  // them keeps "/", which ends in a 404.
  std::string path = "/";
  const std::size_t sp1 = in.find(' ');
  const std::size_t sp2 = in.find(' ', sp1 + 1);
  if (sp1 != std::string::npos && sp2 != std::string::npos) path = in.substr(sp1 + 1, sp2 - sp1 - 1);
  ++requests_;
  {
    // /mix/N paths are counted together, so a soak does not grow the table.
    std::lock_guard<std::mutex> lock(mutex_);
    ++byPath_[path.rfind("/mix/", 0) == 0 ? "/mix/" : path];
  }

  auto stall = [&] {
    // Hold the connection until the client gives up or the server stops.
    while (!stopping_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
  };
  std::string route = path;
  if (path.rfind("/mix/", 0) == 0) {
    const int n = std::atoi(path.c_str() + 5);
    // The three cases never overlap. Among N = 0 to 99, 0 and 50 stall, the ten numbers ending in
    // 3 get a 500, and 7, 32, 57 and 82 close, leaving 84 plain replies. Text that is not a number
    // reads as 0 and stalls.
    route = n % 50 == 0 ? "/stall" : n % 10 == 3 ? "/status/500" : n % 25 == 7 ? "/close" : "";
    if (route.empty()) {
      sendAll(fd, reply(200, "mix " + std::to_string(n)));
      return;
    }
  }
  if (route == "/ok") {
    sendAll(fd, reply(200, "hello"));
  } else if (route.rfind("/status/", 0) == 0) {
    const int status = std::atoi(route.c_str() + 8);
    sendAll(fd, reply(status, "status " + std::to_string(status)));
  } else if (route == "/stall") {
    stall();
  } else if (route == "/huge" || route == "/huge-stream") {
    // 2 MiB is 2097152 bytes, exactly 32 chunks of 65536, so the body matches the announced
    // length. A size that is not a multiple of the chunk would overshoot it.
    const std::size_t size = 2u << 20;
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
    // Without a length, only the closing of the connection tells the client that the body has
    // ended.
    if (route == "/huge") head += "Content-Length: " + std::to_string(size) + "\r\n";
    head += "\r\n";
    if (!sendAll(fd, head)) return;
    const std::string chunk(65536, 'x');
    for (std::size_t sent = 0; sent < size && !stopping_; sent += chunk.size())
      if (!sendAll(fd, chunk)) return;
  } else if (route == "/garbage") {
    sendAll(fd, "THIS IS NOT HTTP\r\n\r\nat all\r\n");
  } else if (route == "/close") {
    // nothing: the connection closes
  } else {
    sendAll(fd, reply(404, "not found"));
  }
}

}  // namespace vexel::test
