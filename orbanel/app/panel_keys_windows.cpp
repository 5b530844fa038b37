// The row of digits as Windows names its keys: the virtual keys '0' to '9' are that row on every
// layout (a French layout prints & on the key of 1, its virtual key is still '1'). Scan codes are
// no help: 10 and 11 are the keys of 9 and 0 there, and 12 to 19 are - = Backspace Tab Q W E R.
#include "app/panel_keys.h"

namespace {

constexpr quint32 kVirtualKey0 = '0';
constexpr quint32 kVirtualKey9 = '9';

}  // namespace

int DigitRowPlace(quint32 /*nativeScanCode*/, quint32 nativeVirtualKey) {
    if (nativeVirtualKey == 0) {
        return kUnnamedKey;
    }
    if (nativeVirtualKey >= kVirtualKey0 && nativeVirtualKey <= kVirtualKey9) {
        return static_cast<int>(nativeVirtualKey - kVirtualKey0);
    }
    // A key Windows names is outside the row: its symbol does not make it a digit.
    return -1;
}
