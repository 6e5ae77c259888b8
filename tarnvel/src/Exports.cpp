// The twelve C entry points: they check their arguments and the parameter sum, then hand the
// call to the running core.

#pragma GCC visibility push(default)
#include "tarnvel/Tarnvel.h"
#pragma GCC visibility pop

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Core.h"
#include "Diagnostics.h"
#include "HidrawBackend.h"
#include "VirtualBackend.h"
#include "tarnvel/Protocol.h"
#include "tarnvel/VirtualWire.h"

namespace tarnvel {
namespace {

// The keyboard's largest report, report id included.
constexpr std::int32_t kMaxReportLength = 64;

using Bytes = std::span<const std::uint8_t>;

std::vector<std::unique_ptr<Backend>> MakeBackends() {
    std::vector<std::unique_ptr<Backend>> backends;
    backends.push_back(MakeVirtualBackend(vwire::VirtualKeyboardDir()));
    backends.push_back(MakeHidrawBackend());
    return backends;
}

// The one library instance of the process: the program reaches it only through C calls.
class Library {
public:
    std::shared_ptr<Core> Running() const {
        std::lock_guard lock(mutex_);
        return core_;
    }

    std::int32_t Init() {
        std::lock_guard serial(lifecycle_);
        if (Running()) {
            return 1;
        }
        auto core = std::make_shared<Core>(MakeBackends(), lastUnitId_);
        core->Start();
        std::lock_guard lock(mutex_);
        core_ = std::move(core);
        return 1;
    }

    std::int32_t End() {
        std::lock_guard serial(lifecycle_);
        std::shared_ptr<Core> core;
        {
            std::lock_guard lock(mutex_);
            core.swap(core_);
        }
        // Callbacks still running may call in meanwhile; they find the library ended.
        if (core) {
            core->Stop();
            lastUnitId_ = core->LastUnitId();
        }
        return 1;
    }

private:
    std::mutex lifecycle_;  // one Init or End at a time
    mutable std::mutex mutex_;
    std::shared_ptr<Core> core_;
    std::uint32_t lastUnitId_ = 0;  // of the runs ended so far
};

// Never destroyed: the program never calls End, and ending the threads during exit could
// wait for a callback that waits for the exiting program.
Library& TheLibrary() {
    static Library& library = *new Library;
    return library;
}

// No exception may cross the C boundary.
template <typename Call>
std::int32_t Guarded(Call call) {
    try {
        return call();
    } catch (const std::exception& error) {
        Trace(std::string("call failed: ") + error.what());
    } catch (...) {
        Trace("call failed");
    }
    return TARNVEL_E_IO;
}

std::optional<Bytes> ReportBytes(const std::uint8_t* bytes, std::int32_t length) {
    if (bytes == nullptr || length < 1 || length > kMaxReportLength) {
        return std::nullopt;
    }
    return Bytes(bytes, static_cast<std::size_t>(length));
}

// What a parameter sum covers besides the selector; `data` is empty when the call carries
// none and missing when the call's data pointer or length is bad.
struct Summed {
    std::uint32_t callbackReference = 0;
    std::uint32_t tag = 0;
    std::optional<Bytes> data = Bytes();
};

// Checks the selector and the sum, then runs `action` on the running core.
template <typename Action>
std::int32_t Checked(const std::uint8_t* selectorBytes, const Summed& summed, std::uint32_t sum,
                     Action action) {
    return Guarded([&]() -> std::int32_t {
        if (selectorBytes == nullptr || !summed.data) {
            return TARNVEL_E_ARGUMENT;
        }
        const Bytes rawSelector(selectorBytes, kSelectorSize);
        const auto selector = DecodeSelector(rawSelector);
        if (!selector) {
            return TARNVEL_E_ARGUMENT;
        }
        if (ParameterSum(rawSelector, summed.callbackReference, summed.tag, *summed.data) != sum) {
            return TARNVEL_E_SUM;
        }
        const std::shared_ptr<Core> core = TheLibrary().Running();
        if (!core) {
            return TARNVEL_E_NOT_READY;
        }
        return action(*core, *selector);
    });
}

template <typename Action>
std::int32_t OnRunningCore(Action action) {
    return Guarded([&]() -> std::int32_t {
        const std::shared_ptr<Core> core = TheLibrary().Running();
        return core ? action(*core) : TARNVEL_E_NOT_READY;
    });
}

}  // namespace
}  // namespace tarnvel

using tarnvel::CollectionSelector;
using tarnvel::Core;

