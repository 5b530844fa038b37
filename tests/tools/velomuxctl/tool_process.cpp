/*
 * Starts velomuxctl with posix_spawn and gathers what it prints and how it ends. The constructor
 * prepares pipes, redirections, signal state and environment, then keeps only the read ends. Wait
 * drains both pipes together and then reaps the child; Signal may be used between the two. If Wait
 * is never called, the destructor kills and reaps the process, so no child outlives its object.
 */
#include "tool_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace velomuxctl_test {
namespace {

// Inherited entries named in `changes` are dropped first and the new values appended after, so no
// changed name appears twice.
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (changes.count(name) == 0) {
            env.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            env.push_back(name + "=" + value);
        }
    }
    return env;
}

// The pointers refer into `texts`, which must stay alive and unchanged until the spawn. The
// closing null is the end mark that argv and envp need.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, Output output,
                         int errorTo) {
    int out[2];
    int err[2];
    // Close-on-exec keeps the original pipe descriptors out of the tool; the copies that dup2
    // makes on the standard numbers do not inherit the flag.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output == Output::DevFull) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
    } else if (output == Output::Closed) {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    }
    if (output != Output::Captured) {
        close(out[0]);  // nobody reads: the writer meets EPIPE (or, with /dev/full, ENOSPC)
        out[0] = -1;
    }
    posix_spawn_file_actions_adddup2(&actions, errorTo >= 0 ? errorTo : err[1], STDERR_FILENO);
    if (output == Output::Closed) {
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    // The test runner may have blocked or ignored signals; the tool starts as from a shell.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Signals set to be ignored stay ignored across an exec, so each is reset to its default.
    // SIGKILL and SIGSTOP are left out because their handling cannot be changed.
    for (int s = 1; s <= SIGRTMAX; ++s) {
        if (s != SIGKILL && s != SIGSTOP) {
            sigaddset(&defaults, s);
        }
    }
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argv{VELOMUXCTL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = Environment(env);
    auto argvPointers = Pointers(argv);
    auto envPointers = Pointers(envp);
    const int spawned = posix_spawn(&pid_, VELOMUXCTL_PATH, &actions, &attributes,
                                    argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent must give up its write ends, or the pipes would never report end of file and Wait
    // would run into its time limit.
    close(out[1]);
    close(err[1]);
    // Stderr goes to the caller's descriptor, so there is nothing to read; -1 tells Wait to skip
    // this stream.
    if (errorTo >= 0) {
        close(err[0]);
        err[0] = -1;
    }
    out_ = out[0];
    err_ = err[0];
    // posix_spawn returns the error number itself and does not report through errno.
    if (spawned != 0) {
        throw std::runtime_error(std::string("cannot start velomuxctl: ") + std::strerror(spawned));
    }
}

// pid_ is positive only while the child has not been reaped, so after Wait just the descriptors
// are left to handle.
ToolProcess::~ToolProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {out_, err_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

// Call this before Wait, which reaps the child and clears pid_.
void ToolProcess::Signal(int signal) const {
    kill(pid_, signal);
}

Finished ToolProcess::Wait() {
    Finished finished;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Both pipes are polled at once: reading one to its end first could block the tool on the
    // other when that fills up. A stream already closed is -1, which poll ignores.
    while (out_ >= 0 || err_ >= 0) {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        // The time left is worked out anew on each pass, so steady output does not extend the 20
        // s. Output read before the kill is kept.
        if (left.count() <= 0 || poll(fds, 2, static_cast<int>(left.count())) <= 0) {
            kill(pid_, SIGKILL);
            break;
        }
        for (int k = 0; k < 2; ++k) {
            int& fd = k == 0 ? out_ : err_;
            if (fd < 0 || fds[k].revents == 0) {
                continue;
            }
            char buffer[4096];
            // A hangup also sets revents, and read then returns first any remaining data and
            // finally 0, which closes the stream.
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                (k == 0 ? finished.out : finished.err).append(buffer, static_cast<size_t>(n));
            } else {
                close(fd);
                fd = -1;
            }
        }
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    // Marks the child as reaped, so the destructor does not signal a number the system may have
    // given to another process.
    pid_ = -1;
    if (WIFEXITED(status)) {
        finished.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        finished.signal = WTERMSIG(status);
    }
    return finished;
}

Finished RunTool(const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env, Output output) {
    ToolProcess process(args, env, output);
    return process.Wait();
}

}  // namespace velomuxctl_test
