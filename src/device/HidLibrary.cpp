/*
 * Opens the HID service library by absolute path, binds each of its exported functions into one
 * table, and starts it. Load is the only way to get an instance: it fills EntryPoints, fails with
 * a reason if any name is absent or Init refuses, and hands the table to the constructor through
 * LoadKey. The table is held const from then on, so the wrappers only read it. Each wrapper turns
 * a request tag into its collection's selector and passes, beside its own arguments, a parameter
 * sum built from that same selector, callback, tag and data.
 */
#include "device/HidLibrary.h"

#include <dlfcn.h>

#include <system_error>
#include <vector>

#include "tarnvel/VirtualWire.h"

namespace orvantix::device {

// Function pointers typed from the library's own declarations, so every call below is checked
// against those prototypes; all start null, and Load builds no instance unless each one is filled.
struct HidLibrary::EntryPoints {
    decltype(&::Debug) debug = nullptr;
    decltype(&::Init) init = nullptr;
    decltype(&::End) end = nullptr;
    decltype(&::RequestGetDeviceCount) getDeviceCount = nullptr;
    decltype(&::DeleteRequestFromUnitId) deleteFromUnitId = nullptr;
    decltype(&::DeleteRequestFromHandle) deleteFromHandle = nullptr;
    decltype(&::RequestWrite) write = nullptr;
    decltype(&::RequestWriteOne) writeOne = nullptr;
    decltype(&::RequestStatusWrite) statusWrite = nullptr;
    decltype(&::RequestStatusGet) statusGet = nullptr;
    decltype(&::RequestAsyncRead) asyncRead = nullptr;
    decltype(&::RequestStatusSetFeature) statusSetFeature = nullptr;
};

namespace {

// Every name is looked up even after a miss, but only the first missing name is kept: with both
// Init and End absent, the error names Init, since Init is resolved first.
template <class Function>
bool Resolve(void* handle, const char* name, Function& out, std::string& missing) {
    // dlsym hands back an untyped address; the library exports these names with exactly the
    // types Tarnvel.h declares.
    out = reinterpret_cast<Function>(::dlsym(handle, name));
    if (out == nullptr && missing.empty()) {
        missing = name;
    }
    return out != nullptr;
}

// A value outside the three tags falls through the switch and gets an empty usage.
tarnvel::vwire::Usage UsageFor(RequestTag tag) {
    switch (tag) {
        case RequestTag::Control:
            return tarnvel::vwire::kControlUsage;
        case RequestTag::Consumer:
            return tarnvel::vwire::kConsumerUsage;
        case RequestTag::Status:
            return tarnvel::vwire::kStatusUsage;
    }
    // Reached only by a value outside the three enumerators; gives a default usage.
    return {};
}

// Callers must pass exactly the collection, callback, tag and data that the library call itself
// carries, or the sum will not match them; no callback counts as reference 0.
std::uint32_t Sum(RequestTag collection, TarnvelCallback callback, std::uint32_t tag,
                  std::span<const std::uint8_t> data = {}) {
    const auto selector = SelectorFor(collection);
    // A null callback gives reference 0 instead of being passed to CallbackReference.
    const std::uint32_t reference = callback ? tarnvel::CallbackReference(callback) : 0;
    return tarnvel::ParameterSum(selector, reference, tag, data);
}

}  // namespace

// Every collection shares the same vendor and product ids; only the usage page and usage differ by
// tag.
tarnvel::SelectorBytes SelectorFor(RequestTag tag) {
    const auto usage = UsageFor(tag);
    return tarnvel::EncodeSelector({kVendorId, kProductId, usage.page, usage.usage});
}

std::unique_ptr<HidLibrary> HidLibrary::Load(const std::filesystem::path& path, std::string* why) {
    const auto fail = [why](std::string reason) -> std::unique_ptr<HidLibrary> {
        if (why != nullptr) {
            *why = std::move(reason);
        }
        return nullptr;
    };
    // A relative path could let dlopen search its library path, so only an absolute one is
    // accepted.
    if (!path.is_absolute()) {
        return fail("not an absolute path: " + path.string());
    }
    // RTLD_NOW resolves every symbol at load, so unresolved symbols fail here rather than at the
    // first call; RTLD_LOCAL keeps the library's symbols out of the global namespace.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = ::dlerror();
        // dlerror may give null; the path then forms the reason instead.
        return fail(error != nullptr ? error : "cannot load " + path.string());
    }
    auto entry = std::make_unique<EntryPoints>();
    // Stays empty only if every entry point resolved.
    std::string missing;
    Resolve(handle, "Debug", entry->debug, missing);
    Resolve(handle, "Init", entry->init, missing);
    Resolve(handle, "End", entry->end, missing);
    Resolve(handle, "RequestGetDeviceCount", entry->getDeviceCount, missing);
    Resolve(handle, "DeleteRequestFromUnitId", entry->deleteFromUnitId, missing);
    Resolve(handle, "DeleteRequestFromHandle", entry->deleteFromHandle, missing);
    Resolve(handle, "RequestWrite", entry->write, missing);
    Resolve(handle, "RequestWriteOne", entry->writeOne, missing);
    Resolve(handle, "RequestStatusWrite", entry->statusWrite, missing);
    Resolve(handle, "RequestStatusGet", entry->statusGet, missing);
    Resolve(handle, "RequestAsyncRead", entry->asyncRead, missing);
    Resolve(handle, "RequestStatusSetFeature", entry->statusSetFeature, missing);
    if (!missing.empty()) {
        return fail("the library has no " + missing);
    }
    // Init runs only after every entry point resolved; a result of 0 or below counts as a refusal.
    if (entry->init(0) <= 0) {
        return fail("the library did not start");
    }
    return std::make_unique<HidLibrary>(LoadKey{}, std::move(entry));
}

