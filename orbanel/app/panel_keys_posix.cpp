// The row of digits as the X11 window system numbers its keys: the evdev code plus 8, as every
// Linux platform plug-in reports it. The symbol a layout puts on a key says nothing of its place.
#include "app/panel_keys.h"

namespace {

constexpr quint32 kScanCodeOfDigit1 = 10;  // 18 is the key of 9, 19 that of 0
constexpr quint32 kScanCodeOfDigit0 = 19;

}  // namespace

int DigitRowPlace(quint32 nativeScanCode, quint32 /*nativeVirtualKey*/) {
    if (nativeScanCode >= kScanCodeOfDigit1 && nativeScanCode <= kScanCodeOfDigit0) {
        return static_cast<int>((nativeScanCode - kScanCodeOfDigit1 + 1) % 10);
    }
    // Other codes are left to the key's symbol, as before this seam existed: an X server may be
    // given a map of its own, and a symbol from the row of digits then still counts.
    return kUnnamedKey;
}
