/*
 * Converts inet_addr's network order; its all-ones failure value survives ntohl unchanged.
 */
#include "common/address_text.h"

#include <arpa/inet.h>

uint32_t AddressFromText(const char* text) {
    return ntohl(inet_addr(text));
}
