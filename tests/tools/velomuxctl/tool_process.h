// Runs the velomuxctl program as a separate process, as an operator or a script would.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace velomuxctl_test {

struct Finished {
    int exitStatus = -1;  // -1 when ended by a signal
    int signal = 0;       // the signal that ended it, or 0
    std::string out;
    std::string err;
};

// Where the tool's standard output goes: read back by the test, a full disk, a pipe whose
// reader has gone, or nowhere: started with it and the standard input closed (`<&- >&-`), so
// that the first descriptors the tool opens would take their numbers.
enum class Output { Captured, DevFull, ClosedPipe, Closed };

class ToolProcess {
  public:
    // Starts velomuxctl with `args`. `env` adds to (or, with an empty value, removes from) the
    // test's own environment. Standard error is read back, or goes to `errorTo` when that is a
    // descriptor (a terminal, say).
    ToolProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                Output output = Output::Captured, int errorTo = -1);
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    void Signal(int signal) const;
    // Collects the output until the program ends (killed after 20 s).
    Finished Wait();

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

// Starts, waits, returns.
Finished RunTool(const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env = {},
                 Output output = Output::Captured);

}  // namespace velomuxctl_test
