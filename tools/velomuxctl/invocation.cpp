/*
 * Turns argv into an Invocation in one pass from left to right: options first, then the command
 * word, then the command's own arguments. One index moves through all three stages, and the
 * default head and the checks across several words follow at the end. Errors are thrown as
 * UsageError before a head is contacted; the arguments themselves are left to the command's
 * parser.
 */
#include "invocation.h"

#include <arpa/inet.h>

#include "command.h"
#include "numbers.h"

namespace velomuxctl {
namespace {

// Heads are compared by HeadName, so an address given once bare and once with :2000 counts as the
// same head. Names also mark the output lines, which must tell the heads apart.
void AddTarget(Invocation& invocation, Target target) {
    const std::string name = HeadName(target);
    for (const Target& given : invocation.targets) {
        if (HeadName(given) == name) {
            throw UsageError("the head " + name + " is given twice");
        }
    }
    invocation.targets.push_back(std::move(target));
}

Target LanTarget(const std::string& text) {
    Target target;
    target.kind = Target::Kind::Lan;
    const size_t colon = text.find(':');
    // Without a colon, `colon` is npos and substr takes the whole text.
    target.address = text.substr(0, colon);
    in_addr parsed{};
    // Used only to check the form: `parsed` is dropped and the text kept. Host names are refused,
    // as nothing is looked up.
    if (inet_pton(AF_INET, target.address.c_str(), &parsed) != 1) {
        throw UsageError("--lan needs a dotted IPv4 address such as 192.168.0.10, not " +
                         Quoted(target.address));
    }
    if (colon != std::string::npos) {
        target.port = static_cast<int>(ParseNumber(text.substr(colon + 1), 1, 65535, "PORT"));
    }
    return target;
}

}  // namespace

std::string HeadName(const Target& target) {
    switch (target.kind) {
        case Target::Kind::Com:
            return "com" + std::to_string(target.com);
        case Target::Kind::Device:
            return Shown(target.device);
        case Target::Kind::Lan:
            break;
    }
    // The usual port is left out, unlike in Connection::Describe, which shows the port for every
    // LAN target.
    return target.port == 2000 ? target.address
                               : target.address + ":" + std::to_string(target.port);
}

Invocation ParseInvocation(int argc, char** argv) {
    Invocation invocation;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves `i` onto the value, so the loop's own step then passes it: in "--com 3 info" the
        // next word read is "info". A value that starts with a dash is taken as it is.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw UsageError(arg + " needs a value");
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            invocation.help = true;
        } else if (arg == "--version") {
            invocation.version = true;
        } else if (arg == "--json") {
            invocation.json = true;
        } else if (arg == "--trace") {
            invocation.trace = true;
        } else if (arg == "--com") {
            Target target;
            target.com = static_cast<int>(ParseNumber(value(), 1, 256, "--com"));
            AddTarget(invocation, target);
        } else if (arg == "--device") {
            Target target;
            target.kind = Target::Kind::Device;
            target.device = value();
            if (target.device.empty()) {
                throw UsageError("--device needs a path");
            }
            AddTarget(invocation, target);
        } else if (arg == "--lan") {
            AddTarget(invocation, LanTarget(value()));
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            throw UsageError("unknown option " + Shown(arg));
        } else {
            break;
        }
    }
    // Only the help and version options make sense without a command.
    if (i == argc) {
        if (invocation.help || invocation.version) {
            return invocation;
        }
        throw UsageError("no command given");
    }
    invocation.command = argv[i++];
    // "help preset" becomes the same invocation as "preset --help"; "help" alone leaves the
    // command empty, which asks for the program's help.
    if (invocation.command == "help") {
        invocation.help = true;
        invocation.command = i < argc ? argv[i++] : "";
    }
    if (!invocation.command.empty() && FindCommand(invocation.command) == nullptr) {
        throw UsageError("unknown command " + Quoted(invocation.command));
    }
    // A help word is taken out wherever it stands after the command. Anything else goes to the
    // command, even a word such as --json that would be an option before it.
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            invocation.help = true;
        } else {
            invocation.args.push_back(arg);
        }
    }
    // Filled in only now, so that COM 1 does not join the heads that were named.
    if (invocation.targets.empty()) {
        invocation.targets.emplace_back();
    }
    if (invocation.targets.size() > 1 && invocation.command == "autopilot" &&
        !invocation.args.empty() && invocation.args[0] == "save") {
        throw UsageError("autopilot save writes one file: give it one head");
    }
    return invocation;
}

}  // namespace velomuxctl
