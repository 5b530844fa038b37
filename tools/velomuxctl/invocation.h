// The command line: how to reach the heads, the output form, and the command with its words.
//
//   velomuxctl [--com N | --device PATH | --lan ADDRESS[:PORT]]... [--json] [--trace]
//              COMMAND [ARG...]
#pragma once

#include <string>
#include <vector>

namespace velomuxctl {

struct Target {
    enum class Kind { Com, Device, Lan };
    Kind kind = Kind::Com;
    int com = 1;          // Kind::Com
    std::string device;   // Kind::Device
    std::string address;  // Kind::Lan: dotted IPv4
    int port = 2000;      // Kind::Lan
};

// The head's name at the start of its result lines: "com3", "/dev/ttyUSB0", "192.168.0.10"
// (with ":PORT" when the port is not the head's own 2000).
std::string HeadName(const Target& target);

struct Invocation {
    // In the order given; COM 1 alone when none is given. Never the same head twice.
    std::vector<Target> targets;
    bool json = false;
    bool trace = false;
    bool help = false;  // --help: for the program, or for `command` when one is given
    bool version = false;
    std::string command;
    std::vector<std::string> args;
};

// Throws UsageError. Options come before the command; "--help" after it asks for its help.
Invocation ParseInvocation(int argc, char** argv);

}  // namespace velomuxctl
