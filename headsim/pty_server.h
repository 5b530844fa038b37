// The head on a pseudo-terminal. The library opens slavePath() as its serial device. A worker
// thread reads requests from the master side and answers them (with the acceptance byte 0x02
// as byte 0 of the response frame, or 0x15 for a refusal, after which the frame comes again).
// Bytes before a frame start (0x02 0x80) are skipped; a partial frame after which nothing
// arrives for 1 s is dropped. Throws std::system_error when the pseudo-terminal cannot be made.
#pragma once

#include <memory>
#include <string>

namespace headsim {

class Head;

class PtyServer {
  public:
    explicit PtyServer(Head& head);
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;
    const std::string& slavePath() const;
    // The head vanishes: the master side is closed; the slave then reports a hang-up. Returns
    // once the master is closed.
    void vanish();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace headsim
