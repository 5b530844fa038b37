// The same request frames exchanged with a head of their own over a bare channel, with nothing
// between the bytes and the clock: over TCP the floor of an operation, on the paced
// pseudo-terminal what the line itself costs beyond its wire time.
#pragma once

#include <memory>

#include "head.h"
#include "operation_frames.h"
#include "panel_rig.h"
#include "pty_server.h"
#include "tcp_server.h"

class RawReplay {
  public:
    explicit RawReplay(Line line);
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
    std::unique_ptr<headsim::PtyServer> m_pty;
    int m_fd = -1;
};
