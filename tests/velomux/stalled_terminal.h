// A pseudo-terminal for the frame trace to write to, which the test can stall as an operator's
// terminal stalls: nobody reads it (its queue fills up), or it is paused as Ctrl+S (XOFF) pauses
// it. The test holds the master (the reader's side) and a descriptor of its own on the slave.
#pragma once

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace trace_test {

enum class Stall { NobodyReads, Paused };

class StalledTerminal {
  public:
    StalledTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            throw std::runtime_error("cannot open a pseudo-terminal");
        }
        path_ = ptsname(master_);
        slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios raw{};
        if (slave_ < 0 || tcgetattr(slave_, &raw) != 0) {
            throw std::runtime_error("cannot open the pseudo-terminal's slave");
        }
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~StalledTerminal() {
        close(slave_);
        close(master_);
    }
    StalledTerminal(const StalledTerminal&) = delete;
    StalledTerminal& operator=(const StalledTerminal&) = delete;

    const std::string& path() const { return path_; }
    int slave() const { return slave_; }

    // Everything written since the last read, as the reader gets it.
    std::string Drain() const {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

    // What the reader takes of it now, at most `most` bytes.
    std::string Read(size_t most) const {
        std::string text(most, '\0');
        const ssize_t n = read(master_, text.data(), most);
        text.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return text;
    }

    // From now on the terminal takes not one byte; what it held before is thrown away.
    void Stop(Stall stall) const {
        Drain();
        if (stall == Stall::Paused) {
            tcflow(slave_, TCOOFF);
            return;
        }
        // The terminal moves what it holds on to its reader's queue in the background, making
        // room again, so it is full only once a pause has made no room.
        const std::string block(4096, '.');
        for (bool took = true; took;) {
            took = false;
            while (write(slave_, block.data(), block.size()) > 0) {
                took = true;
            }
            while (write(slave_, ".", 1) > 0) {
                took = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // Takes bytes again; what it held is thrown away.
    void Release() const {
        tcflow(slave_, TCOON);
        Drain();
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

inline const char* StallName(Stall stall) {
    return stall == Stall::Paused ? "paused (XOFF)" : "nobody reads";
}

}  // namespace trace_test
