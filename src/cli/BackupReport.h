#pragma once

#include <span>
#include <string>

#include "model/KeyCatalogue.h"
#include "model/ProfileStore.h"

// The backups as the tool lists them: numbered from the newest (the number restore takes), with
// the local time they were taken and what restoring each would change on the keyboard.
namespace orvantix::cli {

std::string BackupsAsText(std::span<const model::BackupRow> rows, const model::TextLookup& text);
std::string BackupsAsJson(std::span<const model::BackupRow> rows, const model::TextLookup& text);

}  // namespace orvantix::cli
