#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QIcon>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/SingleInstance.h"
#include "session/Await.h"
#include "tests/gui/support/GuiWait.h"
#include "tests/unit/support/TempDir.h"
#include "ui/desktop/Desktop.h"
#include "ui/lighting/LightingController.h"
#include "ui/tray/TrayIcon.h"
#include "ui/window/MainWindow.h"
#include "vkbd/VirtualKeyboard.h"

// The program in this process, as its main() runs it, over the real library, the real skin and
// language file in bin/, virtual keyboards in the test's own folder, a fake tray and recorded
// prompts.
namespace orvantix::test {

// What the program did to the tray.
struct TrayLog {
    bool available = true;
    bool shown = false;
    int iconChanges = 0;
    QString toolTip;
    // What a click on the icon does, as the window installed it.
    std::function<void(ui::TrayPlatform::Click)> click;
};

class FakeTrayPlatform final : public ui::TrayPlatform {
public:
    explicit FakeTrayPlatform(std::shared_ptr<TrayLog> log) : log_(std::move(log)) {}

    bool IsAvailable() const override { return log_->available; }
    void Show() override { log_->shown = true; }
    void Hide() override { log_->shown = false; }
    void SetIcon(const QIcon&) override { ++log_->iconChanges; }
    void SetToolTip(const QString& text) override { log_->toolTip = text; }
    void SetContextMenu(QMenu*) override {}
    void SetClickAction(std::function<void(Click)> action) override {
        log_->click = std::move(action);
    }

private:
    std::shared_ptr<TrayLog> log_;
};

// What the program showed and started; questions take the queued answers, then No.
struct DesktopLog {
    struct Box {
        QString caption;
        QString text;
    };
    std::vector<Box> informs;
    std::vector<QString> questions;
    std::deque<bool> answers;
    // For questions with Cancel; Cancel when none is queued.
    std::deque<ui::Desktop::Answer> threeWayAnswers;
    // The files the user picks, in turn; none (cancelled) when the queue is empty.
    std::deque<std::filesystem::path> chosenFiles;
    // Where each file chooser started.
    std::vector<std::filesystem::path> chooserStarts;
    // The restore lists shown, and the rows the user picks in turn (none: cancelled).
    std::vector<ui::BackupChoice> backupLists;
    std::deque<int> chosenBackups;
    std::vector<QUrl> urls;
    std::vector<std::filesystem::path> programs;
    // Boxes shown without waiting, by text, and whether each is still open.
    struct Notice {
        QString text;
        std::shared_ptr<bool> open;
    };
    std::vector<Notice> notices;
    int closeAllCalls = 0;
    // Informs wait, as a real box does, until the program closes every box.
    bool informsWait = false;
    std::vector<QEventLoop*> waiting;

    std::size_t OpenNotices() const {
        return static_cast<std::size_t>(std::count_if(
            notices.begin(), notices.end(), [](const Notice& notice) { return *notice.open; }));
    }
};

class RecordingDesktop final : public ui::Desktop {
public:
    explicit RecordingDesktop(std::shared_ptr<DesktopLog> log) : log_(std::move(log)) {}