// If /proc/self/exe cannot be read, exe is empty and the result is the bare name libTarnvel.so,
// which Load then rejects as not absolute.
std::filesystem::path HidLibrary::BesideExecutable() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return exe.parent_path() / "libTarnvel.so";
}

HidLibrary::HidLibrary(LoadKey, std::unique_ptr<const EntryPoints> entry)
    : entry_(std::move(entry)) {}

HidLibrary::~HidLibrary() = default;

std::int32_t HidLibrary::DeviceCount(RequestTag collection) const {
    const auto selector = SelectorFor(collection);
    // Passes no callback and tag 0, and the sum is built from the same null callback and tag 0.
    return entry_->getDeviceCount(selector.data(), 0, 0, Sum(collection, nullptr, 0), nullptr);
}

std::int32_t HidLibrary::WriteOne(RequestTag collection,
                                  std::span<const std::uint8_t> report) const {
    const auto selector = SelectorFor(collection);
    // The report's bytes are both sent and summed; its size is cast to 32 bits for the library.
    return entry_->writeOne(selector.data(), 0, 0, report.data(),
                            static_cast<std::int32_t>(report.size()),
                            Sum(collection, nullptr, 0, report), nullptr);
}

std::int32_t HidLibrary::AsyncRead(RequestTag tag, TarnvelCallback callback,
                                   std::uint32_t& unitId) const {
    const auto selector = SelectorFor(tag);
    const auto code = static_cast<std::uint32_t>(tag);
    // The tag's numeric value goes out as the request code and enters the sum with the callback's
    // reference; the library writes the new unit id through the pointer.
    return entry_->asyncRead(selector.data(), callback, code, Sum(tag, callback, code), &unitId);
}

std::int32_t HidLibrary::StatusWrite(RequestTag tag, TarnvelCallback callback,
                                     std::span<const std::uint8_t> bytes,
                                     std::uint32_t& unitId) const {
    const auto selector = SelectorFor(tag);
    const auto code = static_cast<std::uint32_t>(tag);
    // Same pattern as AsyncRead, with the bytes both sent and summed.
    return entry_->statusWrite(selector.data(), callback, code, bytes.data(),
                               static_cast<std::int32_t>(bytes.size()),
                               Sum(tag, callback, code, bytes), &unitId);
}

std::int32_t HidLibrary::DeleteRequest(std::uint32_t unitId) const {
    // Takes a unit id that AsyncRead or StatusWrite stored.
    return entry_->deleteFromUnitId(unitId);
}

void HidLibrary::End() const {
    entry_->end();
}

}  // namespace orvantix::device
