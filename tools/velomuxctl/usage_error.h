// A command line the tool refuses before it opens the line: exit status 2, nothing sent.
#pragma once

#include <stdexcept>
#include <string>

namespace velomuxctl {

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace velomuxctl