    void Inform(QWidget*, const QString& caption, const QString& text) override {
        log_->informs.push_back({caption, text});
        if (log_->informsWait) {
            QEventLoop box;
            log_->waiting.push_back(&box);
            box.exec();
            std::erase(log_->waiting, &box);
        }
    }
    bool AskYesNo(QWidget*, const QString&, const QString& text) override {
        log_->questions.push_back(text);
        if (log_->answers.empty()) {
            return false;
        }
        const bool answer = log_->answers.front();
        log_->answers.pop_front();
        return answer;
    }
    Answer AskYesNoCancel(QWidget*, const QString&, const QString& text) override {
        log_->questions.push_back(text);
        if (log_->threeWayAnswers.empty()) {
            return Answer::Cancel;
        }
        const Answer answer = log_->threeWayAnswers.front();
        log_->threeWayAnswers.pop_front();
        return answer;
    }
    std::optional<std::filesystem::path> ChooseFileToOpen(
        QWidget*, const std::filesystem::path& start) override {
        log_->chooserStarts.push_back(start);
        return Chosen();
    }
    std::optional<std::filesystem::path> ChooseFileToSave(
        QWidget*, const std::filesystem::path& start) override {
        log_->chooserStarts.push_back(start);
        return Chosen();
    }
    std::optional<int> ChooseBackup(QWidget*, const ui::BackupChoice& list) override {
        log_->backupLists.push_back(list);
        if (log_->chosenBackups.empty()) {
            return std::nullopt;
        }
        const int row = log_->chosenBackups.front();
        log_->chosenBackups.pop_front();
        return row;
    }
    std::unique_ptr<ui::Notice> Notify(QWidget*, const QString&, const QString& text) override {
        auto open = std::make_shared<bool>(true);
        log_->notices.push_back({text, open});
        struct Shown final : ui::Notice {
            explicit Shown(std::shared_ptr<bool> open) : open(std::move(open)) {}
            ~Shown() override { *open = false; }
            std::shared_ptr<bool> open;
        };
        return std::make_unique<Shown>(std::move(open));
    }
    void CloseAll() override {
        ++log_->closeAllCalls;
        for (QEventLoop* box : log_->waiting) {
            box->quit();
        }
    }
    void OpenUrl(const QUrl& url) override { log_->urls.push_back(url); }
    void StartProgram(const std::filesystem::path& program, const QStringList&,
                      const std::filesystem::path&) override {
        log_->programs.push_back(program);
    }

private:
    std::optional<std::filesystem::path> Chosen() {
        if (log_->chosenFiles.empty()) {
            return std::nullopt;
        }
        std::filesystem::path file = log_->chosenFiles.front();
        log_->chosenFiles.pop_front();
        return file;
    }

    std::shared_ptr<DesktopLog> log_;
};

class MainWindowFixture : public ::testing::Test {
protected:
    using Scenario = std::function<void(ui::MainWindow&)>;

    MainWindowFixture() {
        for (const auto& [variable, folder] :
             {std::pair{"XDG_RUNTIME_DIR", RuntimeFolder()}, std::pair{"XDG_DATA_HOME", DataHome()},
              std::pair{"XDG_CONFIG_HOME", dir_ / "config"},
              std::pair{"ORVANTIX_VKBD_DIR", KeyboardFolder()}}) {
            std::filesystem::create_directories(folder);
            ::setenv(variable, folder.c_str(), 1);
        }
        // The runtime folder is accepted only when nobody else may enter it.
        ::chmod(RuntimeFolder().c_str(), S_IRWXU);
    }

    std::filesystem::path RuntimeFolder() const { return dir_ / "run"; }
    std::filesystem::path DataHome() const { return dir_ / "data"; }
    std::filesystem::path KeyboardFolder() const { return dir_ / "vkbd"; }

    vkbd::VirtualKeyboard& PlugKeyboard() {
        keyboard_ = std::make_unique<vkbd::VirtualKeyboard>("kb", KeyboardFolder());
        EXPECT_TRUE(keyboard_->Plug()) << keyboard_->LastError();
        return *keyboard_;
    }
    vkbd::VirtualKeyboard& Keyboard() { return *keyboard_; }

