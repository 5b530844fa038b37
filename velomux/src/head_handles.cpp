// Head handles: each a head of its own, with its own connection, lock and error state, and the
// same calls as the exports with the head first. A null head is refused with 2, nothing sent.
#include <new>

#include "head_calls.h"

namespace calls = velomux::calls;

namespace {

// Call is fixed at compile time and Arguments is deduced from what the export passes, three
// int32_t for velomux_set_motor_pos. The template stays outside the extern "C" block because
// templates cannot have C linkage.
template <auto Call, typename... Arguments>
int32_t OnHead(VelomuxHead* head, Arguments... arguments) {
    // Must come before *head is formed. Without a head there is no ErrorState to record into, so
    // the return value is the only sign, and output pointers are left untouched.
    if (head == nullptr) {
        return PTZ_BAD_ARGUMENT;
    }
    // VelomuxHead derives from LinkState, so *head binds to the reference the calls take and they
    // work on the caller's object, not on a copy.
    return Call(*head, arguments...);
}

}  // namespace

extern "C" {

VelomuxHead* VELOMUX_CALL velomux_head_new(void) {
    // With nothrow a failed allocation gives null instead of an exception leaving a C function,
    // and OnHead refuses that null later. A new head starts Closed, with no line.
    return new (std::nothrow) VelomuxHead;
}

// No other thread may be using the head or waiting for its lock at this point, since the delete
// destroys the mutex it would wake up on.
void VELOMUX_CALL velomux_head_free(VelomuxHead* head) {
    if (head == nullptr) {
        return;
    }
    // SerialLine has no destructor that closes its descriptor, so deleting the head alone would
    // leave the port open and locked. The result is dropped, and errors recorded by the close go
    // with the head.
    calls::Close(*head);
    delete head;
}

// On POSIX two heads cannot share a port: each open() gets its own flock, which conflicts even
// inside one process, so the second open fails with class 2.
int32_t VELOMUX_CALL velomux_open_serial(VelomuxHead* head, int32_t portNumber) {
    return OnHead<calls::OpenSerial>(head, portNumber);
}

int32_t VELOMUX_CALL velomux_open_lan(VelomuxHead* head, const char* address, int32_t tcpPort) {
    return OnHead<calls::OpenLan>(head, address, tcpPort);
}

// The head object outlives a close; velomux_head_free is what deletes it.
int32_t VELOMUX_CALL velomux_close(VelomuxHead* head) {
    return OnHead<calls::Close>(head);
}

// Reads this head's own ErrorState, so failures of the PTZ_ exports do not show up here.
int32_t VELOMUX_CALL velomux_last_error(VelomuxHead* head, int32_t* errorClass,
                                        int32_t* errorCode) {
    return OnHead<calls::LastError>(head, errorClass, errorCode);
}

int32_t VELOMUX_CALL velomux_get_system_info(VelomuxHead* head, PtzSystemInfo* info) {
    return OnHead<calls::GetSystemInfo>(head, info);
}

int32_t VELOMUX_CALL velomux_get_system_setting_info(VelomuxHead* head,
                                                     PtzSystemSettingInfo* info) {
    return OnHead<calls::GetSystemSettingInfo>(head, info);
}

int32_t VELOMUX_CALL velomux_set_ir_control(VelomuxHead* head, int32_t on) {
    return OnHead<calls::SetIrControl>(head, on);
}

int32_t VELOMUX_CALL velomux_exec_initialize(VelomuxHead* head) {
    return OnHead<calls::ExecInitialize>(head);
}

int32_t VELOMUX_CALL velomux_exec_motor_hp(VelomuxHead* head, int32_t axis) {
    return OnHead<calls::ExecMotorHP>(head, axis);
}

int32_t VELOMUX_CALL velomux_set_motor_pos(VelomuxHead* head, int32_t axis, int32_t extra,
                                           int32_t position) {
    return OnHead<calls::SetMotorPos>(head, axis, extra, position);
}

int32_t VELOMUX_CALL velomux_get_motor_pos(VelomuxHead* head, int32_t axis, int32_t* position) {
    return OnHead<calls::GetMotorPos>(head, axis, position);
}

int32_t VELOMUX_CALL velomux_act_motor(VelomuxHead* head, int32_t axis, int32_t direction) {
    return OnHead<calls::ActMotor>(head, axis, direction);
}

int32_t VELOMUX_CALL velomux_stop_motor(VelomuxHead* head, int32_t axis) {
    return OnHead<calls::StopMotor>(head, axis);
}

int32_t VELOMUX_CALL velomux_get_motor_speed(VelomuxHead* head, int32_t axis, int32_t* speedLevel) {
    return OnHead<calls::GetMotorSpeed>(head, axis, speedLevel);
}

int32_t VELOMUX_CALL velomux_set_motor_speed(VelomuxHead* head, int32_t axis, int32_t speedLevel) {
    return OnHead<calls::SetMotorSpeed>(head, axis, speedLevel);
}

int32_t VELOMUX_CALL velomux_set_user_hp(VelomuxHead* head, int32_t set) {
    return OnHead<calls::SetUserHP>(head, set);
}

int32_t VELOMUX_CALL velomux_move_user_hp(VelomuxHead* head) {
    return OnHead<calls::MoveUserHP>(head);
}

int32_t VELOMUX_CALL velomux_set_preset_pos(VelomuxHead* head, int32_t preset, int32_t set) {
    return OnHead<calls::SetPresetPos>(head, preset, set);
}

int32_t VELOMUX_CALL velomux_move_preset_pos(VelomuxHead* head, int32_t preset) {
    return OnHead<calls::MovePresetPos>(head, preset);
}

int32_t VELOMUX_CALL velomux_get_auto_return(VelomuxHead* head, int32_t* value) {
    return OnHead<calls::GetAutoReturn>(head, value);
}

int32_t VELOMUX_CALL velomux_set_auto_return(VelomuxHead* head, int32_t value) {
    return OnHead<calls::SetAutoReturn>(head, value);
}

int32_t VELOMUX_CALL velomux_exec_auto_pan(VelomuxHead* head, int32_t mode, int32_t unused1,
                                           int32_t unused2) {
    return OnHead<calls::ExecAutoPan>(head, mode, unused1, unused2);
}

int32_t VELOMUX_CALL velomux_get_ptz_status(VelomuxHead* head, PtzStatusFlags* flags) {
    return OnHead<calls::GetPTZStatus>(head, flags);
}

int32_t VELOMUX_CALL velomux_set_pt_pos(VelomuxHead* head, int32_t extra, int32_t first,
                                        int32_t second) {
    return OnHead<calls::SetPTPos>(head, extra, first, second);
}

int32_t VELOMUX_CALL velomux_get_pt_pos(VelomuxHead* head, int32_t* first, int32_t* second) {
    return OnHead<calls::GetPTPos>(head, first, second);
}

int32_t VELOMUX_CALL velomux_get_pan_tilt_sync_mode(VelomuxHead* head, int32_t* mode) {
    return OnHead<calls::GetPanTiltSyncMode>(head, mode);
}

int32_t VELOMUX_CALL velomux_set_pan_tilt_sync_mode(VelomuxHead* head, int32_t mode) {
    return OnHead<calls::SetPanTiltSyncMode>(head, mode);
}

// A length of -1 or 249 fails LengthFits and the count is then taken as 0, so a negative value
// never becomes a huge size_t.
int32_t VELOMUX_CALL velomux_eep_read(VelomuxHead* head, int32_t address, int32_t length,
                                      uint8_t* data) {
    return OnHead<calls::EepRead>(head, address, length, data);
}

// The address goes out high byte first: 0x0123 is sent as 0x01, then 0x23.
int32_t VELOMUX_CALL velomux_eep_write(VelomuxHead* head, int32_t address, int32_t length,
                                       const uint8_t* data) {
    return OnHead<calls::EepWrite>(head, address, length, data);
}

// Each head has its own lock, so a commit here does not hold up calls on another head.
int32_t VELOMUX_CALL velomux_eep_burn(VelomuxHead* head) {
    return OnHead<calls::EepBurn>(head);
}

}  // extern "C"
