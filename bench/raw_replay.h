// The TCP floor: the same request frames exchanged over a plain socket with a head of their own,
// with nothing between the bytes and the clock.
#pragma once

#include <memory>

#include "headsim.h"
#include "operation_frames.h"

class RawReplay {
  public:
    RawReplay();
    ~RawReplay();
    RawReplay(const RawReplay&) = delete;
    RawReplay& operator=(const RawReplay&) = delete;

    bool ok() const { return m_fd >= 0; }
    // The sum of the exchanges' times in milliseconds, each from the first request byte sent to
    // the last response byte read; negative when an exchange failed.
    double ExchangeMs(const Exchanges& exchanges);

  private:
    headsim::Head m_head;
    std::unique_ptr<headsim::TcpServer> m_server;
    int m_fd = -1;
};
