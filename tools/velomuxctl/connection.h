// The library's one connection for the life of the tool. A device path reaches the library as
// COM1 of a private port folder (a temporary folder holding the link com1, which $VELOMUX_PORTS
// names), removed again when the connection closes.
#pragma once

#include <string>

#include "invocation.h"

namespace velomuxctl {

class Connection {
  public:
    // Throws LinkFailure when the line cannot be opened, std::runtime_error when the port folder
    // cannot be made.
    explicit Connection(const Target& target);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // "COM3", "/dev/ttyUSB0", "192.168.0.10:2000"
    static std::string Describe(const Target& target);

  private:
    void RemovePortFolder();
    std::string folder_;
    std::string link_;
};

}  // namespace velomuxctl
