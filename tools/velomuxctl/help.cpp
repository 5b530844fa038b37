/*
 * Writes the tool's help texts to a stream the caller picks: the whole program's help, one
 * command's help, or a short reminder after a usage error. The command texts come from the Command
 * entries themselves, so a synopsis is worded in one place and reads the same in all three.
 */
#include "help.h"

#include <string>

#include "command.h"

namespace velomuxctl {
namespace {

// Shared by the program's usage line and the usage hint, so that the two cannot drift apart.
constexpr const char* kOptions =
    "[--com N | --device PATH | --lan ADDRESS[:PORT]]... [--json] [--trace]";

// Wraps `text` at 78 columns with the given indent.
void PrintWrapped(std::FILE* out, const std::string& text, size_t indent) {
    // Words are gathered in `line`, which is printed once the next word would not fit. Only spaces
    // separate words; a newline in `text` would be passed through and counted as an ordinary
    // character.
    const std::string pad(indent, ' ');
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        // The last word has no space after it; `start` then ends up one past the text's size,
        // which ends the loop.
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string word = text.substr(start, end - start);
        // The 1 is the joining space. With no indent, a line of 70 characters takes a word of 7
        // (70 + 1 + 7 = 78), but a word of 8 goes to the next line. The test for an empty line
        // lets a word wider than 78 stand on a line by itself instead of printing a blank one
        // first.
        if (!line.empty() && indent + line.size() + 1 + word.size() > 78) {
            std::fprintf(out, "%s%s\n", pad.c_str(), line.c_str());
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    // Prints what the loop still holds; empty text prints nothing.
    if (!line.empty()) {
        std::fprintf(out, "%s%s\n", pad.c_str(), line.c_str());
    }
}

}  // namespace

void PrintProgramHelp(std::FILE* out) {
    // This text is a printf format whose one %s takes kOptions, so a literal percent sign added to
    // it must be doubled.
    std::fprintf(out,
                 "usage: velomuxctl %s COMMAND [ARGUMENT...]\n"
                 "       velomuxctl COMMAND --help\n"
                 "\n"
                 "Controls pan-tilt heads from the command line through the link library.\n"
                 "\n"
                 "Heads (COM 1 when none is given; each option may be given more than once, and\n"
                 "the command then runs on every head at once, each line of output starting with\n"
                 "the head's name):\n"
                 "  --com N                 COM port N (1 to 256) of the port folder\n"
                 "  --device PATH           the serial device at PATH, e.g. /dev/ttyUSB0\n"
                 "  --lan ADDRESS[:PORT]    the head at a dotted IPv4 address, TCP port 2000\n"
                 "                          unless given\n"
                 "Output:\n"
                 "  --json                  one JSON object on standard output (an array of\n"
                 "                          one object per head for several heads)\n"
                 "  --trace                 the library's frame trace on standard error\n"
                 "                          (as VELOMUX_TRACE=stderr)\n"
                 "  --version               the version, and nothing else\n"
                 "\n"
                 "Numbers are decimal, or hexadecimal with 0x.\n"
                 "Exit status: 0 success (on every head), 1 a head or its line failed, 2 usage\n"
                 "error (nothing is sent). A motion the tool started is stopped before it ends,\n"
                 "on every head, also on Ctrl+C, SIGTERM or SIGHUP; then the tool ends by that\n"
                 "signal.\n"
                 "\n"
                 "Commands:\n",
                 kOptions);
    // Listed from the command table, so a command added there shows up here without a change.
    for (const Command& command : AllCommands()) {
        std::fprintf(out, "  %s\n", command.synopsis);
    }
}

void PrintCommandHelp(std::FILE* out, const Command& command) {
    std::fprintf(out, "usage: velomuxctl [OPTION...] %s\n\n", command.synopsis);
    PrintWrapped(out, command.help, 0);
}

void PrintUsageHint(std::FILE* out, const Command* command) {
    // There is no command yet when the error lies in the options or in the command word itself.
    if (command != nullptr) {
        std::fprintf(out, "usage: velomuxctl [OPTION...] %s\n", command->synopsis);
    } else {
        std::fprintf(out, "usage: velomuxctl %s COMMAND [ARGUMENT...]\n", kOptions);
    }
    std::fprintf(out, "Try 'velomuxctl --help' for more information.\n");
}

}  // namespace velomuxctl
