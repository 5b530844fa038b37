// A library call that did not succeed, and the sentence that tells the operator why.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "velomux.h"

namespace velomuxctl {

// Thrown by Check when a call returns anything but 0. Carries the library's result and the head's
// error state read right after the call.
class LinkFailure : public std::runtime_error {
  public:
    LinkFailure(const std::string& step, int32_t result, int32_t errorClass, int32_t errorCode);
    int32_t result() const { return result_; }
    int32_t errorClass() const { return errorClass_; }
    int32_t errorCode() const { return errorCode_; }

  private:
    int32_t result_;
    int32_t errorClass_;
    int32_t errorCode_;
};

// Returns when `result` of a call on `head` is 0; otherwise throws LinkFailure for `step`
// ("reading the versions").
void Check(VelomuxHead* head, int32_t result, const char* step);

// "the head did not answer within 5 s (1004), error class 1" and the like.
std::string DescribeError(int32_t errorClass, int32_t errorCode);

}  // namespace velomuxctl
