// velomux: link to the pan-tilt head over RS-232C or TCP.
//
// The thirty PTZ_ functions drive the library's one default head. Beside them, a VelomuxHead
// handle is a head of its own (connection, lock and error state) for programs that drive several
// heads; its velomux_ functions take the head first and otherwise behave as the PTZ_ function of
// the same name. Every function returns 0 on success, 1 on failure (no connection, already open,
// exchange or response check failed) and 2 when an argument is refused before anything is sent.
// Outputs are written only on success. The last error returns the last recorded failure; a later
// success does not clear it.
#ifndef VELOMUX_H
#define VELOMUX_H

#include <stdint.h>

// On Windows the DLL's exports come from its module-definition file (names and ordinals);
// programs import them. Linking the static library instead takes VELOMUX_STATIC.
#if defined(_WIN32)
#if defined(VELOMUX_BUILD) || defined(VELOMUX_STATIC)
#define VELOMUX_API
#else
#define VELOMUX_API __declspec(dllimport)
#endif
#define VELOMUX_CALL __stdcall
#else
#define VELOMUX_API __attribute__((visibility("default")))
#define VELOMUX_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Results.
enum {
    PTZ_OK = 0,
    PTZ_FAILED = 1,
    PTZ_BAD_ARGUMENT = 2,
};

// Error classes: which layer recorded the failure.
enum {
    PTZ_CLASS_RESPONSE = 0,  // response check (codes 1100..1103), or nothing recorded yet
    PTZ_CLASS_EXCHANGE = 1,  // command exchange (codes 1002..1006)
    // Opening a serial or LAN line, or closing a serial line, failed: the code is the system's
    // own error number (errno; on Windows the Windows error number, a Windows Sockets one for LAN).
    PTZ_CLASS_SYSTEM = 2,
};

// Error codes of classes 0 and 1.
enum {
    PTZ_ERR_NONE = 0,
    PTZ_ERR_SYSCALL = 1002,       // a system call on the line failed, or the line hung up
    PTZ_ERR_TIMEOUT = 1004,       // a transfer did not complete within its limit
    PTZ_ERR_REFUSED = 1005,       // the head refused the request four times (0x15)
    PTZ_ERR_BAD_ACCEPT = 1006,    // acceptance byte neither 0x02 nor 0x15
    PTZ_ERR_BAD_MARK = 1100,      // response byte 1 is not 0x40
    PTZ_ERR_BAD_ECHO = 1101,      // response does not repeat the command code
    PTZ_ERR_BAD_STATUS = 1102,    // status byte not 0: the head did not carry out the command
    PTZ_ERR_BAD_CHECKSUM = 1103,  // checksum mismatch
};

// Axis codes and the TCP port the head listens on.
enum {
    PTZ_AXIS_TILT = 0,
    PTZ_AXIS_PAN = 4,
    PTZ_AXIS_BOTH = 7,
    PTZ_LAN_PORT = 2000,
};

typedef struct PtzSystemInfo {
    char mainVersion[16];  // each a zero-terminated text of at most 13 bytes
    char panVersion[16];
    char tiltVersion[16];
    char reserved[16];  // always zero
} PtzSystemInfo;

typedef struct PtzSystemSettingInfo {
    int32_t settingByte0;
    int32_t irControl;  // 0 off, otherwise on
    int32_t settingByte2;
    int32_t settingByte3;
} PtzSystemSettingInfo;

typedef struct PtzStatusFlags {
    int32_t flag[4];  // 1 where the head reported a zero status byte
} PtzStatusFlags;

// Connection and error state.
VELOMUX_API int32_t VELOMUX_CALL PTZ_DevOpen(int32_t portNumber);
VELOMUX_API int32_t VELOMUX_CALL PTZ_LanOpen(const char* address, int32_t tcpPort);
VELOMUX_API int32_t VELOMUX_CALL PTZ_DevClose(void);
VELOMUX_API int32_t VELOMUX_CALL PTZ_GetLastError(int32_t* errorClass, int32_t* errorCode);

