// The library's calls through either of its interfaces: the thirty exports on the default head,
// or a head handle of its own. One table of cases runs through both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "velomux.h"

namespace velomux_test {

// Lets one test body drive the library through either of its two interfaces. LinkCalls is the
// common face; ExportCalls forwards to the PTZ_ functions, which take no handle, and HandleCalls
// forwards to the velomux_ functions with the head it holds. MakeCalls picks one from an Api
// value, and HeadLink then opens, uses and closes the line through it. Both forwarders pass
// arguments and results on unchanged, so a difference between two runs of a test comes from the
// library and not from this layer.
enum class Api { Exports, Handle };

// Becomes part of a test name, as in Serial_Exports, so it must stay within letters, digits and
// underscores, which is what GoogleTest accepts there.
inline std::string ApiName(Api api) {
    return api == Api::Exports ? "Exports" : "Handle";
}

// The name generator for a suite whose only parameter is the Api; suites that also vary the line
// use LineAndApiName.
inline std::string ApiParamName(const ::testing::TestParamInfo<Api>& param) {
    return ApiName(param.param);
}

// One method per export, named as the export without its prefix.
class LinkCalls {
  public:
    // MakeCalls hands out base pointers, and deleting a HandleCalls through one must still reach
    // the destructor that frees its head.
    virtual ~LinkCalls() = default;
    // Results are the library's own: the tests see 0 for success, 1 for a failure described by
    // GetLastError, and 2 for a call on a null head.
    virtual int32_t DevOpen(int32_t portNumber) = 0;
    virtual int32_t LanOpen(const char* address, int32_t tcpPort) = 0;
    // HeadLink calls this in its destructor even when opening failed, so it has to be callable
    // with no line open.
    virtual int32_t DevClose() = 0;
    // A success leaves the previous error in place, so the values describe the latest call only if
    // that call returned 1.
    virtual int32_t GetLastError(int32_t* errorClass, int32_t* errorCode) = 0;
    virtual int32_t GetSystemInfo(PtzSystemInfo* info) = 0;
    virtual int32_t GetSystemSettingInfo(PtzSystemSettingInfo* info) = 0;
    virtual int32_t SetIrControl(int32_t on) = 0;
    virtual int32_t ExecInitialize() = 0;
    virtual int32_t ExecMotorHP(int32_t axis) = 0;
    // Here extra is the second argument, while SetPTPos takes it first. All are int32_t, so the
    // compiler does not notice a swap. It is sent as one byte between the axis and the four
    // position bytes.
    virtual int32_t SetMotorPos(int32_t axis, int32_t extra, int32_t position) = 0;
    virtual int32_t GetMotorPos(int32_t axis, int32_t* position) = 0;
    virtual int32_t ActMotor(int32_t axis, int32_t direction) = 0;
    virtual int32_t StopMotor(int32_t axis) = 0;
    virtual int32_t GetMotorSpeed(int32_t axis, int32_t* speedLevel) = 0;
    // Only the low byte of the level is sent: 0x104 goes out as 0x04, and the call still succeeds.
    virtual int32_t SetMotorSpeed(int32_t axis, int32_t speedLevel) = 0;
    virtual int32_t SetUserHP(int32_t set) = 0;
    virtual int32_t MoveUserHP() = 0;
    virtual int32_t SetPresetPos(int32_t preset, int32_t set) = 0;
    virtual int32_t MovePresetPos(int32_t preset) = 0;
    virtual int32_t GetAutoReturn(int32_t* value) = 0;
    virtual int32_t SetAutoReturn(int32_t value) = 0;
    // The last two arguments do not reach the head: with 2, 5, 6 the data is 0x02 followed by
    // eight zero bytes.
    virtual int32_t ExecAutoPan(int32_t mode, int32_t unused1, int32_t unused2) = 0;
    virtual int32_t GetPTZStatus(PtzStatusFlags* flags) = 0;
    virtual int32_t SetPTPos(int32_t extra, int32_t first, int32_t second) = 0;
    virtual int32_t GetPTPos(int32_t* first, int32_t* second) = 0;
    virtual int32_t GetPanTiltSyncMode(int32_t* mode) = 0;
    virtual int32_t SetPanTiltSyncMode(int32_t mode) = 0;
    // The caller provides room for length bytes at data. A failed read leaves them as they were.
    virtual int32_t EepRead(int32_t address, int32_t length, uint8_t* data) = 0;
    // With length 0, data may be null; a frame with an address and a zero count is still sent.
    virtual int32_t EepWrite(int32_t address, int32_t length, const uint8_t* data) = 0;
    // Needed after EepWrite before the simulated head's committed memory is compared with what was
    // written.
    virtual int32_t EepBurn() = 0;
};

// Holds no state: every instance speaks for the same default head, so two of them are not two
// connections. Destroying one closes nothing; DevClose has to be called.
class ExportCalls final : public LinkCalls {
  public:
    int32_t DevOpen(int32_t portNumber) override { return PTZ_DevOpen(portNumber); }
    int32_t LanOpen(const char* address, int32_t tcpPort) override {
        return PTZ_LanOpen(address, tcpPort);
    }
    int32_t DevClose() override { return PTZ_DevClose(); }
    int32_t GetLastError(int32_t* errorClass, int32_t* errorCode) override {
        return PTZ_GetLastError(errorClass, errorCode);
    }
    int32_t GetSystemInfo(PtzSystemInfo* info) override { return PTZ_GetSystemInfo(info); }
    int32_t GetSystemSettingInfo(PtzSystemSettingInfo* info) override {
        return PTZ_GetSystemSettingInfo(info);
    }
    int32_t SetIrControl(int32_t on) override { return PTZ_SetIrControl(on); }
    int32_t ExecInitialize() override { return PTZ_ExecInitialize(); }
    int32_t ExecMotorHP(int32_t axis) override { return PTZ_ExecMotorHP(axis); }
    int32_t SetMotorPos(int32_t axis, int32_t extra, int32_t position) override {
        return PTZ_SetMotorPos(axis, extra, position);
    }
    int32_t GetMotorPos(int32_t axis, int32_t* position) override {
        return PTZ_GetMotorPos(axis, position);
    }
    int32_t ActMotor(int32_t axis, int32_t direction) override {
        return PTZ_ActMotor(axis, direction);
    }
    int32_t StopMotor(int32_t axis) override { return PTZ_StopMotor(axis); }
    int32_t GetMotorSpeed(int32_t axis, int32_t* speedLevel) override {
        return PTZ_GetMotorSpeed(axis, speedLevel);
    }
    int32_t SetMotorSpeed(int32_t axis, int32_t speedLevel) override {
        return PTZ_SetMotorSpeed(axis, speedLevel);
    }
    int32_t SetUserHP(int32_t set) override { return PTZ_SetUserHP(set); }
    int32_t MoveUserHP() override { return PTZ_MoveUserHP(); }
    int32_t SetPresetPos(int32_t preset, int32_t set) override {
        return PTZ_SetPresetPos(preset, set);
    }
    int32_t MovePresetPos(int32_t preset) override { return PTZ_MovePresetPos(preset); }
    int32_t GetAutoReturn(int32_t* value) override { return PTZ_GetAutoReturn(value); }
    int32_t SetAutoReturn(int32_t value) override { return PTZ_SetAutoReturn(value); }
    int32_t ExecAutoPan(int32_t mode, int32_t unused1, int32_t unused2) override {
        return PTZ_ExecAutoPan(mode, unused1, unused2);
    }
    int32_t GetPTZStatus(PtzStatusFlags* flags) override { return PTZ_GetPTZStatus(flags); }
    int32_t SetPTPos(int32_t extra, int32_t first, int32_t second) override {
        return PTZ_SetPTPos(extra, first, second);
    }
    int32_t GetPTPos(int32_t* first, int32_t* second) override {
        return PTZ_GetPTPos(first, second);
    }
    int32_t GetPanTiltSyncMode(int32_t* mode) override { return PTZ_GetPanTiltSyncMode(mode); }
    int32_t SetPanTiltSyncMode(int32_t mode) override { return PTZ_SetPanTiltSyncMode(mode); }
    int32_t EepRead(int32_t address, int32_t length, uint8_t* data) override {
        return PTZ_EepRead(address, length, data);
    }
    int32_t EepWrite(int32_t address, int32_t length, const uint8_t* data) override {
        return PTZ_EepWrite(address, length, data);
    }
    int32_t EepBurn() override { return PTZ_EepBurn(); }
};

// Owns its head; freeing it closes the connection. Given a head, it calls on that one and leaves
// it alone at the end (a null head included).
class HandleCalls final : public LinkCalls {
  public:
    // Each object made this way has a head of its own, with a connection separate from the default
    // head's.
    HandleCalls() : head_(velomux_head_new()), owned_(true) {}
    // The caller keeps ownership and must keep the head alive as long as calls are made through
    // this object. The null-head test uses it with nullptr to send its table through a head that
    // is not there.
    explicit HandleCalls(VelomuxHead* head) : head_(head), owned_(false) {}
    ~HandleCalls() override {
        if (owned_) {
            velomux_head_free(head_);
        }
    }
    // A copy would share head_ with owned_ set, and the head would be freed twice.
    HandleCalls(const HandleCalls&) = delete;
    HandleCalls& operator=(const HandleCalls&) = delete;

