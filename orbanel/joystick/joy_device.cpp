#include "joystick/joy_device.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

std::unique_ptr<CJoyDevice> g_pJoyDevice;

namespace {

constexpr int32_t kSdlAxisOffset = 32768;
constexpr int32_t kAxisCentre = kSdlAxisOffset;

bool SameGuid(const SDL_JoystickGUID& a, const SDL_JoystickGUID& b) {
    return std::equal(std::begin(a.data), std::end(a.data), std::begin(b.data));
}

}  // namespace

int StartJoystickLayer() {
    if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0) {
        return 0;
    }
    // The panel reads the controller whether or not one of its windows has the focus, and SDL
    // must leave the process's signal handling alone: nothing here would ever read the quit
    // event it turns SIGINT and SIGTERM into.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const int result = SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    if (result < 0) {
        return result;
    }
    // The state is read directly on every tick; events nobody takes would only pile up.
    SDL_JoystickEventState(SDL_IGNORE);
    return 0;
}

int InitJoystick() {
    // A panel built again in the same process takes the controller afresh.
    g_pJoyDevice.reset();
    if (const int result = StartJoystickLayer(); result < 0) {
        return result;
    }
    g_pJoyDevice = CJoyDevice::OpenFirstAttached();
    return g_pJoyDevice ? 0 : 1;
}

std::unique_ptr<CJoyDevice> CJoyDevice::OpenFirstAttached() {
    // Lets SDL notice controllers plugged in since it last looked.
    SDL_JoystickUpdate();
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (SDL_Joystick* joystick = SDL_JoystickOpen(index)) {
            return std::unique_ptr<CJoyDevice>(new CJoyDevice(joystick));
        }
    }
    return nullptr;
}

CJoyDevice::CJoyDevice(SDL_Joystick* joystick)
    : m_pJoystick(joystick), m_guid(SDL_JoystickGetGUID(joystick)) {}

CJoyDevice::~CJoyDevice() {
    if (m_pJoystick != nullptr) {
        SDL_JoystickClose(m_pJoystick);
    }
}

int CJoyDevice::Poll() {
    if (m_pJoystick == nullptr) {
        return -1;
    }
    SDL_JoystickUpdate();
    return SDL_JoystickGetAttached(m_pJoystick) == SDL_TRUE ? 0 : -1;
}

int CJoyDevice::Acquire() {
    if (m_pJoystick != nullptr) {
        if (SDL_JoystickGetAttached(m_pJoystick) == SDL_TRUE) {
            return 0;
        }
        SDL_JoystickClose(m_pJoystick);
        m_pJoystick = nullptr;
    }
    SDL_JoystickUpdate();
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (SameGuid(SDL_JoystickGetDeviceGUID(index), m_guid)) {
            m_pJoystick = SDL_JoystickOpen(index);
            if (m_pJoystick != nullptr) {
                return 0;
            }
        }
    }
    return -1;
}

int CJoyDevice::GetDeviceState(JoyState* state) const {
    if (m_pJoystick == nullptr || SDL_JoystickGetAttached(m_pJoystick) != SDL_TRUE) {
        return -1;
    }
    // A controller with fewer axes or buttons reads as centred and released where it has none.
    const int axes = SDL_JoystickNumAxes(m_pJoystick);
    for (int i = 0; i < kJoyAxisCount; ++i) {
        state->axes[static_cast<size_t>(i)] =
            i < axes ? SDL_JoystickGetAxis(m_pJoystick, i) + kSdlAxisOffset : kAxisCentre;
    }
    const int buttons = SDL_JoystickNumButtons(m_pJoystick);
    for (int i = 0; i < kJoyButtonCount; ++i) {
        const bool pressed = i < buttons && SDL_JoystickGetButton(m_pJoystick, i) != 0;
        state->rgbButtons[static_cast<size_t>(i)] = pressed ? kJoyButtonPressed : 0;
    }
    return 0;
}