extern "C" {

int32_t Debug(int32_t level) {
    if (level != 0 && level != 1) {
        return TARNVEL_E_ARGUMENT;
    }
    return tarnvel::SetDebugLevel(level);
}

int32_t Init(int32_t flags) {
    if (flags != 0) {
        return TARNVEL_E_ARGUMENT;
    }
    // A callback runs only while the library does.
    if (Core::OnCallbackThread()) {
        return 1;
    }
    return tarnvel::Guarded([] { return tarnvel::TheLibrary().Init(); });
}

int32_t End(void) {
    // Ending joins the callback thread, which cannot wait for itself.
    if (Core::OnCallbackThread()) {
        return TARNVEL_E_ARGUMENT;
    }
    return tarnvel::Guarded([] { return tarnvel::TheLibrary().End(); });
}

int32_t RequestGetDeviceCount(const uint8_t* selector, int32_t, int32_t, uint32_t sum, uint32_t*) {
    return tarnvel::Checked(selector, {}, sum, [](Core& core, const CollectionSelector& target) {
        return core.DeviceCount(target);
    });
}

int32_t RequestWriteOne(const uint8_t* selector, int32_t, int32_t, const uint8_t* report,
                        int32_t length, uint32_t sum, uint32_t*) {
    const auto bytes = tarnvel::ReportBytes(report, length);
    return tarnvel::Checked(selector, {.data = bytes}, sum,
                            [&](Core& core, const CollectionSelector& target) {
                                return core.WriteFirst(target, *bytes);
                            });
}

int32_t RequestWrite(const uint8_t* selector, int32_t, int32_t, const uint8_t* report,
                     int32_t length, uint32_t sum, uint32_t*) {
    const auto bytes = tarnvel::ReportBytes(report, length);
    return tarnvel::Checked(selector, {.data = bytes}, sum,
                            [&](Core& core, const CollectionSelector& target) {
                                return core.WriteEach(target, *bytes);
                            });
}

int32_t RequestAsyncRead(const uint8_t* selector, TarnvelCallback callback, uint32_t tag,
                         uint32_t sum, uint32_t* unitId) {
    if (callback == nullptr || unitId == nullptr) {
        return TARNVEL_E_ARGUMENT;
    }
    return tarnvel::Checked(selector, {tarnvel::CallbackReference(callback), tag}, sum,
                            [&](Core& core, const CollectionSelector& target) {
                                return core.AddRead(target, callback, tag, *unitId);
                            });
}

int32_t RequestStatusWrite(const uint8_t* selector, TarnvelCallback callback, uint32_t tag,
                           const uint8_t* bytes, int32_t length, uint32_t sum, uint32_t* unitId) {
    if (unitId == nullptr) {
        return TARNVEL_E_ARGUMENT;
    }
    const auto status = tarnvel::ReportBytes(bytes, length);
    const uint32_t reference = callback == nullptr ? 0 : tarnvel::CallbackReference(callback);
    return tarnvel::Checked(selector, {reference, tag, status}, sum,
                            [&](Core& core, const CollectionSelector& target) {
                                return core.AddStatusWrite(target, callback, tag, *status, *unitId);
                            });
}

int32_t RequestStatusGet(const uint8_t* selector, uint8_t* bytes, int32_t capacity, uint32_t sum,
                         int32_t*) {
    if (bytes == nullptr || capacity < 1) {
        return TARNVEL_E_ARGUMENT;
    }
    return tarnvel::Checked(selector, {}, sum, [&](Core& core, const CollectionSelector& target) {
        return core.CopyStatus(target, std::span(bytes, static_cast<std::size_t>(capacity)));
    });
}

int32_t RequestStatusSetFeature(const uint8_t* selector, const uint8_t* bytes, int32_t length,
                                uint32_t sum) {
    const auto report = tarnvel::ReportBytes(bytes, length);
    return tarnvel::Checked(selector, {.data = report}, sum,
                            [&](Core& core, const CollectionSelector& target) {
                                return core.SetFeatureEach(target, *report);
                            });
}

int32_t DeleteRequestFromUnitId(uint32_t unitId) {
    return tarnvel::OnRunningCore([&](Core& core) { return core.Delete(unitId); });
}

int32_t DeleteRequestFromHandle(TarnvelCallback callback) {
    if (callback == nullptr) {
        return TARNVEL_E_ARGUMENT;
    }
    return tarnvel::OnRunningCore([&](Core& core) { return core.DeleteAll(callback); });
}

}  // extern "C"
