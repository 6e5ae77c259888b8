// orvantix-cli against keyboards that misbehave and files that are not what they seem: no case
// ends with a status of success unless the keyboard or the file holds what was asked for.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "model/KeyImage.h"
#include "model/Lighting.h"
#include "model/ProfileFile.h"
#include "platform/fs/AtomicFile.h"
#include "tests/unit/cli/CliFixture.h"
#include "tests/unit/support/MacroProfiles.h"

namespace orvantix::test {
namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view kUnread = "the keyboard could not be read when it was connected: ";

// What the keyboard's memory says of the rich profile: A gives B in key table 0, two macros.
bool HoldsRichProfile(vkbd::VirtualKeyboard& keyboard) {
    return keyboard.WithFirmware([](const vkbd::Firmware& firmware) {
        bool aGivesB = false;
        for (std::size_t position = 0; position < model::kKeyTablePositions; ++position) {
            if (model::KeyCodeFromDescriptor(
                    model::DescriptorAt(firmware.DefaultKeyTable(), position)) == 0x1E) {
                aGivesB = model::KeyCodeFromDescriptor(
                              model::DescriptorAt(firmware.KeyTableOf(0), position)) == 0x30;
            }
        }
        return aGivesB && model::DecodeMacroImage(firmware.Macros(), u"M").size() == 2;
    });
}

std::optional<model::ProfileImage> ReadProfile(const stdfs::path& file) {
    const std::string bytes = fs::ReadWholeFile(file).value_or("");
    return model::DecodeProfileFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// One command of the tool and how to tell that it did its work.
struct Command {
    const char* name;
    std::function<std::vector<std::string>(const TempDir&)> args;
    std::function<bool(vkbd::VirtualKeyboard&, const TempDir&)> done;
};

const Command kCommands[] = {
    {"import",
     [](const TempDir& dir) {
         return std::vector<std::string>{"import", (dir / "rich.fwc").string()};
     },
     [](vkbd::VirtualKeyboard& keyboard, const TempDir&) { return HoldsRichProfile(keyboard); }},
    {"export",
     [](const TempDir& dir) {
         return std::vector<std::string>{"export", (dir / "out.fwc").string()};
     },
     [](vkbd::VirtualKeyboard&, const TempDir& dir) {
         const auto exported = ReadProfile(dir / "out.fwc");
         return exported && exported->macros.size() == 2;
     }},
    {"light",
     [](const TempDir&) {
         return std::vector<std::string>{"light", "brightness", "1"};
     },
     [](vkbd::VirtualKeyboard& keyboard, const TempDir&) {
         return keyboard.WithFirmware([](const vkbd::Firmware& firmware) {
             return firmware.Parameters()[model::lighting_byte::kBrightness] == 1;
         });
     }},
};

void PrintTo(const Command& command, std::ostream* out) {
    *out << command.name;
}

struct Fault {
    const char* name;
    std::function<void(vkbd::VirtualKeyboard&, int count)> inject;
};

const Fault kFaults[] = {
    {"refuse ff", [](vkbd::VirtualKeyboard& k, int n) { k.RefuseCommands(0xFF, n); }},
    {"drop", [](vkbd::VirtualKeyboard& k, int n) { k.DropAnswers(n); }},
    {"misecho", [](vkbd::VirtualKeyboard& k, int n) { k.MisEchoAnswers(n); }},
};

class CliFaults : public Cli, public ::testing::WithParamInterface<Command> {
protected:
    // A keyboard holding the rich profile (the export reads it back), its brightness at 4.
    vkbd::VirtualKeyboard& PlugPrepared() {
        vkbd::VirtualKeyboard& keyboard = Plug();
        model::ProfileImage rich = RichProfile();
        EXPECT_TRUE(fs::WriteFileAtomically(dir_ / "rich.fwc", [&] {
            const auto bytes = model::EncodeProfileFile(rich).value();
            return std::string(bytes.begin(), bytes.end());
        }()));
        if (std::string_view(GetParam().name) == "export") {
            EXPECT_EQ(Run({"import", (dir_ / "rich.fwc").string()}).status, 0);
        }
        keyboard.WithFirmware(
            [&](const vkbd::Firmware& firmware) { EXPECT_TRUE(firmware.Save(PreparedState())); });
        return keyboard;
    }
    // The keyboard as PlugPrepared left it, to start every case from.
    stdfs::path PreparedState() const { return dir_ / "prepared.state"; }
};

// The first requests of an arrival go wrong in every way the keyboard can fail, up to four times:
// the transport's retries and the arrival's second read take it, and the command does its work.
TEST_P(CliFaults, FaultsOnTheArrivalsFirstRequestsAreOvercome) {
    vkbd::VirtualKeyboard& keyboard = PlugPrepared();
    for (const Fault& fault : kFaults) {
        for (int count = 1; count <= 4; ++count) {
            SCOPED_TRACE(std::string(fault.name) + " " + std::to_string(count));
            keyboard.WithFirmware(
                [&](vkbd::Firmware& firmware) { ASSERT_TRUE(firmware.Load(PreparedState())); });
            fault.inject(keyboard, count);
            stdfs::remove(dir_ / "out.fwc");
            const CliRun run = Run(GetParam().args(dir_));
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(GetParam().done(keyboard, dir_));
            keyboard.DropAnswers(0);
            keyboard.RefuseCommands(0, 0);
            keyboard.MisEchoAnswers(0);
        }
    }
}

// A keyboard that cannot be read at its arrival is present but unread: the command fails, says
// what the keyboard did (silent, refusing, answering another command) and changes nothing,
// however long the arrival's reads were tried.
TEST_P(CliFaults, AnUnreadKeyboardIsReportedWithItsCauseAndLeftAlone) {
    vkbd::VirtualKeyboard& keyboard = PlugPrepared();
    const auto before =
        keyboard.WithFirmware([](const vkbd::Firmware& firmware) { return firmware.Memory(); });
    const std::pair<const char*, std::string_view> causes[] = {
        {"drop", "the keyboard did not answer\n"},
        {"refuse ff", "the keyboard refused the command (status 0xFF)\n"},
        {"misecho", "the keyboard answered another command\n"},
    };
    for (const auto& [faultName, cause] : causes) {
        SCOPED_TRACE(faultName);
        stdfs::remove(dir_ / "out.fwc");
        // More than every request of the arrival's reads and their retries.
        constexpr int kEveryRequest = 1000;
        for (const Fault& fault : kFaults) {
            if (std::string_view(fault.name) == faultName) {
                fault.inject(keyboard, kEveryRequest);
            }
        }

        const CliRun run = Run(GetParam().args(dir_));
        keyboard.DropAnswers(0);
        keyboard.RefuseCommands(0, 0);
        keyboard.MisEchoAnswers(0);

        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find(std::string(kUnread) + std::string(cause)), std::string::npos)
            << run.err;
        EXPECT_TRUE(keyboard.WithFirmware(
            [&](const vkbd::Firmware& firmware) { return firmware.Memory() == before; }));
        EXPECT_FALSE(stdfs::exists(dir_ / "out.fwc"));
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CliFaults, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// Files that are not regular, not readable, not whole, longer than their header says or far too
// large are refused before the keyboard is touched, and none of them holds the tool up.
TEST_F(Cli, ImportAndShowRefuseFilesThatAreNotProfiles) {
    vkbd::VirtualKeyboard& keyboard = Plug();
    const auto before = keyboard.WithFirmware([](const vkbd::Firmware& f) { return f.Memory(); });
    model::ProfileImage rich = RichProfile();
    const auto bytes = model::EncodeProfileFile(rich).value();
    const std::string whole(bytes.begin(), bytes.end());
    ASSERT_EQ(::mkfifo((dir_ / "fifo.fwc").c_str(), 0600), 0);
    stdfs::create_directory(dir_ / "folder.fwc");
    ASSERT_TRUE(fs::WriteFileAtomically(dir_ / "short.fwc", whole.substr(0, whole.size() - 1)));
    ASSERT_TRUE(fs::WriteFileAtomically(dir_ / "huge.fwc", whole));
    ASSERT_EQ(::truncate((dir_ / "huge.fwc").c_str(), off_t{5} << 30), 0);  // sparse, 5 GB
    // Sparse too, below the 4 GB a header can give, yet far beyond any profile file.
    ASSERT_TRUE(fs::WriteFileAtomically(dir_ / "bloated.fwc", whole));
    ASSERT_EQ(::truncate((dir_ / "bloated.fwc").c_str(), off_t{3} << 30), 0);
    ASSERT_TRUE(fs::WriteFileAtomically(dir_ / "padded.fwc", whole + '\0'));

    struct Case {
        const char* file;
        const char* reason;
    };
    for (const Case& c :
         {Case{"fifo.fwc", "not a regular file"}, Case{"folder.fwc", "not a regular file"},
          Case{"short.fwc", "shorter than its header says"}, Case{"huge.fwc", "larger than"},
          Case{"bloated.fwc", "larger than any profile file"},
          Case{"padded.fwc", "longer than its header says"}}) {
        for (const char* command : {"import", "show"}) {
            SCOPED_TRACE(std::string(command) + " " + c.file);
            const auto start = std::chrono::steady_clock::now();
            const CliRun run = Run({command, (dir_ / c.file).string()});
            EXPECT_EQ(run.status, 4) << run.err;
            EXPECT_EQ(Lines(run.err), 1u) << run.err;
            EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        }
    }
    EXPECT_TRUE(
        keyboard.WithFirmware([&](const vkbd::Firmware& f) { return f.Memory() == before; }));
}

// A file the user may only read, or one another user owns and lets everyone read, is imported:
// nothing writes to it.
TEST_F(Cli, ImportTakesAFileItMayOnlyRead) {
    vkbd::VirtualKeyboard& keyboard = Plug();
    model::ProfileImage rich = RichProfile();
    const auto bytes = model::EncodeProfileFile(rich).value();
    const stdfs::path file = dir_ / "readonly.fwc";
    ASSERT_TRUE(fs::WriteFileAtomically(file, std::string(bytes.begin(), bytes.end())));
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    if (::geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    }

    const CliRun run = Run({"import", file.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HoldsRichProfile(keyboard));
}

// A key that would play another macro than its own, or a key the keyboard does not know, makes
// the file unusable: it is refused and the keyboard keeps what it had.
TEST_F(Cli, ImportRefusesAFileWhoseKeysItCannotBack) {
    vkbd::VirtualKeyboard& keyboard = Plug();
    const auto before = keyboard.WithFirmware([](const vkbd::Firmware& f) { return f.Memory(); });
    struct Case {
        const char* what;
        std::function<void(model::ProfileImage&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"unknown macro",
         [](model::ProfileImage& p) {
             p.keys[model::TableIndex(0, 0x10)] = {.type = model::assignment::kMacro, .value = 9};
         },
         "plays macro 9"},
        {"duplicate ids", [](model::ProfileImage& p) { p.macros[1].id = p.macros[0].id; },
         "two macros have the id"},
        {"key code beyond the catalogue's rows",
         [](model::ProfileImage& p) {
             p.keys[model::TableIndex(0, 0x10)] = {.type = model::assignment::kKey, .value = 0x200};
         },
         "does not know"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model::ProfileImage spoilt = RichProfile();
        c.spoil(spoilt);
        const auto bytes = model::EncodeProfileFile(spoilt).value();
        ASSERT_TRUE(
            fs::WriteFileAtomically(dir_ / "spoilt.fwc", std::string(bytes.begin(), bytes.end())));
        const CliRun run = Run({"import", (dir_ / "spoilt.fwc").string()});
        EXPECT_EQ(run.status, 4);
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
    EXPECT_TRUE(
        keyboard.WithFirmware([&](const vkbd::Firmware& f) { return f.Memory() == before; }));
}

// Two imports at once take turns at the keyboard: each writes its whole profile, so the keyboard
// ends with one of them whole, never the macros of one and the key tables of the other.
TEST_F(Cli, TwoImportsAtOnceLeaveOneWholeProfile) {
    vkbd::VirtualKeyboard& keyboard = Plug();
    keyboard.SetAnswerDelay(std::chrono::milliseconds(1));
    // 30 macros with A giving B, or 35 with A giving C: some 150 reports each.
    const auto write = [&](const char* name, std::uint16_t macros, model::KeyCode onA) {
        model::ProfileImage profile = ProfileWithMacros(macros, 40);
        profile.keys[model::TableIndex(0, 0x1E)] = {.type = model::assignment::kKey, .value = onA};
        const auto bytes = model::EncodeProfileFile(profile).value();
        return fs::WriteFileAtomically(dir_ / name, std::string(bytes.begin(), bytes.end()));
    };
    ASSERT_TRUE(write("thirty.fwc", 30, 0x30));
    ASSERT_TRUE(write("thirtyfive.fwc", 35, 0x2E));
    stdfs::create_directories(dir_ / "a");
    stdfs::create_directories(dir_ / "b");

    CliRun first;
    std::thread other([&] {
        first = RunCli({"import", (dir_ / "thirty.fwc").string()}, dir_ / "a");
    });
    const CliRun second = RunCli({"import", (dir_ / "thirtyfive.fwc").string()}, dir_ / "b");
    other.join();

    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(second.status, 0) << second.err;
    keyboard.WithFirmware([](const vkbd::Firmware& firmware) {
        const std::size_t macros = model::DecodeMacroImage(firmware.Macros(), u"M").size();
        ASSERT_TRUE(macros == 30 || macros == 35) << macros;
        for (std::size_t position = 0; position < model::kKeyTablePositions; ++position) {
            if (model::KeyCodeFromDescriptor(
                    model::DescriptorAt(firmware.DefaultKeyTable(), position)) == 0x1E) {
                EXPECT_EQ(model::KeyCodeFromDescriptor(
                              model::DescriptorAt(firmware.KeyTableOf(0), position)),
                          macros == 30 ? 0x30 : 0x2E);
            }
        }
    });
}

// An export replaces only a regular file (or the file a link names) that may be written, never a
// FIFO, a device, a folder, a link to nothing or a read-only file, and never makes folders; a full
// disk is a failure with its reason.
TEST_F(Cli, ExportWritesOnlyWhereAFileBelongs) {
    Plug();
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    stdfs::create_directory(dir_ / "folder");
    stdfs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
    ASSERT_TRUE(fs::WriteFileAtomically(dir_ / "readonly.fwc", "old"));
    ASSERT_EQ(::chmod((dir_ / "readonly.fwc").c_str(), 0444), 0);
    struct stat readOnly {};
    ASSERT_EQ(::stat((dir_ / "readonly.fwc").c_str(), &readOnly), 0);
    struct Case {
        stdfs::path target;
        const char* reason;
    };
    for (const Case& c :
         {Case{dir_ / "fifo", "not a regular file"}, Case{dir_ / "folder", "not a regular file"},
          Case{dir_ / "dangling", "a symbolic link to nothing"},
          Case{dir_ / "missing" / "out.fwc", "does not exist"},
          Case{dir_ / "readonly.fwc", "Permission denied"}}) {
        SCOPED_TRACE(c.target.string());
        const CliRun run = Run({"export", c.target.string()});
        EXPECT_EQ(run.status, 4);
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.target.string()), std::string::npos) << run.err;
    }
    struct stat after {};
    ASSERT_EQ(::stat((dir_ / "readonly.fwc").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, readOnly.st_ino);
    EXPECT_EQ(test::ReadText(dir_ / "readonly.fwc"), "old");
    EXPECT_EQ(stdfs::status(dir_ / "fifo").type(), stdfs::file_type::fifo);
    EXPECT_FALSE(stdfs::exists(dir_ / "nowhere"));
    EXPECT_FALSE(stdfs::exists(dir_ / "missing"));

    // A link to a regular file: the file it names gets the profile, the link stays.
    ASSERT_TRUE(fs::WriteFileAtomically(dir_ / "real.fwc", "old"));
    stdfs::create_symlink(dir_ / "real.fwc", dir_ / "link.fwc");
    EXPECT_EQ(Run({"export", (dir_ / "link.fwc").string()}).status, 0);
    EXPECT_TRUE(stdfs::is_symlink(dir_ / "link.fwc"));
    EXPECT_TRUE(ReadProfile(dir_ / "real.fwc").has_value());

    // A disk with no room: a tiny file system of the test's own, where this machine allows one.
    const stdfs::path full = dir_ / "full";
    stdfs::create_directory(full);
    if (::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=16k") != 0) {
        GTEST_SKIP() << "no tiny file system can be mounted here";
    }
    const CliRun run = Run({"export", (full / "out.fwc").string()});
    ::umount(full.c_str());
    EXPECT_EQ(run.status, 4);
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace orvantix::test
