// Parameter memory: raw reads and writes, the commit, and the auto pilot program (shown, saved to
// a file, loaded from one and committed as the panel's SET does, run and stopped).
#include <cstdio>
#include <string>
#include <vector>

#include "autopilot_file.h"
#include "command.h"
#include "link_failure.h"
#include "numbers.h"
#include "velomux.h"

namespace velomuxctl {
namespace {

// Parameter memory transfers the library takes in one request.
constexpr int kMostReadBytes = 248;
// Lower than the read limit, so a block of 247 or 248 bytes can be read in one command but has to
// be written back in two.
constexpr int kMostWriteBytes = 246;
// Parameter memory spans 0x0000 to 0xFFFF. A transfer that ran past its end would not stop there
// but go on at 0x0000, over what is stored at the start.
constexpr int32_t kMemoryEnd = 0x10000;

// Parsers call this before they build the Action, so a transfer that does not fit is refused as a
// usage error and nothing is sent.
void ExpectWithinMemory(int32_t address, size_t length) {
    // The sum is the address just after the last byte, so it may equal kMemoryEnd: 1 byte at
    // 0xFFFF gives 0x10000 and passes, 2 bytes give 0x10001 and are refused. The 64-bit type keeps
    // a large length from overflowing the sum.
    if (address + static_cast<int64_t>(length) > kMemoryEnd) {
        char sentence[128];
        std::snprintf(sentence, sizeof sentence,
                      "%zu byte%s at 0x%04X run past the end of parameter memory at 0xFFFF", length,
                      length == 1 ? "" : "s", static_cast<unsigned>(address));
        throw UsageError(sentence);
    }
}

// The separator goes between pairs only, never at the ends. The bytes 1 and 47 give "01 2F" with a
// space and "012F" with an empty separator; a count of 0 gives an empty text.
std::string Hex(const uint8_t* bytes, size_t count, const char* separator) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        if (i > 0) {
            text += separator;
        }
        text += pair;
    }
    return text;
}

// "7FB4  00 01 ..." sixteen bytes to a row.
std::string HexDump(int32_t address, const std::vector<uint8_t>& bytes) {
    std::string text;
    // Each row is labelled with the address of its first byte. Twenty bytes from 0x7FB4 give a row
    // 7FB4 with sixteen bytes and a row 7FC4 with four.
    for (size_t row = 0; row < bytes.size(); row += 16) {
        char start[8];
        std::snprintf(start, sizeof start, "%04X ",
                      static_cast<unsigned>((address + static_cast<int32_t>(row)) & 0xFFFF));
        // The last row may be short; without this limit Hex would read past the end of the vector.
        const size_t count = std::min<size_t>(16, bytes.size() - row);
        text += std::string(start) + " " + Hex(bytes.data() + row, count, " ") + "\n";
    }
    return text;
}

// Shared by show and save. The table is returned as the head holds it, without the range checks
// that apply to a program file.
AutoPilotTable ReadProgram(VelomuxHead* head) {
    AutoPilotTable table{};
    Check(head,
          velomux_eep_read(head, kAutoPilotTable.address, kAutoPilotTable.length, table.data()),
          "reading the auto pilot program");
    return table;
}

Json ProgramJson(const AutoPilotTable& table) {
    Json::Array lines;
    for (int line = 0; line < kAutoPilotLineCount; ++line) {
        Json entry;
        entry.Set("line", line + 1)
            .Set("preset", table[static_cast<size_t>(3 * line)])
            .Set("wait", table[static_cast<size_t>(3 * line + 1)])
            .Set("speed", table[static_cast<size_t>(3 * line + 2)]);
        lines.push_back(std::move(entry));
    }
    return Json(std::move(lines));
}

std::string ProgramText(const AutoPilotTable& table) {
    std::string text = "line  preset  wait  speed\n";
    for (int line = 0; line < kAutoPilotLineCount; ++line) {
        // A row takes 26 characters and the terminator, since a byte has at most three digits and
        // stays within its column.
        char row[48];
        std::snprintf(
            row, sizeof row, "%4d  %6d  %4d  %5d\n", line + 1, table[static_cast<size_t>(3 * line)],
            table[static_cast<size_t>(3 * line + 1)], table[static_cast<size_t>(3 * line + 2)]);
        text += row;
    }
    return text;
}

}  // namespace

