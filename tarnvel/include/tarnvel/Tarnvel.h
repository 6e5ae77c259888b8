#pragma once
// libTarnvel: the HID service library through which the program reaches its keyboards.
//
// Every call names a collection with a 16-byte selector (see Protocol.h) and carries a parameter
// sum over its arguments; a call whose sum is wrong is refused with TARNVEL_E_SUM. Callbacks run
// one at a time and in the order of their events, on the library's callback thread, never while
// the library holds a lock, so a callback may call back into the library (for example to
// re-register a status write). One exception keeps answers fast: a report of the control
// collection that finds no other callback running or waiting is delivered on the library thread
// that read it, so callbacks for that collection must not block.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Results below 1. Calls return 1 or more on success.
#define TARNVEL_E_NONE 0          // no matching keyboard, or nothing to do
#define TARNVEL_E_ARGUMENT (-1)   // null pointer, bad length or bad selector
#define TARNVEL_E_SUM (-2)        // the parameter sum does not match the arguments
#define TARNVEL_E_NOT_READY (-3)  // Init has not succeeded, or End was called
#define TARNVEL_E_IO (-4)         // the keyboard did not take the bytes

// Notification kinds.
#define TARNVEL_KIND_DEVICES_CHANGED 0
#define TARNVEL_KIND_REPORT 1

typedef struct TarnvelRequestInfo {
    uint32_t tag;         // the tag given at registration
    uint32_t length;      // kind 1: bytes at `data`; kind 0: matching keyboards now present
    const uint8_t* data;  // kind 1: the report (see below); kind 0: null
    uint32_t unitId;      // the registration this notification belongs to
} TarnvelRequestInfo;

typedef struct TarnvelNotification {
    int32_t kind;
    const TarnvelRequestInfo* info;
} TarnvelNotification;

// Returns 1. The notification and its data are valid only during the call.
typedef int32_t (*TarnvelCallback)(const TarnvelNotification* notification);

// Reports reach callbacks as the collection defines them: the control collection's 64-byte
// report with its report id at byte 0; other collections' reports without a report id (a
// consumer notification's bytes 0..1 are its 16-bit little-endian code).

// Diagnostic messages on standard error: 0 off (default), 1 on. Returns the previous level.
int32_t Debug(int32_t level);
// Starts the backends and the callback thread. `flags` must be 0. Returns 1, or below 1 on
// failure. Calling it again while running returns 1 and changes nothing.
int32_t Init(int32_t flags);
// Removes every registration, stops the callback thread and closes every keyboard. Returns 1.
int32_t End(void);

// Number of keyboards present that have the selected collection.
int32_t RequestGetDeviceCount(const uint8_t* selector, int32_t reserved1, int32_t reserved2,
                              uint32_t sum, uint32_t* reserved3);
// Writes `report` to the selected collection of the first matching keyboard. Returns the
// number of bytes written; TARNVEL_E_NONE also when the keyboard went away as it was written to,
// TARNVEL_E_IO when it did not take the bytes.
int32_t RequestWriteOne(const uint8_t* selector, int32_t reserved1, int32_t reserved2,
                        const uint8_t* report, int32_t length, uint32_t sum, uint32_t* reserved3);
// Writes `report` to the selected collection of every matching keyboard. Returns how many
// keyboards took it.
int32_t RequestWrite(const uint8_t* selector, int32_t reserved1, int32_t reserved2,
                     const uint8_t* report, int32_t length, uint32_t sum, uint32_t* reserved3);
// A standing read: `callback` gets every report arriving on the selected collection of any
// matching keyboard (kind 1) and the new count on every change of the device list (kind 0).
// Stores the registration's unit id (never 0) in *unitId.
int32_t RequestAsyncRead(const uint8_t* selector, TarnvelCallback callback, uint32_t tag,
                         uint32_t sum, uint32_t* unitId);
// Writes `bytes` (1..64) as the status of the selected collection of every matching keyboard,
// and again to each matching keyboard that arrives while the registration stands.
int32_t RequestStatusWrite(const uint8_t* selector, TarnvelCallback callback, uint32_t tag,
                           const uint8_t* bytes, int32_t length, uint32_t sum, uint32_t* unitId);
// Copies the status bytes last written to the selected collection (by any standing status
// write) into `bytes`. Returns the number copied; 0 when none was written.
int32_t RequestStatusGet(const uint8_t* selector, uint8_t* bytes, int32_t capacity, uint32_t sum,
                         int32_t* reserved);
// Sends `bytes` (byte 0 the report id) as a feature report to the selected collection of every
// matching keyboard. Returns how many took it.
int32_t RequestStatusSetFeature(const uint8_t* selector, const uint8_t* bytes, int32_t length,
                                uint32_t sum);
// Removes one registration. An unknown id, 0 included, returns 0.
int32_t DeleteRequestFromUnitId(uint32_t unitId);
// Removes every registration made with `callback`. Returns how many were removed.
int32_t DeleteRequestFromHandle(TarnvelCallback callback);

#ifdef __cplusplus
}
#endif
