// A tiny HTTP/1.0 server on 127.0.0.1 for download tests: each request is answered on a
// thread of its own by a routing function of the test, after an optional delay that ends
// early when the server stops.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LocalHttpServer {
public:
    // One reply: the status line text, raw extra headers, the body, and a wait before sending it.
    struct Response {
        std::string status = "200 OK";
        std::string headers;  // extra header lines, each ending in \r\n
        std::string body;
        std::chrono::milliseconds delay{0};
    };
    using Router = std::function<Response(const std::string& path)>;

    // addr is zero-initialised, so its port is 0 and the kernel picks a free port; getsockname
    // then reads that port back for Url.
    explicit LocalHttpServer(Router route) : route_(std::move(route)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        listen(fd_, 16);
        thread_ = std::thread([this] { Serve(); });
    }
    // Shutting down and closing the socket makes the blocking accept fail, so Serve returns and
    // its thread can be joined. Setting stop_ also cuts short any reply delay. Handler threads are
    // joined only after the accept thread has ended, so none are added during the loop.
    ~LocalHttpServer() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
        std::lock_guard lock(handlersMutex_);
        for (std::thread& t : handlers_) t.join();
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Counts connections whose handler has started, whether or not they were answered.
    int Requests() const { return requests_; }

private:
    void Serve() {
        while (!stop_) {
            const int c = accept(fd_, nullptr, nullptr);
            // A failed accept, as after shutdown in the destructor, ends the loop.
            if (c < 0) return;
            std::lock_guard lock(handlersMutex_);
            handlers_.emplace_back([this, c] { Handle(c); });
        }
    }
    void Handle(int c) {
        ++requests_;
        char buf[2048];
        const ssize_t n = read(c, buf, sizeof buf - 1);
        const std::string req(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
        // The path is the text after the four-character method prefix, up to the next space. For
        // "GET /a.txt HTTP/1.0" the next space is at index 10, so substr(4, 6) gives "/a.txt".
        const std::size_t end = req.find(' ', 4);
        const std::string path = req.size() > 4 ? req.substr(4, end - 4) : std::string();
        const Response r = route_(path);
        const auto until = std::chrono::steady_clock::now() + r.delay;
        // The delay is polled every 20 ms, so a stopping server ends it within about that time.
        while (!stop_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Content-Length is always computed from the body, so the route must not add its own.
        const std::string out = "HTTP/1.0 " + r.status + "\r\n" + r.headers +
                                "Content-Length: " + std::to_string(r.body.size()) + "\r\n\r\n" +
                                r.body;
        (void)!write(c, out.data(), out.size());
        close(c);
    }

    Router route_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
    std::mutex handlersMutex_;
    std::vector<std::thread> handlers_;
};

}  // namespace testsupport
