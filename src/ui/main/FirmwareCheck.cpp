/*
 * Checks the keyboard's firmware once Start is called and offers the updater for versions in a
 * fixed range. Start posts a read of the information block to the device thread. The device thread
 * posts kFirmwareOutdated back to the window only when the read succeeded and the version is in
 * range. OnOutdated then asks the user on the window's side, and either ends the program or
 * launches the updater from the help folder.
 */
#include "ui/main/FirmwareCheck.h"

#include <system_error>
#include <utility>

#include "lang/LanguageKeys.h"
#include "session/DeviceOperations.h"
#include "session/KeyboardSession.h"
#include "ui/main/Desktop.h"

namespace orvantix::ui {
namespace {

// Versions the updater replaces.
constexpr std::uint16_t kOldestFirmware = 0x0001;
constexpr std::uint16_t kNewestOutdatedFirmware = 0x0100;
constexpr std::string_view kUpdaterFile = "UPDATE-V0101-27Q40C-HTRW-MX2210-20201026-4470-D.exe";
constexpr std::string_view kUpdaterArgument = "In the upgrade";

// Inclusive at both ends: 0x0001 and 0x0100 count as outdated, while 0x0000 and 0x0101 do not.
bool IsOutdatedFirmware(std::uint16_t version) {
    return version >= kOldestFirmware && version <= kNewestOutdatedFirmware;
}

}  // namespace

FirmwareCheck::FirmwareCheck(session::KeyboardSession& session, WindowHandle window,
                             MessageRouter& router, Desktop& desktop,
                             std::filesystem::path helpFolder, Actions actions)
    : session_(session),
      window_(std::move(window)),
      desktop_(desktop),
      helpFolder_(std::move(helpFolder)),
      actions_(std::move(actions)) {
    router.On(msg::kFirmwareOutdated, [this](const WindowMessage&) { return OnOutdated(); });
}

void FirmwareCheck::Start() {
    // The work captures the window handle rather than `this`, because it runs on the device thread
    // and reaches back only through a posted message.
    session_.Post([window = window_](session::DeviceWork& work) {
        const session::InformationRead read = session::ReadInformation(work);
        if (read.result == device::result::kOk && IsOutdatedFirmware(read.info.FirmwareVersion())) {
            PostWindowMessage(window, msg::kFirmwareOutdated, 0, 0);
        }
    });
}

LResult FirmwareCheck::OnOutdated() {
    if (!actions_.ask(lang::TextKey("UPDATE_VISION"))) {
        actions_.exitProgram();
        return 0;
    }
    const std::filesystem::path updater = helpFolder_ / kUpdaterFile;
    std::error_code error;
    // The error_code overload keeps a missing or unreadable folder from throwing. In that case
    // nothing is started and no message is shown.
    if (std::filesystem::is_regular_file(updater, error)) {
        desktop_.StartProgram(updater, {QString::fromUtf8(kUpdaterArgument)}, helpFolder_);
    }
    return 0;
}

}  // namespace orvantix::ui