    // For calling velomux_ functions directly. The pointer is only lent: an owned head ends with
    // this object.
    VelomuxHead* head() const { return head_; }

    // A null head_ is passed on like any other, here and in the calls below, because the refusal
    // with 2 is the library's behaviour under test.
    int32_t DevOpen(int32_t portNumber) override { return velomux_open_serial(head_, portNumber); }
    int32_t LanOpen(const char* address, int32_t tcpPort) override {
        return velomux_open_lan(head_, address, tcpPort);
    }
    // Closes the line but keeps the handle, which the destructor still frees if it is owned.
    int32_t DevClose() override { return velomux_close(head_); }
    // Asks this head for its error. With a null head the result is 2 and errorClass keeps its
    // value.
    int32_t GetLastError(int32_t* errorClass, int32_t* errorCode) override {
        return velomux_last_error(head_, errorClass, errorCode);
    }
    int32_t GetSystemInfo(PtzSystemInfo* info) override {
        return velomux_get_system_info(head_, info);
    }
    int32_t GetSystemSettingInfo(PtzSystemSettingInfo* info) override {
        return velomux_get_system_setting_info(head_, info);
    }
    int32_t SetIrControl(int32_t on) override { return velomux_set_ir_control(head_, on); }
    int32_t ExecInitialize() override { return velomux_exec_initialize(head_); }
    int32_t ExecMotorHP(int32_t axis) override { return velomux_exec_motor_hp(head_, axis); }
    int32_t SetMotorPos(int32_t axis, int32_t extra, int32_t position) override {
        return velomux_set_motor_pos(head_, axis, extra, position);
    }
    int32_t GetMotorPos(int32_t axis, int32_t* position) override {
        return velomux_get_motor_pos(head_, axis, position);
    }
    int32_t ActMotor(int32_t axis, int32_t direction) override {
        return velomux_act_motor(head_, axis, direction);
    }
    int32_t StopMotor(int32_t axis) override { return velomux_stop_motor(head_, axis); }
    int32_t GetMotorSpeed(int32_t axis, int32_t* speedLevel) override {
        return velomux_get_motor_speed(head_, axis, speedLevel);
    }
    int32_t SetMotorSpeed(int32_t axis, int32_t speedLevel) override {
        return velomux_set_motor_speed(head_, axis, speedLevel);
    }
    int32_t SetUserHP(int32_t set) override { return velomux_set_user_hp(head_, set); }
    int32_t MoveUserHP() override { return velomux_move_user_hp(head_); }
    int32_t SetPresetPos(int32_t preset, int32_t set) override {
        return velomux_set_preset_pos(head_, preset, set);
    }
    int32_t MovePresetPos(int32_t preset) override {
        return velomux_move_preset_pos(head_, preset);
    }
    int32_t GetAutoReturn(int32_t* value) override { return velomux_get_auto_return(head_, value); }
    int32_t SetAutoReturn(int32_t value) override { return velomux_set_auto_return(head_, value); }
    int32_t ExecAutoPan(int32_t mode, int32_t unused1, int32_t unused2) override {
        return velomux_exec_auto_pan(head_, mode, unused1, unused2);
    }
    int32_t GetPTZStatus(PtzStatusFlags* flags) override {
        return velomux_get_ptz_status(head_, flags);
    }
    int32_t SetPTPos(int32_t extra, int32_t first, int32_t second) override {
        // The order is extra, first, second, and GetPTPos returns the pair in that same order,
        // first being axis 4 and second axis 0.
        return velomux_set_pt_pos(head_, extra, first, second);
    }
    int32_t GetPTPos(int32_t* first, int32_t* second) override {
        return velomux_get_pt_pos(head_, first, second);
    }
    int32_t GetPanTiltSyncMode(int32_t* mode) override {
        return velomux_get_pan_tilt_sync_mode(head_, mode);
    }
    int32_t SetPanTiltSyncMode(int32_t mode) override {
        return velomux_set_pan_tilt_sync_mode(head_, mode);
    }
    int32_t EepRead(int32_t address, int32_t length, uint8_t* data) override {
        return velomux_eep_read(head_, address, length, data);
    }
    int32_t EepWrite(int32_t address, int32_t length, const uint8_t* data) override {
        return velomux_eep_write(head_, address, length, data);
    }
    int32_t EepBurn() override { return velomux_eep_burn(head_); }

  private:
    VelomuxHead* head_;
    // Kept apart from head_ because the pointer alone cannot tell a head made here from one lent
    // by the caller.
    bool owned_;
};

// Each call with Api::Handle makes a new head, so tests that build their own HeadLink share no
// connection or error state through it. With Api::Exports the default head is shared, and its last
// error can outlive a test.
inline std::unique_ptr<LinkCalls> MakeCalls(Api api) {
    if (api == Api::Exports) {
        return std::make_unique<ExportCalls>();
    }
    return std::make_unique<HandleCalls>();
}

}  // namespace velomux_test
