// The joystick module on Windows: controllers read through the system joystick interface of
// winmm. The first controller whose capabilities and position can be read is taken, read on
// every poll, and taken again at the same identifier once it reads again after it was unplugged.
#include "joystick/joy_layer.h"
#include "joystick/winmm_reading.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

bool ReadCaps(UINT id, JOYCAPSW* caps) {
    return joyGetDevCapsW(id, caps, sizeof *caps) == JOYERR_NOERROR;
}

bool ReadPosition(UINT id, JOYINFOEX* info) {
    *info = JOYINFOEX{};
    info->dwSize = sizeof *info;
    info->dwFlags = JOY_RETURNALL;
    return joyGetPosEx(id, info) == JOYERR_NOERROR;
}

JoyState StateOf(const JOYCAPSW& caps, const JOYINFOEX& info) {
    return StateFromReading(
        {
            WinmmAxis{static_cast<uint32_t>(info.dwXpos), caps.wXmin, caps.wXmax, true},
            WinmmAxis{static_cast<uint32_t>(info.dwYpos), caps.wYmin, caps.wYmax, true},
            WinmmAxis{static_cast<uint32_t>(info.dwZpos), caps.wZmin, caps.wZmax,
                      (caps.wCaps & JOYCAPS_HASZ) != 0},
        },
        static_cast<uint32_t>(info.dwButtons));
}

class CWinmmJoyDevice final : public CJoyDevice {
  public:
    CWinmmJoyDevice(UINT id, const JOYCAPSW& caps, const JOYINFOEX& info)
        : m_id(id), m_caps(caps), m_state(StateOf(caps, info)) {}

    int Poll() override {
        JOYINFOEX info{};
        m_bReading = ReadPosition(m_id, &info);
        if (!m_bReading) {
            return -1;
        }
        m_state = StateOf(m_caps, info);
        return 0;
    }

    int Acquire() override {
        // The ranges may have changed with the controller.
        JOYCAPSW caps{};
        JOYINFOEX info{};
        if (!ReadCaps(m_id, &caps) || !ReadPosition(m_id, &info)) {
            return -1;
        }
        m_caps = caps;
        m_state = StateOf(caps, info);
        m_bReading = true;
        return 0;
    }

    int GetDeviceState(JoyState* state) const override {
        if (!m_bReading) {
            return -1;
        }
        *state = m_state;
        return 0;
    }

  private:
    UINT m_id;
    JOYCAPSW m_caps;
    JoyState m_state;
    bool m_bReading = true;
};

class CWinmmJoyLayer final : public CJoyLayer {
  public:
    // The interface is part of the system and needs no start.
    int Start() override { return 0; }

    std::unique_ptr<CJoyDevice> OpenFirstAttached() override {
        const UINT count = joyGetNumDevs();
        for (UINT id = 0; id < count; ++id) {
            JOYCAPSW caps{};
            JOYINFOEX info{};
            if (ReadCaps(id, &caps) && ReadPosition(id, &info)) {
                return std::make_unique<CWinmmJoyDevice>(id, caps, info);
            }
        }
        return nullptr;
    }

    std::vector<std::string> AttachedNames() override {
        std::vector<std::string> names;
        for (UINT id : AttachedIds()) {
            JOYCAPSW caps{};
            names.push_back(ReadCaps(id, &caps) ? Utf8Name(caps.szPname) : std::string());
        }
        return names;
    }

    std::unique_ptr<CJoyDevice> OpenAttached(int index) override {
        const std::vector<UINT> ids = AttachedIds();
        if (index < 0 || static_cast<size_t>(index) >= ids.size()) {
            return nullptr;
        }
        JOYCAPSW caps{};
        JOYINFOEX info{};
        const UINT id = ids[static_cast<size_t>(index)];
        if (!ReadCaps(id, &caps) || !ReadPosition(id, &info)) {
            return nullptr;
        }
        return std::make_unique<CWinmmJoyDevice>(id, caps, info);
    }

  private:
    // The identifiers that read as a controller now: the system keeps a slot for each it knows,
    // attached or not.
    static std::vector<UINT> AttachedIds() {
        std::vector<UINT> ids;
        const UINT count = joyGetNumDevs();
        for (UINT id = 0; id < count; ++id) {
            JOYCAPSW caps{};
            JOYINFOEX info{};
            if (ReadCaps(id, &caps) && ReadPosition(id, &info)) {
                ids.push_back(id);
            }
        }
        return ids;
    }

    static std::string Utf8Name(const wchar_t* name) {
        char buffer[4 * MAXPNAMELEN];
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, name, -1, buffer, sizeof buffer, nullptr, nullptr);
        return length > 0 ? std::string(buffer) : std::string();
    }
};

}  // namespace

extern "C" __declspec(dllexport) CJoyLayer* OrbanelJoystickLayer() {
    static CWinmmJoyLayer layer;
    return &layer;
}

static_assert(std::is_same_v<decltype(&OrbanelJoystickLayer), JoyLayerEntry>);
