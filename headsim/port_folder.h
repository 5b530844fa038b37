// A private port folder: maps COM n to a device path by a symbolic link `comN`, and points
// $VELOMUX_PORTS at the folder for as long as the object lives (the previous value, or its
// absence, comes back afterwards). Throws std::system_error when the folder or a link cannot be
// made.
#pragma once

#include <string>

namespace headsim {

class PortFolder {
  public:
    PortFolder();
    ~PortFolder();
    PortFolder(const PortFolder&) = delete;
    PortFolder& operator=(const PortFolder&) = delete;
    void map(int comNumber, const std::string& devicePath);  // replaces an earlier mapping
    const std::string& path() const;

  private:
    std::string path_;
    bool hadPrevious_ = false;
    std::string previous_;
};

}  // namespace headsim
