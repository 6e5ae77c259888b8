#pragma once

#include <QPoint>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/KeyCatalogue.h"
#include "ui/editors/EditorDialog.h"

namespace orvantix::ui::controls {
class ReportList;
}

namespace orvantix::ui {
class Prompts;
}

namespace orvantix::ui::editors {

namespace profile_id {
inline constexpr int kList = 1007;
inline constexpr int kLoad = 1008;
inline constexpr int kAdd = 1010;
inline constexpr int kDelete = 1011;
inline constexpr int kApply = 1012;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
}  // namespace profile_id

// The profile manager: a list of profile files whose first three rows stand for the keyboard's
// onboard profiles, of which the checked one is made active. Rows added with Add and Load only
// reach the settings' profile list. One object lives as long as the main window.
class ProfileManagerDialog : public EditorDialog {
    Q_OBJECT

public:
    struct Host {
        model::TextLookup text;
        Prompts& prompts;
        std::filesystem::path workingFile;
        std::function<std::int32_t()> activeProfile;
        // Makes the user's folder ready, then asks for a new file or an existing one.
        std::function<std::optional<std::filesystem::path>()> chooseNewFile;
        std::function<std::optional<std::filesystem::path>()> chooseExistingFile;
        std::function<void(const std::filesystem::path&)> createEmptyProfile;
        std::function<void(const std::vector<std::filesystem::path>&)> writeProfileList;
        // Makes `profile` active (-1: leaves it) and reloads the editing copy from the keyboard,
        // on the device thread; `done` runs on the window's thread afterwards.
        std::function<void(std::int32_t profile, std::function<void()> done)> switchProfile;
        std::function<void()> openHelp;
    };

    ProfileManagerDialog(std::filesystem::path skinFile, std::filesystem::path skinFolder,
                         Host host, QWidget* parent = nullptr);
    ~ProfileManagerDialog() override;

    // Shows the dialog filled from the keyboard's active profile.
    void Open();
    void CloseIfOpen();
    int OpenCount() const { return openCount_; }
    // Apply is enabled: the list changed since it was filled or applied.
    bool PendingChange() const { return pending_; }
    // Set while a switch runs on the device thread.
    bool Switching() const { return switching_; }
    void ApplyLanguage();

    controls::ReportList& List() const { return *list_; }
    skin::ImageButton* Button(int controlId) const;
    // The first checked row; -1 for none.
    int CheckedRow() const;
    void CheckRow(int row);

    // False when a checked row is not one of the keyboard's profiles: nothing is written then.
    bool Apply();

protected:
    void LoadPictures() override;
    void DropPictures() override;
    void CloseAsCancel() override;
    void HelpRequested() override;

private:
    void Fill();
    void AppendRow(const std::filesystem::path& file);
    void Add();
    void Load();
    void Delete();
    void SetPending(bool pending);
    void OnItemChanged(int row, int column);
    void Close();
    std::vector<std::filesystem::path> RowFiles() const;

    Host host_;
    controls::ReportList* list_;
    std::map<int, skin::ImageButton*> buttons_;
    std::map<int, QPoint> origins_;
    int openCount_ = 0;
    bool pending_ = false;
    bool switching_ = false;
    bool filling_ = false;
};

}  // namespace orvantix::ui::editors
