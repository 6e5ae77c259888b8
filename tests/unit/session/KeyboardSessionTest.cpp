// The keyboard session: its use cases run one after another on its device thread, whatever thread
// asks for them, and the session ends without waiting out a keyboard that does not answer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/KeyboardReport.h"
#include "model/KeyImage.h"
#include "model/Lighting.h"
#include "model/ProfileFile.h"
#include "model/ProfileStore.h"
#include "platform/fs/LockTurn.h"
#include "session/Await.h"
#include "session/KeyboardSession.h"
#include "tests/integration/support/LinkHarness.h"
#include "tests/unit/model/StoreTestSupport.h"
#include "tests/unit/support/MacroProfiles.h"
#include "tests/unit/support/TempDir.h"
#include "vkbd/VirtualKeyboard.h"

namespace orvantix::session {
namespace {

namespace stdfs = std::filesystem;
using model::test::PathsIn;
using test::Eventually;
using test::RecordingEvents;

constexpr auto kOneMillisecond = std::chrono::microseconds(1000);

// Enough macros for an import of a hundred reports, and B on the A key.
model::ProfileImage ProfileToImport() {
    model::ProfileImage profile = test::ProfileWithMacros(20, 50);
    profile.keys[model::TableIndex(0, model::KeyIndexFromCode(0x1E))] = {
        .type = model::assignment::kKey, .value = 0x30};
    return profile;
}

std::vector<int> Commands(const std::vector<vkbd::ReceivedReport>& reports) {
    std::vector<int> commands;
    for (const vkbd::ReceivedReport& report : reports) {
        if (report.collection == vkbd::Collection::Control) {
            commands.push_back(report.bytes[device::report_byte::kCommand]);
        }
    }
    return commands;
}

class KeyboardSessionTest : public ::testing::Test {
protected:
    KeyboardSessionTest() { ::setenv("ORVANTIX_VKBD_DIR", (dir_ / "vkbd").c_str(), 1); }

    // A session with the keyboard arrived and read; the arrival reads are cleared.
    std::unique_ptr<KeyboardSession> OpenWithKeyboard(
        bool reloadOnArrival, device::DeviceTimings timings = test::FastTimings()) {
        SessionOptions options{.libraryFile = ORVANTIX_BIN_DIR "/libTarnvel.so",
                               .paths = PathsIn(dir_),
                               .reloadOnArrival = reloadOnArrival,
                               .startHidden = false,
                               .turnFile = dir_ / "turn.lock"};
        std::string why;
        auto session = KeyboardSession::Open(
            std::move(options), timings, events_, [] { return std::u16string(u"Macro "); }, &why);
        EXPECT_NE(session, nullptr) << why;
        if (!session) {
            return nullptr;
        }
        EXPECT_TRUE(Eventually([&] { return session->KeyboardsPresent() == 1; }));
        EXPECT_TRUE(session->Start());
        session->SetInitialised();
        EXPECT_TRUE(events_.WaitForEvents(3));  // arrived, tray, open
        keyboard_.ClearReceived();
        return session;
    }

    // What another program's write does: under the lock, the keyboard changed and the write
    // counted.
    void WriteAsAnotherProgram(const std::function<void(vkbd::Firmware&)>& change) {
        fs::LockTurn turn = fs::LockTurn::Take(dir_ / "turn.lock", std::chrono::seconds(5));
        ASSERT_EQ(turn.outcome(), fs::LockTurn::Outcome::Held);
        keyboard_.WithFirmware(change);
        ASSERT_TRUE(turn.CountWrite());
    }

    stdfs::path WriteProfileFile(model::ProfileImage profile) {
        const stdfs::path file = dir_ / "profile.fwc";
        EXPECT_TRUE(model::test::WriteBytes(file, model::EncodeProfileFile(profile).value()));
        return file;
    }