    // Waits on the window's thread until every use case asked of the session so far has ended;
    // their replies are then queued for the window.
    static void SettleSession(ui::MainWindow& window) {
        ASSERT_TRUE(session::Await<session::Done>(
            [&](session::Reply<> reply) { window.Session().Settle(std::move(reply)); }));
    }
    // Reads the keyboard back into the editing copy, the working file and the key picture, as an
    // arrival does.
    static void ReloadKeys(ui::MainWindow& window) {
        const auto reloaded = session::Await<session::Done>(
            [&](session::Reply<> reply) { window.Session().ReloadKeys(std::move(reply)); });
        ASSERT_TRUE(reloaded && reloaded->Ok());
        window.RefreshKeyPicture();
    }
    // Writes the editing copy's active profile and macros to the keyboard, checked, as Apply does,
    // and waits for it.
    static void WriteEditingCopy(ui::MainWindow& window) {
        const auto written = session::Await<session::Done>(
            [&](session::Reply<> reply) { window.Session().Apply(false, std::move(reply)); });
        ASSERT_TRUE(written && written->Ok());
    }

    // Runs the program with `arguments` from the installation at `executable`; `scenario` runs
    // inside the window's loop, and the program is ended afterwards if it still runs. The
    // program's exit code.
    int RunProgram(std::vector<std::string> arguments, Scenario scenario,
                   std::filesystem::path executable = ORVANTIX_BIN_DIR "/orvantix",
                   std::filesystem::path library = ORVANTIX_BIN_DIR "/libTarnvel.so") {
        app::AppEnvironment environment;
        environment.executable = std::move(executable);
        environment.registryFile = dir_ / "config" / "registry.txt";
        environment.runtimeFolder = RuntimeFolder();
        environment.processId = ::getpid();
        environment.findRunningCopy = app::RunningCopy;
        environment.signalInstance = app::SignalRunningInstance;
        environment.startCompanion = [](const std::filesystem::path&) {};
        app::Application app(std::move(environment), [&](app::Application& self) {
            ui::MainWindow window(self.ServicesForWindow(), Parts(library));
            if (!window.Initialise()) {
                return 0;
            }
            QTimer::singleShot(0, &window, [&] {
                scenario(window);
                window.PrepareExit();
            });
            return window.Exec();
        });
        return app.Run(arguments);
    }

    // Runs the program with `arguments` and runs `scenario` once the keyboard has been read and
    // its lighting loaded.
    void RunWithKeyboard(const Scenario& scenario,
                         std::vector<std::string> arguments = {"/Start"}) {
        PlugKeyboard();
        RunProgram(std::move(arguments), [&](ui::MainWindow& window) {
            ASSERT_TRUE(ProcessEventsUntil([&] {
                return window.Lighting().LoadsDone() >= 1 && window.Session().State().keyboardRead;
            }));
            scenario(window);
        });
    }

    ui::MainWindowParts Parts(const std::filesystem::path& library) const {
        ui::MainWindowParts parts;
        parts.tray = std::make_unique<FakeTrayPlatform>(tray_);
        parts.desktop = std::make_unique<RecordingDesktop>(desktop_);
        parts.libraryFile = library;
        parts.timings = timings_;
        return parts;
    }

    // The text of a language key in the installed language file.
    static QString LanguageText(std::string_view key) {
        const lang::LanguageTable texts(lang::LanguageEnvironment{ORVANTIX_BIN_DIR, nullptr});
        return QString::fromStdString(texts.LookupText(key));
    }

    // The text of a key of the lighting panel's section.
    static QString LightText(std::string_view key) {
        const lang::LanguageTable texts(lang::LanguageEnvironment{ORVANTIX_BIN_DIR, nullptr});
        return QString::fromStdString(texts.LookupLightText(key));
    }

    static bool ShownWithKeyboard(ui::MainWindow& window) {
        return window.isVisible() && window.Tray().CurrentPicture() == device::tray::kKeyboard;
    }

    TempDir dir_;
    std::shared_ptr<TrayLog> tray_ = std::make_shared<TrayLog>();
    std::shared_ptr<DesktopLog> desktop_ = std::make_shared<DesktopLog>();
    std::unique_ptr<vkbd::VirtualKeyboard> keyboard_;
    device::DeviceTimings timings_;
};

}  // namespace orvantix::test
