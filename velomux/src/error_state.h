// One head's error state: the class and code of the last failure recorded on it. A success does
// not clear it.
#pragma once

#include <atomic>
#include <cstdint>

namespace velomux {

class ErrorState {
  public:
    void Record(int32_t errorClass, int32_t errorCode);
    void Read(int32_t& errorClass, int32_t& errorCode) const;

  private:
    // Class and code in one word, so a reader on another thread never sees the class of one
    // failure with the code of another.
    std::atomic<uint64_t> word_{0};
};

}  // namespace velomux
