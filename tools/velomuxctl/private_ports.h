// Serial devices given by their path reach the library as COM ports of a private port folder: a
// temporary folder of links comN, which $VELOMUX_PORTS names for the life of the tool, removed
// again at the end. COM ports given by number keep their number there, linked to the device the
// user's own port folder (or /dev/ttyS(N-1)) gives them, so both kinds open side by side.
#pragma once

#include <string>
#include <vector>

#include "invocation.h"

namespace velomuxctl {

class PrivatePorts {
  public:
    // Makes the folder when any target is a device. Throws std::runtime_error when the folder or
    // a link cannot be made; nothing is left behind then.
    explicit PrivatePorts(const std::vector<Target>& targets);
    ~PrivatePorts();
    PrivatePorts(const PrivatePorts&) = delete;
    PrivatePorts& operator=(const PrivatePorts&) = delete;

    // The COM number the library opens for targets[index] (a serial target).
    int ComNumber(size_t index) const { return numbers_[index]; }

  private:
    void Link(const std::string& to, int number, const std::string& named);
    void Remove();

    std::string folder_;
    std::vector<std::string> links_;
    std::vector<int> numbers_;
};

}  // namespace velomuxctl