    test::TempDir dir_;
    vkbd::VirtualKeyboard keyboard_{"kb", dir_ / "vkbd"};
    bool plugged_ = keyboard_.Plug();
    RecordingEvents events_;
};

bool IsRead(int command) {
    return command == device::command::kReadKeyTable || command == device::command::kReadMacros;
}

// The keyboard commits a group at its end: a lighting write whose end landed inside an import
// would commit half of it. Use cases never interleave, whichever thread asks for them.
TEST_F(KeyboardSessionTest, ALightingWriteAskedForDuringAnImportStartsAfterTheImportEnds) {
    auto session = OpenWithKeyboard(false);
    ASSERT_NE(session, nullptr);
    keyboard_.SetAnswerDelay(kOneMillisecond);
    const stdfs::path file = WriteProfileFile(ProfileToImport());

    std::promise<Result<Imported>> imported;
    std::promise<Result<LightingView>> lit;
    session->Import(file, [&](Result<Imported> result) { imported.set_value(std::move(result)); });
    ASSERT_TRUE(keyboard_.WaitForReports(5, std::chrono::seconds(10)));
    std::thread window([&] {
        session->ChangeLighting(lighting::Brightness{1}, [&](Result<LightingView> result) {
            lit.set_value(std::move(result));
        });
    });
    window.join();
    const Result<Imported> import = imported.get_future().get();
    const Result<LightingView> brightness = lit.get_future().get();

    ASSERT_TRUE(import.Ok());
    ASSERT_TRUE(brightness.Ok());
    EXPECT_EQ(brightness.value.state.brightness, 1);
    const std::vector<int> sent = Commands(keyboard_.Received());
    // The import reads the keyboard for its backup, writes in one group the macros and the one
    // key table that changes (9 reports), then reads back what it wrote; the lighting group comes
    // only after all of it.
    constexpr std::size_t kTableReports = 9;
    ASSERT_GE(sent.size(), 4u + 1u + 1u + kTableReports);
    const auto begin = std::find(sent.begin(), sent.end(), device::command::kBeginUpdate);
    const auto end = std::find(begin, sent.end(), device::command::kEndUpdate);
    ASSERT_LT(end, sent.end() - 3);
    EXPECT_TRUE(std::all_of(sent.begin(), begin, IsRead));
    const auto written = static_cast<std::size_t>(end - begin - 1);
    ASSERT_GT(written, kTableReports);
    EXPECT_EQ(std::vector<int>(begin + 1, end), [&] {
        std::vector<int> writes(written - kTableReports, device::command::kWriteMacros);
        writes.insert(writes.end(), kTableReports, device::command::kWriteKeyTable);
        return writes;
    }());
    EXPECT_TRUE(std::all_of(end + 1, sent.end() - 3, IsRead));
    EXPECT_EQ(std::vector<int>(sent.end() - 3, sent.end()),
              (std::vector<int>{device::command::kBeginUpdate, device::command::kWriteParameters,
                                device::command::kEndUpdate}));

    // Both landed whole in the keyboard's memory.
    keyboard_.WithFirmware([&](const vkbd::Firmware& firmware) {
        EXPECT_EQ(firmware.Parameters()[model::lighting_byte::kBrightness], 1);
        const auto macros = model::DecodeMacroImage(firmware.Macros(), u"M");
        EXPECT_EQ(macros.size(), 20u);
        for (std::size_t position = 0; position < model::kKeyTablePositions; ++position) {
            const auto factory = model::DescriptorAt(firmware.DefaultKeyTable(), position);
            if (model::KeyCodeFromDescriptor(factory) == 0x1E) {
                const auto stored = model::DescriptorAt(firmware.KeyTableOf(0), position);
                EXPECT_EQ(model::KeyCodeFromDescriptor(stored), 0x30);
            }
        }
    });
}

// The window's exit must not wait out the retries of a keyboard that stopped answering: an
// import against a silent keyboard would take some 18 s of time-outs.
TEST_F(KeyboardSessionTest, EndingTheSessionCutsARunningJobShort) {
    auto session = OpenWithKeyboard(false, device::DeviceTimings{});
    ASSERT_NE(session, nullptr);
    const stdfs::path file = WriteProfileFile(ProfileToImport());
    keyboard_.DropAnswers(-1);
    session->Import(file, [](const Result<Imported>&) {});
    ASSERT_TRUE(keyboard_.WaitForReports(1, std::chrono::seconds(10)));

    const auto start = std::chrono::steady_clock::now();
    session.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(KeyboardSessionTest, AnArrivalReloadsTheWorkingFileOnlyWhenAsked) {
    keyboard_.WithFirmware([](vkbd::Firmware& firmware) { firmware.SetActiveProfile(2); });
    const stdfs::path working = PathsIn(dir_).WorkingProfileFile();
    bool readWhenTold = false;
    events_.onArrival = [&] { readWhenTold = stdfs::exists(working); };
    {
        auto tool = OpenWithKeyboard(false);
        ASSERT_NE(tool, nullptr);
        EXPECT_FALSE(stdfs::exists(working));
        EXPECT_FALSE(readWhenTold);
        EXPECT_EQ(tool->State().activeProfile, 2);
    }
    events_.Clear();
    auto window = OpenWithKeyboard(true);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(stdfs::exists(working));
    EXPECT_TRUE(window->Store().EditingCopy().HasTable());
    // The working file was filled before the front end heard of the arrival.
    EXPECT_TRUE(readWhenTold);
    EXPECT_EQ(events_.Events().front(), "arrived");
}

// What a use case learns of the keyboard stays with the session for the next one.
TEST_F(KeyboardSessionTest, FactsAUseCaseLearnsOutliveIt) {
    auto session = OpenWithKeyboard(false);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->State().activeProfile, 0);
    keyboard_.WithFirmware([](vkbd::Firmware& firmware) { firmware.SetActiveProfile(1); });

    const auto read = Await<device::DeviceInfoBlock>(
        [&](Reply<device::DeviceInfoBlock> reply) { session->ReadInformation(std::move(reply)); });
    ASSERT_TRUE(read && read->Ok());
    EXPECT_EQ(read->value.ActiveProfile(), 1);
    EXPECT_EQ(session->State().activeProfile, 1);
}

// The tool waits for its use cases; one the session drops as it ends is nothing, not a hang.
TEST_F(KeyboardSessionTest, AwaitingAUseCaseTheSessionDropsGivesNothing) {
    auto session = OpenWithKeyboard(false, device::DeviceTimings{});
    ASSERT_NE(session, nullptr);
    keyboard_.DropAnswers(-1);
    session->ReadInformation([](const Result<device::DeviceInfoBlock>&) {});
    ASSERT_TRUE(keyboard_.WaitForReports(1, std::chrono::seconds(10)));
    // Asked for behind a use case that waits for the keyboard, then the session ends.
    const auto settled = Await<Done>([&](Reply<> reply) {
        session->Settle(std::move(reply));
        session.reset();
    });
    EXPECT_FALSE(settled.has_value());
}

bool Writes(int command) {
    return command == device::command::kWriteKeyTable || command == device::command::kWriteMacros;
}

// The window shows the first report rate after Default whether or not the lighting panel is
// open, so the keyboard must hold it either way: the default record sets it with the lighting,
// and alone it is written by itself.
TEST_F(KeyboardSessionTest, DefaultLeavesTheKeyboardAtTheFirstReportRate) {
    auto session = OpenWithKeyboard(true);
    ASSERT_NE(session, nullptr);
    for (const bool lightingToo : {false, true}) {
        const auto rate = Await<LightingView>([&](Reply<LightingView> reply) {
            session->ChangeLighting(lighting::ReportRate{3}, std::move(reply));
        });
        ASSERT_TRUE(rate->Ok());
        const auto defaults = Await<DefaultsRestored>([&](Reply<DefaultsRestored> reply) {
            session->RestoreDefaults(lightingToo, std::move(reply));
        });
        ASSERT_TRUE(defaults->Ok()) << lightingToo;
        keyboard_.WithFirmware([&](const vkbd::Firmware& firmware) {
            EXPECT_EQ(firmware.Parameters()[model::lighting_byte::kReportRate], 0) << lightingToo;
        });
        if (lightingToo) {
            EXPECT_EQ(defaults->value.lighting->state.reportRate, 0);
        }
    }
}

// Users click Apply after every small change: with the macro area full, one changed key costs one
// key table written and read back, and the keyboard ends holding exactly the copy. A keyboard that
// lost a write is written again until it holds it; another program's write makes the session read
// the keyboard before it trusts what it knows.
TEST_F(KeyboardSessionTest, ApplyOfOneKeySendsOnlyItsKeyTableAndNeverTrustsAStaleKeyboard) {
    keyboard_.WithFirmware([](vkbd::Firmware& f) { f.SetMacroCapacity(255); });
    auto session = OpenWithKeyboard(true);
    ASSERT_NE(session, nullptr);
    const auto imported = Await<Imported>([&](Reply<Imported> reply) {
        session->Import(WriteProfileFile(test::ProfileWithMacros(100, 75)), std::move(reply));
    });
    ASSERT_TRUE(imported->Ok());
    const auto apply = [&] {
        return Await<Done>([&](Reply<> reply) { session->Apply(false, std::move(reply)); });
    };
    const std::size_t slotA = model::KeyIndexFromCode(0x1E);
    const auto change = [&](std::int16_t type) {
        const std::size_t layer = static_cast<std::size_t>(session->State().activeProfile);
        const auto lock = session->Store().EditingCopy().Take();
        session->Store().EditingCopy().Image().keys[model::TableIndex(layer, slotA)] = {.type =
                                                                                            type};
    };
    // The keyboard holds the copy's active table and its macros, as a whole write leaves them.
    const auto holdsTheCopy = [&] {
        const auto lock = session->Store().EditingCopy().Take();
        const model::ProfileImage& copy = session->Store().EditingCopy().Image();
        const auto layer = static_cast<std::size_t>(session->State().activeProfile);
        return keyboard_.WithFirmware([&](const vkbd::Firmware& f) {
            const std::vector<std::uint8_t> macros = model::BuildMacroImage(copy.macros, true);
            return f.KeyTableOf(layer) ==
                       model::EncodeKeyTable(copy.keys, layer, f.DefaultKeyTable(), copy.macros) &&
                   std::equal(macros.begin(), macros.end(), f.Macros().begin());
        });
    };

    change(model::assignment::kDisabled);
    keyboard_.ClearReceived();
    ASSERT_TRUE(apply()->Ok());
    EXPECT_LE(keyboard_.ReceivedCount(), 40u);
    EXPECT_TRUE(holdsTheCopy());

    // Acknowledged and lost: the check tells, and the next Apply sends the table again.
    change(model::assignment::kStopMacro);
    keyboard_.ForgetWrites(-1);
    EXPECT_FALSE(apply()->Ok());
    keyboard_.ForgetWrites(0);
    ASSERT_TRUE(apply()->Ok());
    EXPECT_TRUE(holdsTheCopy());

    // Another program's key: read again (the window does so at once), then written over.
    WriteAsAnotherProgram([&](vkbd::Firmware& firmware) {
        model::KeyTableImage table = firmware.KeyTableOf(0);
        table[0] = model::descriptor::kMouse;
        firmware.SetKeyTable(0, table);
    });
    ASSERT_TRUE(Await<Done>([&](Reply<> reply) { session->ReloadKeys(std::move(reply)); })->Ok());
    change(model::assignment::kDisabled);
    ASSERT_TRUE(apply()->Ok());
    EXPECT_TRUE(holdsTheCopy());
}

// Another program switched the profile while the window held its copy: writing from the copy
// would put the old profile's keys over the new one. Writes from it are refused, nothing sent,
// until the keyboard is read again; the window's own writes never count as another's.
TEST_F(KeyboardSessionTest, AfterAnotherProgramsWriteTheOldCopyIsNeverWritten) {
    auto session = OpenWithKeyboard(true);
    ASSERT_NE(session, nullptr);
    const auto apply = [&] {
        return Await<Done>([&](Reply<> reply) { session->Apply(false, std::move(reply)); });
    };
    ASSERT_TRUE(apply()->Ok());
    ASSERT_TRUE(apply()->Ok());
    EXPECT_TRUE(std::ranges::none_of(
        events_.Events(), [](const std::string& e) { return e == "changed elsewhere"; }));

    WriteAsAnotherProgram([](vkbd::Firmware& firmware) { firmware.SetActiveProfile(1); });
    keyboard_.ClearReceived();
    const auto refused = apply();
    ASSERT_FALSE(refused->Ok());
    EXPECT_EQ(refused->failure->step, Step::ChangedElsewhere);
    const auto defaults = Await<DefaultsRestored>(
        [&](Reply<DefaultsRestored> reply) { session->RestoreDefaults(false, std::move(reply)); });
    ASSERT_FALSE(defaults->Ok());
    EXPECT_EQ(defaults->failure->step, Step::ChangedElsewhere);
    EXPECT_TRUE(std::ranges::none_of(Commands(keyboard_.Received()), Writes));
    EXPECT_TRUE(Eventually([&] {
        return std::ranges::count(events_.Events(), std::string("changed elsewhere")) == 1;
    }));

    ASSERT_TRUE(Await<Done>([&](Reply<> reply) { session->ReloadKeys(std::move(reply)); })->Ok());
    EXPECT_EQ(session->State().activeProfile, 1);
    const std::size_t slotA = model::KeyIndexFromCode(0x1E);
    {
        const auto lock = session->Store().EditingCopy().Take();
        session->Store().EditingCopy().Image().keys[model::TableIndex(1, slotA)] = {
            .type = model::assignment::kDisabled};
    }
    ASSERT_TRUE(apply()->Ok());
    // Written to the profile the other program made active, not the one the copy remembered.
    keyboard_.WithFirmware([&](const vkbd::Firmware& firmware) {
        model::KeyAssignmentTable keys = model::FreshKeyAssignmentTable();
        model::DecodeKeyTable(firmware.KeyTableOf(1), firmware.DefaultKeyTable(), keys, 1);
        EXPECT_EQ(keys[model::TableIndex(1, slotA)].type, model::assignment::kDisabled);
    });
}

// Asked to write over another program's change, the window writes its whole copy, so the keyboard
// holds what the window shows, and keeps the other program's work as a backup first.
TEST_F(KeyboardSessionTest, WritingOverAnotherProgramsChangeKeepsItAsABackupFirst) {
    auto session = OpenWithKeyboard(true);
    ASSERT_NE(session, nullptr);
    model::KeyAssignmentTable shown;
    {
        const auto lock = session->Store().EditingCopy().Take();
        shown = session->Store().EditingCopy().Image().keys;
    }
    const std::size_t slotA = model::KeyIndexFromCode(0x1E);
    model::KeyAssignmentTable foreign = model::FreshKeyAssignmentTable();
    foreign[model::TableIndex(2, slotA)] = {.type = model::assignment::kDisabled};
    WriteAsAnotherProgram([&](vkbd::Firmware& firmware) {
        firmware.SetKeyTable(2, model::EncodeKeyTable(foreign, 2, firmware.DefaultKeyTable(), {}));
    });
    const std::size_t backupsBefore =
        model::ListBackups(session->Store().BackupFolder()).backups.size();

    ASSERT_TRUE(Await<Done>([&](Reply<> reply) {
                    session->ApplyOverChangesElsewhere(std::move(reply));
                })->Ok());

    const std::vector<model::Backup> backups =
        model::ListBackups(session->Store().BackupFolder()).backups;
    ASSERT_EQ(backups.size(), backupsBefore + 1);
    const model::ProfileFileRead kept = model::ReadProfileFile(backups.front().file);
    ASSERT_TRUE(kept.image) << kept.reason;
    EXPECT_EQ(kept.image->keys[model::TableIndex(2, slotA)].type, model::assignment::kDisabled);
    keyboard_.WithFirmware([&](const vkbd::Firmware& firmware) {
        for (std::size_t block = 0; block < 3; ++block) {
            model::KeyAssignmentTable keys = model::FreshKeyAssignmentTable();
            model::DecodeKeyTable(firmware.KeyTableOf(block), firmware.DefaultKeyTable(), keys,
                                  block);
            for (std::size_t slot = 0; slot < model::kSlotsPerLayer; ++slot) {
                EXPECT_EQ(keys[model::TableIndex(block, slot)],
                          shown[model::TableIndex(block, slot)])
                    << "profile " << block + 1 << " slot " << slot;
            }
        }
    });
    // No longer out of date: a plain Apply goes through.
    EXPECT_TRUE(Await<Done>([&](Reply<> reply) { session->Apply(false, std::move(reply)); })->Ok());
}

}  // namespace
}  // namespace orvantix::session
