// A private X server (Xvfb) on a free display: the runner's own, and the one a test may kill
// under a program it started.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class PrivateXServer {
  public:
    PrivateXServer() = default;
    ~PrivateXServer() { stop(SIGTERM); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Starts Xvfb, which picks the display number itself; false when it does not come up.
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        // Made before the fork: the child of a program with threads may only call what is safe in
        // a signal handler until it runs the server.
        const std::string fd = std::to_string(fds[1]);
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (m_pid < 0 || number.empty()) {
            stop(SIGKILL);
            return false;
        }
        m_display = ":" + number;
        return true;
    }
    // Ends the server with `signal` (and waits for it); nothing when it is not running.
    void stop(int signal) {
        if (m_pid > 0) {
            kill(m_pid, signal);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }
    const std::string& display() const { return m_display; }
    bool running() const { return m_pid > 0; }

  private:
    pid_t m_pid = -1;
    std::string m_display;
};
