// One game controller drives at most one head: a panel claims the controller it reads, and the
// claim is seen by every panel of the user, in any process. A claim is a lock on a small file
// per controller in the user's runtime folder, holding the name of the head whose panel has it;
// it ends with its object, and with the process however that ends.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace support {

class ControllerClaim {
  public:
    virtual ~ControllerClaim() = default;
};

struct ClaimResult {
    // Set when the controller is now this caller's.
    std::unique_ptr<ControllerClaim> claim;
    // Whether another claim holds the controller; `holder` is then that panel's head name (empty
    // for the panel without one), or nullopt when the holder has not written it yet.
    bool heldElsewhere = false;
    std::optional<std::string> holder;
    // Otherwise why no claim could be made (the file cannot be created, is not a regular file of
    // this user, cannot be written).
    std::string error;
};

// The claim file's name for the controller `key`: the key hex-encoded, so that no name a
// controller reports can reach outside the folder or clash with another file there.
std::string ClaimFileName(const std::string& key);

// Claims the controller `key` for the panel of head `holder` in `folder` (UTF-8), without
// waiting. The file is never followed through a link, and a file that is not a regular one (a
// pipe, a device) is refused before it is opened.
ClaimResult ClaimController(const std::string& folder, const std::string& key,
                            const std::string& holder);

}  // namespace support