// System.
VELOMUX_API int32_t VELOMUX_CALL PTZ_GetSystemInfo(PtzSystemInfo* info);
VELOMUX_API int32_t VELOMUX_CALL PTZ_GetSystemSettingInfo(PtzSystemSettingInfo* info);
VELOMUX_API int32_t VELOMUX_CALL PTZ_SetIrControl(int32_t on);
VELOMUX_API int32_t VELOMUX_CALL PTZ_ExecInitialize(void);

// Single-axis motion.
VELOMUX_API int32_t VELOMUX_CALL PTZ_ExecMotorHP(int32_t axis);
VELOMUX_API int32_t VELOMUX_CALL PTZ_SetMotorPos(int32_t axis, int32_t extra, int32_t position);
VELOMUX_API int32_t VELOMUX_CALL PTZ_GetMotorPos(int32_t axis, int32_t* position);
VELOMUX_API int32_t VELOMUX_CALL PTZ_ActMotor(int32_t axis, int32_t direction);
VELOMUX_API int32_t VELOMUX_CALL PTZ_StopMotor(int32_t axis);
VELOMUX_API int32_t VELOMUX_CALL PTZ_GetMotorSpeed(int32_t axis, int32_t* speedLevel);
VELOMUX_API int32_t VELOMUX_CALL PTZ_SetMotorSpeed(int32_t axis, int32_t speedLevel);

// Home position and presets.
VELOMUX_API int32_t VELOMUX_CALL PTZ_SetUserHP(int32_t set);
VELOMUX_API int32_t VELOMUX_CALL PTZ_MoveUserHP(void);
VELOMUX_API int32_t VELOMUX_CALL PTZ_SetPresetPos(int32_t preset, int32_t set);
VELOMUX_API int32_t VELOMUX_CALL PTZ_MovePresetPos(int32_t preset);

// Automatic motion.
VELOMUX_API int32_t VELOMUX_CALL PTZ_GetAutoReturn(int32_t* value);
VELOMUX_API int32_t VELOMUX_CALL PTZ_SetAutoReturn(int32_t value);
VELOMUX_API int32_t VELOMUX_CALL PTZ_ExecAutoPan(int32_t mode, int32_t unused1, int32_t unused2);

// Pan and tilt together.
VELOMUX_API int32_t VELOMUX_CALL PTZ_GetPTZStatus(PtzStatusFlags* flags);
VELOMUX_API int32_t VELOMUX_CALL PTZ_SetPTPos(int32_t extra, int32_t first, int32_t second);
VELOMUX_API int32_t VELOMUX_CALL PTZ_GetPTPos(int32_t* first, int32_t* second);
VELOMUX_API int32_t VELOMUX_CALL PTZ_GetPanTiltSyncMode(int32_t* mode);
VELOMUX_API int32_t VELOMUX_CALL PTZ_SetPanTiltSyncMode(int32_t mode);

// Parameter memory. Reads take 0..248 bytes, writes 0..246 bytes; anything else is refused (2).
VELOMUX_API int32_t VELOMUX_CALL PTZ_EepRead(int32_t address, int32_t length, uint8_t* data);
VELOMUX_API int32_t VELOMUX_CALL PTZ_EepWrite(int32_t address, int32_t length, const uint8_t* data);
VELOMUX_API int32_t VELOMUX_CALL PTZ_EepBurn(void);

// Head handles.
//
// Each head has its own connection, lock and error state, and nothing is shared between heads:
// different heads are driven from different threads at once without waiting for each other. One
// head used from several threads serialises its calls, open and close included, and serves them
// in the order they came; a close goes before the calls still waiting, so it waits at most for
// the call in flight (those behind it then find the head closed). A null head is refused with 2
// and nothing is sent. Free a head only when no other thread is using it.
typedef struct VelomuxHead VelomuxHead;

// A new head, not connected, with no error recorded; null when memory is short.
VELOMUX_API VelomuxHead* VELOMUX_CALL velomux_head_new(void);
// Closes the head's connection if it is open, then frees it. A null head is ignored.
VELOMUX_API void VELOMUX_CALL velomux_head_free(VelomuxHead* head);

VELOMUX_API int32_t VELOMUX_CALL velomux_open_serial(VelomuxHead* head, int32_t port);
VELOMUX_API int32_t VELOMUX_CALL velomux_open_lan(VelomuxHead* head, const char* address,
                                                  int32_t tcp_port);
