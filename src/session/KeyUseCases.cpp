// The use cases of keys and macros: Apply, import and restore, export, backups, Default.
#include <utility>

#include "model/KeyAssignment.h"
#include "model/KeyButtonTable.h"
#include "model/KeyImage.h"
#include "session/DeviceWork.h"
#include "session/KeyboardSession.h"
#include "session/Outcomes.h"

namespace orvantix::session {
namespace {

// Chooses whether WriteEditingCopy sends only the active profile or all three.
enum class Profiles { Active, All };

// Saves the working file and writes the editing copy's active profile (or all three) and macros,
// after a backup when asked. A failed write is the failure; a working file that could not be
// saved only when the write went through.
Result<> WriteEditingCopy(DeviceWork& work, bool backUpFirst,
                          Profiles profiles = Profiles::Active) {
    // Read once at the start so that the failures and notes of both the backup and the write can
    // name the backup folder.
    const std::filesystem::path backups = work.store.BackupFolder();
    // The working file is saved whatever follows. Its failure is reported only after a successful
    // write, so it never hides a device failure.
    const bool saved = work.store.SaveWorkingProfile();
    Result<> written;
    if (backUpFirst) {
        written =
            FromTransfer<Done>(work.store.BackUpBeforeWrite(work.keyboard, work.facts), backups);
    }
    // When the backup fails, `written` is not Ok and nothing is written to the keyboard.
    if (written.Ok()) {
        Result<> sent = FromTransfer<Done>(
            work.store.WriteFromEditingCopy(work.keyboard, work.facts, profiles == Profiles::All),
            backups);
        // The send's failure replaces the backup's empty one. Notes from both steps are kept, the
        // backup's first.
        written.failure = sent.failure;
        written.notes.insert(written.notes.end(), sent.notes.begin(), sent.notes.end());
    }
    if (written.Ok() && !saved) {
        written.failure = Failure{
            Step::SaveWorkingFile, device::result::kOk, -1, work.store.WorkingProfileFile(), {}};
    }
    return written;
}

// The shared failure of use cases that refuse to write while copyOutOfDate is set.
const Failure kChangedElsewhere{Step::ChangedElsewhere, device::result::kOk, -1, {}, {}};

Result<Imported> ImportResultOf(const model::ImportOutcome& outcome,
                                const std::filesystem::path& file,
                                const std::filesystem::path& backups) {
    // A refused import carries no transfer to report, so the failure is built from the refusal,
    // the file and the reason.
    if (outcome.result == model::ImportResult::Refused) {
        return Failed<Imported>(FailureOf(outcome.refusal, file, outcome.reason));
    }
    // Otherwise the transfer's failure and notes go through FromTransfer along with the Imported
    // value, including whether nothing was sent.
    return FromTransfer(outcome.transfer, backups,
                        Imported{outcome.installed, outcome.activeProfile, outcome.unheldKeys,
                                 outcome.transfer.nothingSent});
}

// Every key of the picture and the G keys of the bank in use, in the active profile's layer.
void ClearActiveProfileKeys(DeviceWork& work) {
    // After ForgetKeyboardContents this is -1 until the profile is read again; a profile that is
    // not onboard clears nothing.
    const std::int32_t profile = work.facts.activeProfile;
    if (!model::IsOnboardProfile(profile)) {
        return;
    }
    model::ProfileCopy& editing = work.store.EditingCopy();
    // The editing copy's lock is held until the function returns, so the table is cleared as one
    // change.
    const auto lock = editing.Take();
    model::KeyAssignmentTable& keys = editing.Image().keys;
    const auto layer = static_cast<std::size_t>(profile);
    // Each key of the picture is mapped from its code to its slot in this profile's layer and
    // given an empty assignment.
    for (const model::KeyButton& key : model::KeyButtonTable) {
        keys[model::TableIndex(layer, model::KeyIndexFromCode(key.code))] = {};
    }
    const std::size_t gKeys = model::kGKeyControlIds.size();
    // The G keys of bank B follow those of bank A. If there were 6 G-key controls, bank A would
    // clear kFirstGKeySlot+0..5 and bank B kFirstGKeySlot+6..11.
    const std::size_t bank = work.state.BankB() ? gKeys : 0;
    for (std::size_t g = 0; g < gKeys; ++g) {
        keys[model::TableIndex(layer, model::kFirstGKeySlot + bank + g)] = {};
    }
}

}  // namespace

model::TransferResult ReloadEditingCopy(DeviceWork& work) {
    model::TransferResult reloaded = work.store.ReloadFromKeyboard(work.keyboard, work.facts);
    // Only a reload that succeeded clears the flag; after a failed reload, writes stay blocked.
    if (reloaded.Ok()) {
        work.copyOutOfDate = false;
    }
    return reloaded;
}

void KeyboardSession::Apply(bool backUpFirst, Reply<> reply) {
    Run(std::move(reply), [backUpFirst](DeviceWork& work) {
        // Refuses rather than overwrite what another program wrote; ApplyOverChangesElsewhere is
        // the way past this.
        if (work.copyOutOfDate) {
            return Failed<Done>(kChangedElsewhere);
        }
        return WriteEditingCopy(work, backUpFirst);
    });
}

void KeyboardSession::ApplyOverChangesElsewhere(Reply<> reply) {
    Run(std::move(reply), [](DeviceWork& work) {
        // Always backs up and writes all three profiles, since another program may have changed
        // any of them. Only success clears the flag.
        Result<> written = WriteEditingCopy(work, true, Profiles::All);
        if (written.Ok()) {
            work.copyOutOfDate = false;
        }
        return written;
    });
}

void KeyboardSession::Import(std::filesystem::path file, Reply<Imported> reply) {
    Run(std::move(reply), [file = std::move(file)](DeviceWork& work) {
        const model::ImportOutcome outcome =
            work.store.ImportProfile(file, work.keyboard, work.facts);
        // An installed import replaces what the keyboard holds, so it clears the flag. A refused
        // or uninstalled import leaves the flag as it was and never sets it.
        work.copyOutOfDate = work.copyOutOfDate && !outcome.installed;
        return ImportResultOf(outcome, file, work.store.BackupFolder());
    });
}

void KeyboardSession::ImportImage(model::ProfileImage image, std::filesystem::path source,
                                  Reply<Imported> reply) {
    Run(std::move(reply),
        [image = std::move(image), source = std::move(source)](DeviceWork& work) mutable {
            const model::ImportOutcome outcome =
                work.store.ImportImage(std::move(image), work.keyboard, work.facts, source);
            work.copyOutOfDate = work.copyOutOfDate && !outcome.installed;
            return ImportResultOf(outcome, source, work.store.BackupFolder());
        });
}

void KeyboardSession::ExportKeyboard(std::filesystem::path file, Reply<> reply) {
    Run(std::move(reply), [file = std::move(file)](DeviceWork& work) {
        const model::ReadBackIntoFileResult read =
            work.store.ReadBackIntoFile(work.keyboard, work.facts, file);
        // A failed read is reported first; the file's error is reported only when the read
        // succeeded.
        if (!read.transfer.Ok()) {
            return FromTransfer<Done>(read.transfer, work.store.BackupFolder());
        }
        if (!read.fileError.empty()) {
            return Failed<Done>({Step::WriteFile, device::result::kOk, -1, file, read.fileError});
        }
        return Result<>{};
    });
}

void KeyboardSession::ReloadKeys(Reply<> reply) {
    Run(std::move(reply), [](DeviceWork& work) {
        return FromTransfer<Done>(ReloadEditingCopy(work), work.store.BackupFolder());
    });
}

void KeyboardSession::ExportEditingCopy(std::filesystem::path file, Reply<> reply) {
    Run(std::move(reply), [file = std::move(file)](DeviceWork& work) {
        std::string error = work.store.ExportProfile(file);
        if (!error.empty()) {
            return Failed<Done>({Step::WriteFile, device::result::kOk, -1, file, std::move(error)});
        }
        return Result<>{};
    });
}

void KeyboardSession::ListBackups(Reply<model::BackupList> reply) {
    Run(std::move(reply), [](DeviceWork& work) {
        Result<model::BackupList> listed;
        // The backup rows need the keyboard's contents. A failed read is recorded, but the rows
        // are still listed from what the store has.
        if (!work.store.KnowsKeyboardContents()) {
            const model::TransferResult read =
                work.store.ReadKeyboardContents(work.keyboard, work.facts);
            if (!read.Ok()) {
                listed.failure = FailureOf(read);
            }
        }
        listed.value = work.store.BackupRows(work.facts);
        return listed;
    });
}

void KeyboardSession::RestoreDefaults(bool lightingToo, Reply<DefaultsRestored> reply) {
    Run(std::move(reply), [lightingToo](DeviceWork& work) {
        if (work.copyOutOfDate) {
            return Failed<DefaultsRestored>(kChangedElsewhere);
        }
        // Keys are cleared in the editing copy only; the keyboard receives them through the
        // WriteEditingCopy below, which always backs up first.
        ClearActiveProfileKeys(work);
        DefaultsRestored restored;
        if (lightingToo) {
            work.lighting.RestoreLightingDefaults();
            // `restored.lighting` is filled only on this path and keeps its default otherwise.
            restored.lighting = ViewOf(work.lighting, model::kLightingLoaded);
        } else {
            // The window shows the first report rate after a Default either way; so must the
            // keyboard (the default record sets it when the lighting is restored too).
            work.lighting.SetReportRate(0);
        }
        Result<> written = WriteEditingCopy(work, true);
        // The write's failure and notes travel with the restored value, so the lighting view is
        // returned even when the write failed.
        return Result<DefaultsRestored>{written.failure, std::move(restored),
                                        std::move(written.notes)};
    });
}

// The macro a change names, by id or by name, in the keyboard's list; the id when it is there.
std::optional<std::uint32_t> MacroIdOf(const KeyChange& change, const model::MacroList& macros) {
    // With no macro name, the match is by id against assignment.value; with a name, the match is
    // by name only. The first match wins.
    for (const model::Macro& macro : macros) {
        if (change.macroName.empty() ? macro.id == change.assignment.value
                                     : macro.name == change.macroName) {
            return macro.id;
        }
    }
    return std::nullopt;
}

void KeyboardSession::AssignKey(KeyChange change, Reply<KeyAssigned> reply) {
    Run(std::move(reply), [change = std::move(change)](DeviceWork& work) {
        const std::filesystem::path backups = work.store.BackupFolder();
        // The backup runs before the keyboard profile is read, and its failure ends the use case
        // before anything changes.
        Result<KeyAssigned> assigned = FromTransfer<KeyAssigned>(
            work.store.BackUpBeforeWrite(work.keyboard, work.facts), backups);
        std::optional<model::ProfileImage> image = work.store.KeyboardProfile(work.facts);
        // When the backup went through but there is no keyboard profile or the profile is not
        // onboard, this is reported as a ReadKeyTable failure that names the profile.
        if (!assigned.Ok() || !image || !model::IsOnboardProfile(change.profile)) {
            if (assigned.Ok()) {
                assigned.failure =
                    Failure{Step::ReadKeyTable, device::result::kOk, change.profile, {}, {}};
            }
            return assigned;
        }
        model::KeyAssignment wanted = change.assignment;
        if (wanted.type == model::assignment::kMacro) {
            const std::optional<std::uint32_t> id = MacroIdOf(change, image->macros);
            if (!id) {
                assigned.failure = Failure{Step::NoSuchMacro, device::result::kOk, -1, {}, {}};
                return assigned;
            }
            // The key stores the macro's id as the keyboard lists it, even when the change named
            // the macro.
            wanted.value = *id;
        }
        const auto layer = static_cast<std::size_t>(change.profile);
        model::KeyAssignment& slot = image->keys[model::TableIndex(layer, change.slot)];
        assigned.value.before = slot;
        // Only the type and value are set, rather than the whole assignment being replaced.
        slot.type = wanted.type;
        slot.value = wanted.value;
        assigned.value.after = slot;
        // Only unheld keys at the changed slot are reported, not the ones that were already there
        // elsewhere.
        for (const model::UnheldKey& key :
             model::KeysTheKeyboardCannotHold(image->keys, work.facts.defaultKeyTable)) {
            if (key.layer == layer && key.slot == change.slot) {
                assigned.value.unheldKeys.push_back(key);
            }
        }
        // Only this profile's layer is encoded and written, with the macro list passed for
        // encoding; the macro area itself is not written.
        const model::TransferResult written = work.store.WriteKeyTable(
            work.keyboard, static_cast<std::uint32_t>(layer),
            model::EncodeKeyTable(image->keys, layer, work.facts.defaultKeyTable, image->macros));
        Result<KeyAssigned> sent = FromTransfer<KeyAssigned>(written, backups);
        assigned.failure = sent.failure;
        assigned.notes.insert(assigned.notes.end(), sent.notes.begin(), sent.notes.end());
        // True when the store found the keyboard already holding this table and sent nothing.
        assigned.value.alreadyHeld = written.nothingSent;
        return assigned;
    });
}

}  // namespace orvantix::session
