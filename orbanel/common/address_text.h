// Reading a stored head address as the system's own address parser reads it, so that the
// CONNECTION SELECT dialog shows what the system would connect to.
#pragma once

#include <cstdint>

// The IPv4 address that `text` names, in host order (the first number in the top byte); text
// that the system does not take for an address gives 255.255.255.255.
uint32_t AddressFromText(const char* text);
