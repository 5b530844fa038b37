// The head on TCP, 127.0.0.1 only. Port 0 picks a free port. One client at a time; a new
// client replaces the old one. Throws std::system_error when it cannot listen.
#pragma once

#include <cstdint>
#include <memory>

namespace headsim {

class Head;

class TcpServer {
  public:
    explicit TcpServer(Head& head, uint16_t port = 0);
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;
    uint16_t port() const;
    // Close the current client connection (the head goes away); the server keeps listening.
    // Takes effect before it returns: the client then reads end of stream.
    void dropClient();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace headsim
