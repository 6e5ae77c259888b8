#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "tarnvel/Protocol.h"
#include "tarnvel/Tarnvel.h"

// The HID service library, loaded by absolute path, with the parameter sum computed for every
// call that carries one.
namespace orvantix::device {

// Four-character tags of the program's requests; their bytes, most significant first, spell
// the name.
enum class RequestTag : std::uint32_t {
    Control = 0x4354524C,   // "CTRL": command reports, answers, device count
    Consumer = 0x434F4E53,  // "CONS": the keyboard's notifications
    Status = 0x004C4544,    // "LED": the status write
};

inline constexpr std::uint16_t kVendorId = 0x0C45;
inline constexpr std::uint16_t kProductId = 0x672E;

// The selector of the collection a tag uses.
tarnvel::SelectorBytes SelectorFor(RequestTag tag);

class HidLibrary {
public:
    // Loads the library at `path` (never through a search path), resolves every entry point and
    // calls Init(0). Null when the library or an entry point is missing or Init gives 0 or less;
    // `why` then says which.
    static std::unique_ptr<HidLibrary> Load(const std::filesystem::path& path,
                                            std::string* why = nullptr);
    // libTarnvel.so in the folder of the running executable.
    static std::filesystem::path BesideExecutable();

    // The library is never unloaded: its thread may still be delivering a callback.
    ~HidLibrary();
    HidLibrary(const HidLibrary&) = delete;
    HidLibrary& operator=(const HidLibrary&) = delete;

    std::int32_t DeviceCount(RequestTag collection) const;
    std::int32_t WriteOne(RequestTag collection, std::span<const std::uint8_t> report) const;
    // A standing read; stores the new unit id in `unitId`.
    std::int32_t AsyncRead(RequestTag tag, TarnvelCallback callback, std::uint32_t& unitId) const;
    std::int32_t StatusWrite(RequestTag tag, TarnvelCallback callback,
                             std::span<const std::uint8_t> bytes, std::uint32_t& unitId) const;
    std::int32_t DeleteRequest(std::uint32_t unitId) const;
    // Stops the library so that a later Load starts it afresh. The program never calls it; tests
    // and tools that start over in one process do.
    void End() const;

    struct EntryPoints;
    // Only Load makes one; the key keeps the constructor usable by make_unique alone.
    class LoadKey {
        friend class HidLibrary;
        LoadKey() = default;
    };
    HidLibrary(LoadKey, std::unique_ptr<const EntryPoints> entry);

private:
    std::unique_ptr<const EntryPoints> entry_;
};

}  // namespace orvantix::device
