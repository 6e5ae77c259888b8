/*
 * Loads libTarnvel.so once with dlopen and resolves each of its C entry points with dlsym into a
 * table of typed function pointers, both held in function-local statics built on first use. Each
 * request wrapper encodes the selector, passes the same values to the entry point and to
 * ParameterSum, and adds `sumOffset` to the result so a test can send a wrong sum on purpose.
 * Calls without a callback pass zero for both the callback reference and the tag. A missing
 * library or symbol shows up as a std::runtime_error thrown from the first call that needs it.
 */
#pragma once
// libTarnvel.so as the program sees it: loaded by absolute path, reached through its C entry
// points, with every call's parameter sum computed the way the program does.

#include <dlfcn.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "tarnvel/Protocol.h"
#include "tarnvel/Tarnvel.h"

namespace tarnvel::test {

// ORVANTIX_BIN_DIR must expand to a string literal, because adjacent literals are joined at
// compile time into this absolute path.
inline constexpr const char* kLibraryPath = ORVANTIX_BIN_DIR "/libTarnvel.so";

// All three selectors share their first two fields and differ in the last two, so each one names a
// different collection of the same keyboard.
inline constexpr CollectionSelector kControl{0x0C45, 0x672E, 0xFF1C, 0x0092};
inline constexpr CollectionSelector kConsumer{0x0C45, 0x672E, 0x000C, 0x0001};
inline constexpr CollectionSelector kStatus{0x0C45, 0x672E, 0x0008, 0x0089};

// Tags are opaque values that a read or status write carries into the parameter sum and gets back
// in its notices, so tests check them to tell which registration was reached.
inline constexpr std::uint32_t kTagCtrl = 0x4354524C;
inline constexpr std::uint32_t kTagCons = 0x434F4E53;
inline constexpr std::uint32_t kTagLed = 0x004C4544;

// Holds the twelve entry point names that EntryPoints resolves, in the same order.
inline constexpr const char* kEntryPointNames[] = {
    "Debug",
    "Init",
    "End",
    "RequestGetDeviceCount",
    "RequestWriteOne",
    "RequestWrite",
    "RequestAsyncRead",
    "RequestStatusWrite",
    "RequestStatusGet",
    "RequestStatusSetFeature",
    "DeleteRequestFromUnitId",
    "DeleteRequestFromHandle",
};

// The library stays loaded for the life of the test program, as it does in the program.
inline void* LibraryHandle() {
    // The lambda runs once, and the runtime keeps it thread-safe; if it throws, the static stays
    // uninitialised and the next call tries to load again.
    static void* const handle = [] {
        // With RTLD_NOW, unresolved symbols make the load itself fail instead of a later call.
        // With RTLD_LOCAL, the library's symbols stay out of the global lookup.
        void* loaded = ::dlopen(kLibraryPath, RTLD_NOW | RTLD_LOCAL);
        if (loaded == nullptr) {
            throw std::runtime_error(std::string("cannot load libTarnvel: ") + ::dlerror());
        }
        return loaded;
    }();
    return handle;
}

// The cast is only correct when Function matches the declaration in Tarnvel.h, which EntryPoints
// ensures by taking the decltype of that declaration.
template <typename Function>
Function EntryPoint(const char* name) {
    void* address = ::dlsym(LibraryHandle(), name);
    if (address == nullptr) {
        throw std::runtime_error(std::string("libTarnvel lacks ") + name);
    }
    return reinterpret_cast<Function>(address);
}

// The default member initialisers run in declaration order when one EntryPoints is built, so the
// first missing name throws and the names after it are never looked up.
struct EntryPoints {
    decltype(&::Debug) debug = EntryPoint<decltype(&::Debug)>("Debug");
    decltype(&::Init) init = EntryPoint<decltype(&::Init)>("Init");
    decltype(&::End) end = EntryPoint<decltype(&::End)>("End");
    decltype(&::RequestGetDeviceCount) getDeviceCount =
        EntryPoint<decltype(&::RequestGetDeviceCount)>("RequestGetDeviceCount");
    decltype(&::RequestWriteOne) writeOne =
        EntryPoint<decltype(&::RequestWriteOne)>("RequestWriteOne");
    decltype(&::RequestWrite) write = EntryPoint<decltype(&::RequestWrite)>("RequestWrite");
    decltype(&::RequestAsyncRead) asyncRead =
        EntryPoint<decltype(&::RequestAsyncRead)>("RequestAsyncRead");
    decltype(&::RequestStatusWrite) statusWrite =
        EntryPoint<decltype(&::RequestStatusWrite)>("RequestStatusWrite");
    decltype(&::RequestStatusGet) statusGet =
        EntryPoint<decltype(&::RequestStatusGet)>("RequestStatusGet");
    decltype(&::RequestStatusSetFeature) statusSetFeature =
        EntryPoint<decltype(&::RequestStatusSetFeature)>("RequestStatusSetFeature");
    decltype(&::DeleteRequestFromUnitId) deleteFromUnitId =
        EntryPoint<decltype(&::DeleteRequestFromUnitId)>("DeleteRequestFromUnitId");
    decltype(&::DeleteRequestFromHandle) deleteFromHandle =
        EntryPoint<decltype(&::DeleteRequestFromHandle)>("DeleteRequestFromHandle");
};

// Callers share one table; if its construction throws, the next call retries.
inline const EntryPoints& Api() {
    static const EntryPoints entryPoints;
    return entryPoints;
}

using Bytes = std::vector<std::uint8_t>;

// The calls with their correct sums, as the program makes them; `sumOffset` spoils the sum.
inline std::int32_t DeviceCount(const CollectionSelector& selector, std::uint32_t sumOffset = 0) {
    // The two zeros passed to the call are the same zeros passed to ParameterSum, so the correct
    // sum covers exactly what the library receives.
    const auto raw = EncodeSelector(selector);
    return Api().getDeviceCount(raw.data(), 0, 0, ParameterSum(raw, 0, 0) + sumOffset, nullptr);
}

// Passes the report size as the int32 length, both to the call and, through the report itself, to
// the sum.
inline std::int32_t WriteOne(const CollectionSelector& selector, const Bytes& report,
                             std::uint32_t sumOffset = 0) {
    const auto raw = EncodeSelector(selector);
    return Api().writeOne(raw.data(), 0, 0, report.data(), static_cast<std::int32_t>(report.size()),
                          ParameterSum(raw, 0, 0, report) + sumOffset, nullptr);
}

// Takes the same arguments and sum as WriteOne but goes through the RequestWrite entry point.
inline std::int32_t WriteEach(const CollectionSelector& selector, const Bytes& report,
                              std::uint32_t sumOffset = 0) {
    const auto raw = EncodeSelector(selector);
    return Api().write(raw.data(), 0, 0, report.data(), static_cast<std::int32_t>(report.size()),
                       ParameterSum(raw, 0, 0, report) + sumOffset, nullptr);
}

// The callback's reference from CallbackReference and the tag go into the sum where request calls
// pass zeros. The library returns the new registration's id through `unitId`.
inline std::int32_t AsyncRead(const CollectionSelector& selector, TarnvelCallback callback,
                              std::uint32_t tag, std::uint32_t& unitId,
                              std::uint32_t sumOffset = 0) {
    const auto raw = EncodeSelector(selector);
    return Api().asyncRead(raw.data(), callback, tag,
                           ParameterSum(raw, CallbackReference(callback), tag) + sumOffset,
                           &unitId);
}

// Works like AsyncRead, except that the status bytes go both to the call and to the sum.
inline std::int32_t StatusWrite(const CollectionSelector& selector, TarnvelCallback callback,
                                std::uint32_t tag, const Bytes& status, std::uint32_t& unitId,
                                std::uint32_t sumOffset = 0) {
    const auto raw = EncodeSelector(selector);
    return Api().statusWrite(
        raw.data(), callback, tag, status.data(), static_cast<std::int32_t>(status.size()),
        ParameterSum(raw, CallbackReference(callback), tag, status) + sumOffset, &unitId);
}

// The buffer `into` is not part of the sum; only the selector and two zeros are.
inline std::int32_t StatusGet(const CollectionSelector& selector, std::span<std::uint8_t> into,
                              std::uint32_t sumOffset = 0) {
    const auto raw = EncodeSelector(selector);
    return Api().statusGet(raw.data(), into.data(), static_cast<std::int32_t>(into.size()),
                           ParameterSum(raw, 0, 0) + sumOffset, nullptr);
}

// This entry point takes no final out-parameter, unlike the other request calls.
inline std::int32_t SetFeature(const CollectionSelector& selector, const Bytes& report,
                               std::uint32_t sumOffset = 0) {
    const auto raw = EncodeSelector(selector);
    return Api().statusSetFeature(raw.data(), report.data(),
                                  static_cast<std::int32_t>(report.size()),
                                  ParameterSum(raw, 0, 0, report) + sumOffset);
}

// A 64-byte command report with report id 4 and `command` at byte 3.
inline Bytes CommandReport(std::uint8_t command) {
    // For example, CommandReport(3) gives 4, 0, 0, 3 followed by sixty zero bytes.
    Bytes report(64, 0);
    report[0] = 4;
    report[3] = command;
    return report;
}

}  // namespace tarnvel::test
