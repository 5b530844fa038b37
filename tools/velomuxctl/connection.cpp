/*
 * Opens a head's line in the constructor and closes it in the destructor, so the line lasts as
 * long as the object. The head handle stays the caller's and must outlive it.
 */
#include "connection.h"

#include "link_failure.h"
#include "numbers.h"

namespace velomuxctl {

Connection::Connection(VelomuxHead* head, const Target& target, int comNumber) : head_(head) {
    const int32_t result = target.kind == Target::Kind::Lan
                               ? velomux_open_lan(head, target.address.c_str(), target.port)
                               : velomux_open_serial(head, comNumber);
    // A throw here leaves the object unconstructed, so the destructor, and with it velomux_close,
    // does not run.
    Check(head, result, ("opening " + Describe(target)).c_str());
}

Connection::~Connection() {
    velomux_close(head_);
}

std::string Connection::Describe(const Target& target) {
    switch (target.kind) {
        case Target::Kind::Com:
            return "COM" + std::to_string(target.com);
        case Target::Kind::Device:
            return Shown(target.device);
        case Target::Kind::Lan:
            break;
    }
    return target.address + ":" + std::to_string(target.port);
}

}  // namespace velomuxctl
