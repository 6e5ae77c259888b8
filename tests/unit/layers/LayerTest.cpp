// The layers as the folders tell them, checked on the sources' own #include lines: the front ends
// reach the keyboard only through the keyboard session's use cases, the window's features only
// through the window that wires them, nothing below the application object knows it, and no two
// modules include each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace orvantix::test {
namespace {

namespace stdfs = std::filesystem;

const stdfs::path kSource = ORVANTIX_SOURCE_DIR;
// Where a quoted include is looked for, in this order.
const std::vector<stdfs::path> kIncludeRoots = {kSource / "src", kSource,
                                                kSource / "tarnvel" / "include"};
const std::vector<std::string> kCodeFolders = {"src", "vkbd", "tarnvel", "tools"};

// A file by its path below the source folder, "src/ui/window/MainWindow.cpp".
using File = std::string;

struct Include {
    std::string name;  // as written between the quotes or brackets
    bool quoted;
};

std::vector<Include> IncludesOf(const File& file) {
    static const std::regex line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> includes;
    std::ifstream in(kSource / file);
    std::string text;
    while (std::getline(in, text)) {
        if (std::smatch match; std::regex_search(text, match, line)) {
            includes.push_back({match[2].str(), match[1].str() == "\""});
        }
    }
    return includes;
}

// The project file a quoted include names; nullopt for anything else.
std::optional<File> Resolve(const Include& include) {
    if (!include.quoted) {
        return std::nullopt;
    }
    for (const stdfs::path& root : kIncludeRoots) {
        if (std::error_code error; stdfs::is_regular_file(root / include.name, error)) {
            return stdfs::relative(root / include.name, kSource).generic_string();
        }
    }
    return std::nullopt;
}

bool IsCode(const stdfs::path& path) {
    return path.extension() == ".h" || path.extension() == ".cpp";
}

std::vector<File> FilesBelow(const std::string& folder) {
    std::vector<File> files;
    for (const auto& entry : stdfs::recursive_directory_iterator(kSource / folder)) {
        if (entry.is_regular_file() && IsCode(entry.path())) {
            files.push_back(stdfs::relative(entry.path(), kSource).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every project file `file` reaches through its includes, itself left out.
std::set<File> Reached(const File& file) {
    std::set<File> seen;
    std::vector<File> todo{file};
    while (!todo.empty()) {
        const File next = todo.back();
        todo.pop_back();
        for (const Include& include : IncludesOf(next)) {
            if (const auto resolved = Resolve(include); resolved && seen.insert(*resolved).second) {
                todo.push_back(*resolved);
            }
        }
    }
    seen.erase(file);
    return seen;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

struct Rule {
    std::string folder;
    // Files below these prefixes must not be included (directly, or also through headers).
    std::vector<std::string> forbidden;
    bool throughHeaders;
};

std::vector<std::string> Plus(std::vector<std::string> list, std::vector<std::string> more) {
    list.insert(list.end(), more.begin(), more.end());
    return list;
}

// What talks to the keyboard, and the session's own insides: only the session reaches them.
const std::vector<std::string> kKeyboardTalk = {
    "src/device/Commands.h",     "src/device/Transport.h",    "src/device/DeviceLink.h",
    "src/device/HidLibrary.h",   "src/device/SerialWorker.h", "src/session/DeviceWork.h",
    "src/session/CommandsPort.h"};
// The front ends do not even see a report's layout, which the model's transfers are cut to.
const std::vector<std::string> kFrontEndsNeverSee =
    Plus(kKeyboardTalk, {"src/device/KeyboardReport.h"});

// The window's features; only the window shell, which wires them, includes them.
const std::vector<std::string> kFeatures = {"src/ui/keyboard/", "src/ui/profiles/",
                                            "src/ui/writes/",   "src/ui/lighting/",
                                            "src/ui/prompts/",  "src/ui/tray/"};

std::vector<std::string> OtherFeatures(const std::string& feature) {
    std::vector<std::string> others;
    std::copy_if(kFeatures.begin(), kFeatures.end(), std::back_inserter(others),
                 [&](const std::string& other) { return other != feature; });
    return others;
}

const Rule kRules[] = {
    // The front ends ask the session's use cases and never talk to the keyboard themselves.
    {"src/ui", Plus(kFrontEndsNeverSee, {"src/app/", "src/cli/"}), true},
    {"src/cli", Plus(kFrontEndsNeverSee, {"src/app/", "src/ui/"}), true},
    // The application object sits on top of everything; only it and main() know it. The model
    // reaches the keyboard only through the port the session gives it.
    {"src/model", Plus(kKeyboardTalk, {"src/app/", "src/ui/", "src/session/", "src/cli/"}), true},
    {"src/device", {"src/app/", "src/ui/", "src/model/", "src/session/", "src/cli/"}, true},
    {"src/platform", {"src/app/", "src/ui/", "src/model/", "src/device/", "src/session/"}, true},
    {"src/session", {"src/app/", "src/ui/", "src/cli/"}, true},
    {"src/lang", {"src/app/", "src/ui/", "src/model/", "src/device/", "src/session/"}, true},
    // Features talk through the signals the window connects, never to each other; what they
    // share (the picture, the boxes, the controls) lives outside them.
    {"src/ui/keyboard", OtherFeatures("src/ui/keyboard/"), true},
    {"src/ui/profiles", OtherFeatures("src/ui/profiles/"), true},
    {"src/ui/writes", OtherFeatures("src/ui/writes/"), true},
    {"src/ui/lighting", OtherFeatures("src/ui/lighting/"), true},
    {"src/ui/prompts", OtherFeatures("src/ui/prompts/"), true},
    {"src/ui/tray", OtherFeatures("src/ui/tray/"), true},
    {"src/ui/picture", kFeatures, true},
    {"src/ui/desktop", Plus(kFeatures, {"src/ui/window/", "src/ui/editors/"}), true},
    // The other side of the wire shares only the key tables with the program.
    {"vkbd",
     {"src/device/", "src/session/", "src/app/", "src/ui/", "src/model/KeyImage",
      "src/model/ProfileStore", "src/model/Lighting"},
     true},
    {"tools", {"src/device/", "src/session/", "src/model/KeyImage", "src/model/Lighting"}, true},
};

TEST(Layers, NoFolderIncludesWhatItsLayerMustNotKnow) {
    for (const Rule& rule : kRules) {
        for (const File& file : FilesBelow(rule.folder)) {
            std::set<File> reached;
            if (rule.throughHeaders) {
                reached = Reached(file);
            }
            for (const File& included : reached) {
                for (const std::string& forbidden : rule.forbidden) {
                    EXPECT_FALSE(StartsWith(included, forbidden))
                        << file << " reaches " << included;
                }
            }
        }
    }
}

// The front ends take from the device layer only values: results, events, timings and what the
// keyboard's information block and memory say.
TEST(Layers, FrontEndsIncludeOnlyTheDevicesValues) {
    const std::set<File> values = {"src/device/DeviceResult.h",  "src/device/DeviceInfoBlock.h",
                                   "src/device/DeviceEvents.h",  "src/device/DeviceState.h",
                                   "src/device/DeviceTimings.h", "src/device/KeyboardFacts.h",
                                   "src/device/MemoryLayout.h"};
    for (const std::string folder : {"src/ui", "src/cli", "src/app"}) {
        for (const File& file : FilesBelow(folder)) {
            for (const Include& include : IncludesOf(file)) {
                const auto resolved = Resolve(include);
                if (resolved && StartsWith(*resolved, "src/device/")) {
                    EXPECT_TRUE(values.contains(*resolved)) << file << " includes " << *resolved;
                }
            }
        }
    }
}

TEST(Layers, OnlyTheWindowsAndTheDrawingToolUseQt) {
    for (const std::string folder : {"src/model", "src/device", "src/platform", "src/session",
                                     "src/cli", "src/lang", "vkbd", "tarnvel"}) {
        for (const File& file : FilesBelow(folder)) {
            for (const Include& include : IncludesOf(file)) {
                EXPECT_FALSE(!include.quoted && include.name.starts_with("Q"))
                    << file << " includes <" << include.name << ">";
            }
        }
    }
}

// A module is a header with its source file; two modules that include each other are one.
TEST(Layers, NoTwoModulesIncludeEachOther) {
    const auto moduleOf = [](const File& file) {
        return (stdfs::path(file).parent_path() / stdfs::path(file).stem()).generic_string();
    };
    std::map<std::string, std::set<std::string>> edges;
    for (const std::string& folder : kCodeFolders) {
        for (const File& file : FilesBelow(folder)) {
            for (const Include& include : IncludesOf(file)) {
                if (const auto resolved = Resolve(include);
                    resolved && moduleOf(*resolved) != moduleOf(file)) {
                    edges[moduleOf(file)].insert(moduleOf(*resolved));
                }
            }
        }
    }
    // Depth-first search; a module met again on the current path closes a cycle.
    std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& module) {
        state[module] = 1;
        path.push_back(module);
        for (const std::string& next : edges[module]) {
            if (state[next] == 1) {
                std::string cycle;
                for (auto at = std::find(path.begin(), path.end(), next); at != path.end(); ++at) {
                    cycle += *at + " -> ";
                }
                ADD_FAILURE() << "include cycle: " << cycle << next;
            } else if (state[next] == 0) {
                visit(next);
            }
        }
        path.pop_back();
        state[module] = 2;
    };
    for (const auto& [module, targets] : edges) {
        if (state[module] == 0) {
            visit(module);
        }
    }
}

}  // namespace
}  // namespace orvantix::test
