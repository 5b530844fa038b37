// The joystick module: controllers read through SDL's joystick layer. The first attached
// controller is taken, polled on every tick and opened again after it was lost.
#include "joystick/joy_layer.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr int32_t kSdlAxisOffset = 32768;
constexpr int32_t kAxisCentre = kSdlAxisOffset;

bool SameGuid(const SDL_JoystickGUID& a, const SDL_JoystickGUID& b) {
    return std::equal(std::begin(a.data), std::end(a.data), std::begin(b.data));
}

class CSdlJoyDevice final : public CJoyDevice {
  public:
    explicit CSdlJoyDevice(SDL_Joystick* joystick)
        : m_pJoystick(joystick), m_guid(SDL_JoystickGetGUID(joystick)) {}
    ~CSdlJoyDevice() override {
        if (m_pJoystick != nullptr) {
            SDL_JoystickClose(m_pJoystick);
        }
    }
    CSdlJoyDevice(const CSdlJoyDevice&) = delete;
    CSdlJoyDevice& operator=(const CSdlJoyDevice&) = delete;

    int Poll() override {
        if (m_pJoystick == nullptr) {
            return -1;
        }
        SDL_JoystickUpdate();
        return SDL_JoystickGetAttached(m_pJoystick) == SDL_TRUE ? 0 : -1;
    }

    int Acquire() override {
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

    int GetDeviceState(JoyState* state) const override {
        if (m_pJoystick == nullptr || SDL_JoystickGetAttached(m_pJoystick) != SDL_TRUE) {
            return -1;
        }
        // A controller with fewer axes or buttons reads as centred and released where it has
        // none.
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

  private:
    SDL_Joystick* m_pJoystick;
    // Identifies the same controller when it is plugged in again; another controller attached
    // meanwhile is not taken over.
    SDL_JoystickGUID m_guid;
};

class CSdlJoyLayer final : public CJoyLayer {
  public:
    int Start() override {
        if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0) {
            return 0;
        }
        // The panel reads the controller whether or not one of its windows has the focus, and
        // SDL must leave the process's signal handling alone: nothing here would ever read the
        // quit event it turns SIGINT and SIGTERM into.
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

    std::unique_ptr<CJoyDevice> OpenFirstAttached() override {
        // Lets SDL notice controllers plugged in since it last looked.
        SDL_JoystickUpdate();
        const int count = SDL_NumJoysticks();
        for (int index = 0; index < count; ++index) {
            if (SDL_Joystick* joystick = SDL_JoystickOpen(index)) {
                return std::make_unique<CSdlJoyDevice>(joystick);
            }
        }
        return nullptr;
    }

    std::vector<std::string> AttachedNames() override {
        SDL_JoystickUpdate();
        std::vector<std::string> names;
        const int count = SDL_NumJoysticks();
        for (int index = 0; index < count; ++index) {
            const char* name = SDL_JoystickNameForIndex(index);
            names.emplace_back(name != nullptr ? name : "");
        }
        return names;
    }

    std::unique_ptr<CJoyDevice> OpenAttached(int index) override {
        if (index < 0 || index >= SDL_NumJoysticks()) {
            return nullptr;
        }
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        return joystick != nullptr ? std::make_unique<CSdlJoyDevice>(joystick) : nullptr;
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) CJoyLayer* OrbanelJoystickLayer() {
    static CSdlJoyLayer layer;
    return &layer;
}

static_assert(std::is_same_v<decltype(&OrbanelJoystickLayer), JoyLayerEntry>);