Action ParseMem(const Args& args) {
    // The count is checked twice. This wide check makes sure args[0] exists, so that a wrong verb
    // is reported as such; the exact count follows once the verb is known. "mem erase" therefore
    // complains about "erase", not about a missing argument.
    ExpectCount(args, 1, 3);
    if (args[0] != "read" && args[0] != "write") {
        BadWord(args[0], "read or write");
    }
    ExpectCount(args, 3, 3);
    const auto address = static_cast<int32_t>(ParseNumber(args[1], 0, 0xFFFF, "ADDRESS"));
    if (args[0] == "read") {
        const auto length = static_cast<int32_t>(ParseNumber(args[2], 1, kMostReadBytes, "LENGTH"));
        // Needed besides the length limit, because a permitted length can still cross the end: at
        // 0xFFF0, 16 bytes pass and 17 are refused.
        ExpectWithinMemory(address, static_cast<size_t>(length));
        return [address, length](VelomuxHead* head, const StopSignals&) {
            // The buffer must have its full size before the call, since the library gets only a
            // pointer and the length.
            std::vector<uint8_t> bytes(static_cast<size_t>(length));
            Check(head, velomux_eep_read(head, address, length, bytes.data()),
                  "reading parameter memory");
            Outcome out{Named("mem read"), HexDump(address, bytes)};
            out.json.Set("address", address)
                .Set("length", length)
                .Set("hex", Hex(bytes.data(), bytes.size(), ""));
            return out;
        };
    }
    const std::vector<uint8_t> bytes = ParseHexBytes(args[2], kMostWriteBytes);
    ExpectWithinMemory(address, bytes.size());
    // The bytes are captured by copy, because the action runs after the parser's local vector is
    // gone.
    return [address, bytes](VelomuxHead* head, const StopSignals&) {
        Check(head,
              velomux_eep_write(head, address, static_cast<int32_t>(bytes.size()), bytes.data()),
              "writing parameter memory");
        char line[96];
        std::snprintf(line, sizeof line,
                      "wrote %zu byte%s at 0x%04X; they last once committed (velomuxctl commit)\n",
                      bytes.size(), bytes.size() == 1 ? "" : "s", static_cast<unsigned>(address));
        Outcome out{Named("mem write"), line};
        out.json.Set("address", address)
            .Set("length", static_cast<int>(bytes.size()))
            .Set("hex", Hex(bytes.data(), bytes.size(), ""));
        return out;
    };
}

// Names no address: it is the separate second step after "mem write". "autopilot load" does not
// need it, as it commits by itself.
Action ParseCommit(const Args& args) {
    ExpectCount(args, 0, 0);
    return [](VelomuxHead* head, const StopSignals&) {
        Check(head, velomux_eep_burn(head), "committing parameter memory");
        return Outcome{Named("commit"), "committed\n"};
    };
}

Action ParseAutopilot(const Args& args) {
    ExpectCount(args, 1, 2);
    // Only a reference into args, which is fine while parsing. The lambdas below capture copies of
    // the path or a number instead.
    const std::string& verb = args[0];
    if (verb == "show" || verb == "run" || verb == "stop") {
        ExpectCount(args, 1, 1);
    } else if (verb == "save" || verb == "load") {
        ExpectCount(args, 2, 2);
    } else {
        BadWord(verb, "show, save, load, run or stop");
    }
    if (verb == "show") {
        return [](VelomuxHead* head, const StopSignals&) {
            // The program is read before the file is touched, so a failed read throws first and
            // leaves an existing file as it was.
            const AutoPilotTable table = ReadProgram(head);
            Outcome out{Named("autopilot show"), ProgramText(table)};
            out.json.Set("lines", ProgramJson(table));
            return out;
        };
    }
    if (verb == "save") {
        const std::string path = args[1];
        return [path](VelomuxHead* head, const StopSignals&) {
            const AutoPilotTable table = ReadProgram(head);
            SaveAutoPilotFile(path, table);
            Outcome out{Named("autopilot save"), "auto pilot program saved to " + path + "\n"};
            out.json.Set("file", path).Set("lines", ProgramJson(table));
            return out;
        };
    }
    if (verb == "load") {
        const std::string path = args[1];
        // The file is read and checked while parsing, so an unreadable or faulty program is
        // refused before the head is contacted. The action carries the finished table and does not
        // open the file again.
        const AutoPilotTable table = LoadAutoPilotFile(path);
        // As the panel's SET: the whole table, then one commit.
        return [path, table](VelomuxHead* head, const StopSignals&) {
            Check(head,
                  velomux_eep_write(head, kAutoPilotTable.address, kAutoPilotTable.length,
                                    table.data()),
                  "writing the auto pilot program");
            // Reached only when the write succeeded, because Check throws otherwise. A failed
            // write is thus never followed by a commit.
            Check(head, velomux_eep_burn(head), "committing the auto pilot program");
            Outcome out{Named("autopilot load"),
                        "auto pilot program loaded from " + path + " and committed\n"};
            out.json.Set("file", path).Set("lines", ProgramJson(table));
            return out;
        };
    }
    // The head runs the stored program by itself; it goes on after the tool ends.
    const int32_t mode = verb == "run" ? 2 : 0;
    return [mode](VelomuxHead* head, const StopSignals&) {
        Check(head, velomux_exec_auto_pan(head, mode, 0, 0),
              mode == 2 ? "starting the auto pilot" : "stopping the auto pilot");
        Outcome out{Named(mode == 2 ? "autopilot run" : "autopilot stop"),
                    mode == 2 ? "auto pilot running\n" : "auto pilot stopped\n"};
        out.json.Set("running", mode == 2);
        return out;
    };
}

}  // namespace velomuxctl
