// One head's connection for the life of the tool, on a head handle of its own.
#pragma once

#include <string>

#include "invocation.h"
#include "velomux.h"

namespace velomuxctl {

class Connection {
  public:
    // Opens `target` on `head`; a serial target opens COM `comNumber` (the private port folder's
    // number for a device). Throws LinkFailure when the line cannot be opened.
    Connection(VelomuxHead* head, const Target& target, int comNumber);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // "COM3", "/dev/ttyUSB0", "192.168.0.10:2000"
    static std::string Describe(const Target& target);

  private:
    VelomuxHead* head_;
};

}  // namespace velomuxctl