VELOMUX_API int32_t VELOMUX_CALL velomux_close(VelomuxHead* head);
VELOMUX_API int32_t VELOMUX_CALL velomux_last_error(VelomuxHead* head, int32_t* error_class,
                                                    int32_t* error_code);

VELOMUX_API int32_t VELOMUX_CALL velomux_get_system_info(VelomuxHead* head, PtzSystemInfo* info);
VELOMUX_API int32_t VELOMUX_CALL velomux_get_system_setting_info(VelomuxHead* head,
                                                                 PtzSystemSettingInfo* info);
VELOMUX_API int32_t VELOMUX_CALL velomux_set_ir_control(VelomuxHead* head, int32_t on);
VELOMUX_API int32_t VELOMUX_CALL velomux_exec_initialize(VelomuxHead* head);

VELOMUX_API int32_t VELOMUX_CALL velomux_exec_motor_hp(VelomuxHead* head, int32_t axis);
VELOMUX_API int32_t VELOMUX_CALL velomux_set_motor_pos(VelomuxHead* head, int32_t axis,
                                                       int32_t extra, int32_t position);
VELOMUX_API int32_t VELOMUX_CALL velomux_get_motor_pos(VelomuxHead* head, int32_t axis,
                                                       int32_t* position);
VELOMUX_API int32_t VELOMUX_CALL velomux_act_motor(VelomuxHead* head, int32_t axis,
                                                   int32_t direction);
VELOMUX_API int32_t VELOMUX_CALL velomux_stop_motor(VelomuxHead* head, int32_t axis);
VELOMUX_API int32_t VELOMUX_CALL velomux_get_motor_speed(VelomuxHead* head, int32_t axis,
                                                         int32_t* speedLevel);
VELOMUX_API int32_t VELOMUX_CALL velomux_set_motor_speed(VelomuxHead* head, int32_t axis,
                                                         int32_t speedLevel);

VELOMUX_API int32_t VELOMUX_CALL velomux_set_user_hp(VelomuxHead* head, int32_t set);
VELOMUX_API int32_t VELOMUX_CALL velomux_move_user_hp(VelomuxHead* head);
VELOMUX_API int32_t VELOMUX_CALL velomux_set_preset_pos(VelomuxHead* head, int32_t preset,
                                                        int32_t set);
VELOMUX_API int32_t VELOMUX_CALL velomux_move_preset_pos(VelomuxHead* head, int32_t preset);

VELOMUX_API int32_t VELOMUX_CALL velomux_get_auto_return(VelomuxHead* head, int32_t* value);
VELOMUX_API int32_t VELOMUX_CALL velomux_set_auto_return(VelomuxHead* head, int32_t value);
VELOMUX_API int32_t VELOMUX_CALL velomux_exec_auto_pan(VelomuxHead* head, int32_t mode,
                                                       int32_t unused1, int32_t unused2);

VELOMUX_API int32_t VELOMUX_CALL velomux_get_ptz_status(VelomuxHead* head, PtzStatusFlags* flags);
VELOMUX_API int32_t VELOMUX_CALL velomux_set_pt_pos(VelomuxHead* head, int32_t extra, int32_t first,
                                                    int32_t second);
VELOMUX_API int32_t VELOMUX_CALL velomux_get_pt_pos(VelomuxHead* head, int32_t* first,
                                                    int32_t* second);
VELOMUX_API int32_t VELOMUX_CALL velomux_get_pan_tilt_sync_mode(VelomuxHead* head, int32_t* mode);
VELOMUX_API int32_t VELOMUX_CALL velomux_set_pan_tilt_sync_mode(VelomuxHead* head, int32_t mode);

VELOMUX_API int32_t VELOMUX_CALL velomux_eep_read(VelomuxHead* head, int32_t address,
                                                  int32_t length, uint8_t* data);
VELOMUX_API int32_t VELOMUX_CALL velomux_eep_write(VelomuxHead* head, int32_t address,
                                                   int32_t length, const uint8_t* data);
VELOMUX_API int32_t VELOMUX_CALL velomux_eep_burn(VelomuxHead* head);

#ifdef __cplusplus
}
#endif

#endif  // VELOMUX_H
