// The one way the application calls the head link library: HeadCall(PTZ_MovePresetPos, n)
// makes the call with the wait cursor shown, and takes it away again however the call ends.
#pragma once

#include "common/wait_cursor.h"

#include <utility>

template <typename Call, typename... Args>
auto HeadCall(Call call, Args&&... args) {
    const CWaitCursor wait;
    return call(std::forward<Args>(args)...);
}
