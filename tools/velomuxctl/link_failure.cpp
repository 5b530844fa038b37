/*
 * Turns a failed library call into an exception with a readable sentence. Check reads the head's
 * error state and throws LinkFailure, whose constructor has the sentence built from the step, the
 * result and that state. DescribeError tries the most specific explanation first and ends with the
 * bare numbers.
 */
#include "link_failure.h"

#include <cstring>

#include "support/port_in_use.h"
#include "velomux.h"

namespace velomuxctl {
namespace {

const char* ExchangeSentence(int32_t code) {
    switch (code) {
        case PTZ_ERR_SYSCALL:
            return "the line failed or hung up during the exchange";
        case PTZ_ERR_TIMEOUT:
            return "the head did not answer within 5 s";
        case PTZ_ERR_REFUSED:
            return "the head refused the request four times";
        case PTZ_ERR_BAD_ACCEPT:
            return "the head answered with an unknown acceptance byte";
        case PTZ_ERR_BAD_MARK:
            return "the answer does not carry the response mark";
        case PTZ_ERR_BAD_ECHO:
            return "the answer is for another command";
        case PTZ_ERR_BAD_STATUS:
            return "the head did not carry out the command";
        case PTZ_ERR_BAD_CHECKSUM:
            return "the answer's checksum is wrong";
        // Null tells DescribeError to go on to its more general answers.
        default:
            return nullptr;
    }
}

std::string Describe(int32_t result, int32_t errorClass, int32_t errorCode,
                     const std::string& step) {
    // Refused arguments are told by the result alone; the recorded error class and code do not
    // enter the sentence.
    if (result == PTZ_BAD_ARGUMENT) {
        return step + ": the library refused the arguments; nothing was sent";
    }
    return step + ": " + DescribeError(errorClass, errorCode);
}

}  // namespace

LinkFailure::LinkFailure(const std::string& step, int32_t result, int32_t errorClass,
                         int32_t errorCode)
    : std::runtime_error(Describe(result, errorClass, errorCode, step)),
      result_(result),
      errorClass_(errorClass),
      errorCode_(errorCode) {}

void Check(VelomuxHead* head, int32_t result, const char* step) {
    if (result != PTZ_OK) {
        int32_t errorClass = 0;
        int32_t errorCode = 0;
        // Read before the throw, because unwinding closes the connection on this same head.
        velomux_last_error(head, &errorClass, &errorCode);
        throw LinkFailure(step, result, errorClass, errorCode);
    }
}

std::string DescribeError(int32_t errorClass, int32_t errorCode) {
    const std::string cls = ", error class " + std::to_string(errorClass);
    // Tested ahead of the system class, so that a port in use gets its own wording instead of the
    // system's.
    if (PortInUse(errorClass, errorCode)) {
        return std::string(kPortInUseText) + " (" + std::to_string(errorCode) + ")" + cls;
    }
    // In this class the code is an errno value, so strerror explains it and the exchange sentences
    // are not consulted.
    if (errorClass == PTZ_CLASS_SYSTEM) {
        return std::string(std::strerror(errorCode)) + " (" + std::to_string(errorCode) + ")" + cls;
    }
    if (const char* sentence = ExchangeSentence(errorCode)) {
        return std::string(sentence) + " (" + std::to_string(errorCode) + ")" + cls;
    }
    // Both at zero means that the call failed without leaving a reason, which "error 0" would
    // hide.
    if (errorClass == 0 && errorCode == 0) {
        return "the library recorded no reason (0), error class 0";
    }
    return "error " + std::to_string(errorCode) + cls;
}

}  // namespace velomuxctl
