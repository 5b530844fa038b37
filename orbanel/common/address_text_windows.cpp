#include "common/address_text.h"

#include <winsock2.h>

uint32_t AddressFromText(const char* text) {
    return ntohl(inet_addr(text));
}
