/*
 * Reads the keyboard's information block through the session and, on the window thread, offers the
 * updater when the firmware version lies in the outdated range. Declining emits ExitRequested.
 * Accepting starts the updater from the help folder with a fixed argument, but only when that file
 * exists.
 */
#include "ui/prompts/FirmwareCheck.h"

#include <system_error>
#include <utility>

#include "lang/LanguageKeys.h"
#include "session/KeyboardSession.h"
#include "ui/desktop/Desktop.h"
#include "ui/desktop/Prompts.h"
#include "ui/desktop/WindowThread.h"

namespace orvantix::ui {
namespace {

// Versions the updater replaces.
constexpr std::uint16_t kOldestFirmware = 0x0001;
constexpr std::uint16_t kNewestOutdatedFirmware = 0x0100;
constexpr std::string_view kUpdaterFile = "UPDATE-V0101-27Q40C-HTRW-MX2210-20201026-4470-D.exe";
constexpr std::string_view kUpdaterArgument = "In the upgrade";

// Both bounds are inclusive: version 0, and anything above 0x0100, count as not outdated.
bool IsOutdatedFirmware(std::uint16_t version) {
    return version >= kOldestFirmware && version <= kNewestOutdatedFirmware;
}

}  // namespace

FirmwareCheck::FirmwareCheck(session::KeyboardSession& session, const WindowThread& thread,
                             Desktop& desktop, Prompts& prompts, std::filesystem::path helpFolder)
    : session_(session),
      thread_(thread),
      desktop_(desktop),
      prompts_(prompts),
      helpFolder_(std::move(helpFolder)) {}

void FirmwareCheck::Start() {
    session_.ReadInformation(thread_.Reply<device::DeviceInfoBlock>(
        [this](const session::Result<device::DeviceInfoBlock>& read) {
            // A failed read never prompts and never ends the program.
            if (read.Ok() && IsOutdatedFirmware(read.value.FirmwareVersion())) {
                OnOutdated();
            }
        }));
}

void FirmwareCheck::OnOutdated() {
    if (!prompts_.Ask(lang::text::kFirmwareUpdatePrompt)) {
        emit ExitRequested();
        return;
    }
    const std::filesystem::path updater = helpFolder_ / kUpdaterFile;
    std::error_code error;
    // The error_code overload keeps an unreadable help folder from throwing; when the updater file
    // is absent, Yes does nothing further and the program keeps running.
    if (std::filesystem::is_regular_file(updater, error)) {
        desktop_.StartProgram(updater, {QString::fromUtf8(kUpdaterArgument)}, helpFolder_);
    }
}

}  // namespace orvantix::ui
