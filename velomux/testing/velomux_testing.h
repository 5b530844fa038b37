// Test-only controls of the link library. Available in the static build (velomux_static) that
// the tests link; the shared library does not export them.
#pragma once

namespace velomux::testing {

// Every transfer limit of the library (5000 ms in the product) becomes `ms` milliseconds.
void SetTransferLimitMs(int ms);
// Back to the product's limit.
void ResetTransferLimit();
int TransferLimitMs();

}  // namespace velomux::testing
