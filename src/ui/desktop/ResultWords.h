#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/KeyImage.h"
#include "session/Result.h"
#include "ui/desktop/Prompts.h"

// The window's words for what the keyboard session's use cases give back: one table of causes,
// used by every feature that writes.
namespace orvantix::ui {

// Why a write to the keyboard failed, in the language file's words ("DEVICE_ERROR_..."), the
// profile filled in where the text names one.
std::string CauseText(const session::Failure& failure, const Prompts& prompts);
// What the keyboard did, in the same words ("DEVICE_ERROR_NO_ANSWER").
std::string ResultText(device::DeviceResult result, const Prompts& prompts);

// Tells `failure`: a file that was refused or not written by what is wrong with it, the macros
// that do not fit on their own, and any other by `writeKey` ("MAIN_APPLY_FAILED") with its
// cause.
void TellFailure(Prompts& prompts, std::string_view writeKey, const session::Failure& failure);

// Tells in one box which keys the keyboard was given otherwise than the profile says.
void TellUnheldKeys(Prompts& prompts, const std::vector<model::UnheldKey>& keys);

// Tells each note, in order.
void TellNotes(Prompts& prompts, const std::vector<session::Note>& notes);

}  // namespace orvantix::ui
