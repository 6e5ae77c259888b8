/*
 * Shows a modal skinned dialog that lists profile files in a table with three columns: an active
 * check, the file stem and the folder. Its buttons add a new file, load an existing one, delete a
 * row, apply, confirm and cancel. Each row keeps its full path in the check item's user data, and
 * RowFiles collects these paths for the host. filling_ silences OnItemChanged while the code
 * itself edits items. pending_ and switching_ decide whether Apply is enabled, and openCount_
 * pairs Open with Close.
 */
#include "ui/editors/ProfileManagerDialog.h"

#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <array>

#include "lang/LanguageKeys.h"
#include "model/KeyAssignment.h"
#include "ui/controls/ControlLook.h"
#include "ui/controls/ReportList.h"
#include "ui/desktop/Prompts.h"

namespace orvantix::ui::editors {
namespace {

struct DialogButton {
    int id;
    std::string_view skinKey;
};

// Buttons are created in this order, and their ids key buttons_ and origins_.
constexpr std::array<DialogButton, 6> kButtons{{
    {profile_id::kAdd, "FUNC_ADD"},
    {profile_id::kLoad, "FUNC_LOAD"},
    {profile_id::kDelete, "FUNC_DELETE"},
    {profile_id::kApply, "CONTROL2_APPLY"},
    {profile_id::kOk, "CONTROL_OK"},
    {profile_id::kCancel, "CONTROL_CANCEL"},
}};

enum Column { kCheckColumn, kNameColumn, kFolderColumn };
// Pixel widths of the columns; they are applied after SetColumns and override its uniform width.
constexpr std::array<int, 3> kColumnWidths{60, 120, 230};
constexpr std::array<std::string_view, 3> kColumnTexts{
    lang::text::kProfileListActive, lang::text::kProfileListName, lang::text::kProfileListFolder};
// Normal, hover, and pressed for both pressed and disabled buttons.
constexpr std::array<const char*, 3> kPictures{"Profile_normal.jpg", "Profile_over.jpg",
                                               "Profile_down.jpg"};
constexpr double kListPoints = 9;

// Returns the file's folder with a trailing slash, so "/p/x.prf" gives "/p/".
QString FolderText(const std::filesystem::path& file) {
    std::string folder = file.parent_path().string();
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return QString::fromStdString(folder);
}

}  // namespace

ProfileManagerDialog::ProfileManagerDialog(std::filesystem::path skinFile,
                                           std::filesystem::path skinFolder, Host host,
                                           QWidget* parent)
    : EditorDialog(std::move(skinFile), std::move(skinFolder), parent), host_(std::move(host)) {
    setStyleSheet(controls::SkinStyleSheet());
    setWindowModality(Qt::ApplicationModal);
    for (const DialogButton& entry : kButtons) {
        auto* button = new skin::ImageButton(this);
        Layout().PlaceImageButton(*button, skin::kButtonSection, entry.skinKey, {});
        // The pressed picture doubles as the disabled one: a disabled Apply would look pressed.
        button->SetDimmedWhenDisabled(true);
        buttons_[entry.id] = button;
        // The origin is kept so LoadPictures can cut each button's pictures at that spot and
        // DropPictures can restore it.
        origins_[entry.id] = button->ImageOrigin();
    }
    list_ = new controls::ReportList(this);
    list_->setFont(controls::DialogFont(kListPoints));
    Layout().PlaceControl(*list_, skin::kButtonSection, "PROGRAM_LIST");
    list_->SetColumns({{}, {}, {}}, kColumnWidths[kNameColumn]);
    for (std::size_t column = 0; column < kColumnWidths.size(); ++column) {
        list_->setColumnWidth(static_cast<int>(column), kColumnWidths[column]);
    }
    connect(list_, &QTableWidget::cellChanged, this, &ProfileManagerDialog::OnItemChanged);
    connect(Button(profile_id::kAdd), &skin::ImageButton::clicked, this, [this] { Add(); });
    connect(Button(profile_id::kLoad), &skin::ImageButton::clicked, this, [this] { Load(); });
    connect(Button(profile_id::kDelete), &skin::ImageButton::clicked, this, [this] { Delete(); });
    connect(Button(profile_id::kApply), &skin::ImageButton::clicked, this, [this] { Apply(); });
    // OK closes only when Apply went ahead; a refused Apply keeps the dialog open.
    connect(Button(profile_id::kOk), &skin::ImageButton::clicked, this, [this] {
        if (Apply()) {
            Close();
        }
    });
    connect(Button(profile_id::kCancel), &skin::ImageButton::clicked, this, [this] { Close(); });
}

ProfileManagerDialog::~ProfileManagerDialog() = default;

skin::ImageButton* ProfileManagerDialog::Button(int controlId) const {
    const auto found = buttons_.find(controlId);
    return found == buttons_.end() ? nullptr : found->second;
}

// A second Open while the dialog is shown does nothing. Each opening rebuilds the texts and rows,
// discarding edits from an earlier cancelled showing.
void ProfileManagerDialog::Open() {
    if (openCount_ > 0) {
        return;
    }
    ++openCount_;
    ApplyLanguage();
    Fill();
    show();
    raise();
    activateWindow();
}

void ProfileManagerDialog::ApplyLanguage() {
    QStringList headers;
    for (const std::string_view key : kColumnTexts) {
        headers << QString::fromStdString(host_.text(key));
    }
    list_->SetHeaderTexts(headers);
}

// Builds one row per onboard layer, each for host_.workingFile, then checks the host's active
// profile if it is in range. Fill ends with nothing pending.
void ProfileManagerDialog::Fill() {
    filling_ = true;
    list_->setRowCount(0);
    for (std::size_t n = 0; n < model::kOnboardLayers; ++n) {
        AppendRow(host_.workingFile);
    }
    const std::int32_t active = host_.activeProfile();
    if (active >= 0 && active < list_->rowCount()) {
        list_->item(active, kCheckColumn)->setCheckState(Qt::Checked);
    }
    filling_ = false;
    SetPending(false);
}

void ProfileManagerDialog::AppendRow(const std::filesystem::path& file) {
    // Saves and restores filling_, so AppendRow works both inside Fill and on its own without
    // OnItemChanged reacting to its setup.
    const bool wasFilling = filling_;
    filling_ = true;
    const int row = list_->rowCount();
    list_->SetRowTexts(row,
                       {QString(), QString::fromStdString(file.stem().string()), FolderText(file)});
    QTableWidgetItem& check = *list_->item(row, kCheckColumn);
    check.setFlags(check.flags() | Qt::ItemIsUserCheckable);
    check.setCheckState(Qt::Unchecked);
    check.setData(Qt::UserRole, QString::fromStdString(file.string()));
    filling_ = wasFilling;
}

std::vector<std::filesystem::path> ProfileManagerDialog::RowFiles() const {
    std::vector<std::filesystem::path> files;
    for (int row = 0; row < list_->rowCount(); ++row) {
        files.emplace_back(
            list_->item(row, kCheckColumn)->data(Qt::UserRole).toString().toStdString());
    }
    return files;
}

// Returns the first checked row, or -1 when no row is checked.
int ProfileManagerDialog::CheckedRow() const {
    for (int row = 0; row < list_->rowCount(); ++row) {
        if (list_->item(row, kCheckColumn)->checkState() == Qt::Checked) {
            return row;
        }
    }
    return -1;
}

void ProfileManagerDialog::CheckRow(int row) {
    if (row >= 0 && row < list_->rowCount()) {
        list_->item(row, kCheckColumn)->setCheckState(Qt::Checked);
    }
}

void ProfileManagerDialog::OnItemChanged(int row, int column) {
    if (filling_ || column != kCheckColumn) {
        return;
    }
    // At most one row is checked: a new check takes the mark from the others.
    if (list_->item(row, kCheckColumn)->checkState() == Qt::Checked) {
        filling_ = true;
        for (int other = 0; other < list_->rowCount(); ++other) {
            if (other != row) {
                list_->item(other, kCheckColumn)->setCheckState(Qt::Unchecked);
            }
        }
        filling_ = false;
    }
    SetPending(true);
}

void ProfileManagerDialog::Add() {
    const auto file = host_.chooseNewFile();
    if (!file) {
        return;
    }
    host_.createEmptyProfile(*file);
    AppendRow(*file);
    SetPending(true);
}

void ProfileManagerDialog::Load() {
    const auto file = host_.chooseExistingFile();
    if (!file) {
        return;
    }
    AppendRow(*file);
    SetPending(true);
}

// Removes the row of the first selected item, then selects the row that moved into its place, if
// there is one.
void ProfileManagerDialog::Delete() {
    const QList<QTableWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    const int row = selected.front()->row();
    list_->removeRow(row);
    if (row < list_->rowCount()) {
        list_->selectRow(row);
    }
    SetPending(true);
}

// Apply stays disabled during a switch even with edits pending. pending_ is still kept, so the
// switch callback can enable Apply again.
void ProfileManagerDialog::SetPending(bool pending) {
    pending_ = pending;
    Button(profile_id::kApply)->setEnabled(pending && !switching_);
}

// A checked row at index kOnboardLayers or beyond cannot become active, and then nothing is
// written. With no row checked, -1 goes to switchProfile.
bool ProfileManagerDialog::Apply() {
    if (switching_) {
        return false;
    }
    const int checked = CheckedRow();
    if (checked >= static_cast<int>(model::kOnboardLayers)) {
        host_.prompts.Tell(lang::text::kProfileRowNotOnboard);
        return false;
    }
    host_.writeProfileList(RowFiles());
    switching_ = true;
    SetPending(false);
    // Runs when the host finishes switching and restores Apply to match the edits made meanwhile.
    host_.switchProfile(checked, [this] {
        switching_ = false;
        SetPending(pending_);
    });
    return true;
}

// Does nothing when the dialog is not open. Closing drops the pending state, and the next Open
// refills the rows.
void ProfileManagerDialog::Close() {
    if (openCount_ == 0) {
        return;
    }
    --openCount_;
    SetPending(false);
    hide();
}

void ProfileManagerDialog::CloseIfOpen() {
    Close();
}

void ProfileManagerDialog::CloseAsCancel() {
    Close();
}

void ProfileManagerDialog::HelpRequested() {
    host_.openHelp();
}

// Cuts each button's pictures from the three whole-dialog pictures. The cut starts one pixel up
// and left of the origin: origin (40,20) with size 80x24 cuts at (39,19). The pressed cut also
// serves the last two states.
void ProfileManagerDialog::LoadPictures() {
    SkinnedDialog::LoadPictures();
    std::array<QImage, kPictures.size()> whole;
    for (std::size_t look = 0; look < whole.size(); ++look) {
        whole[look] = QImage(
            QString::fromStdString(skin::SkinPicturePath(SkinFolder(), kPictures[look]).string()));
    }
    for (const auto& [id, origin] : origins_) {
        skin::ImageButton& button = *Button(id);
        const QRect source(origin - QPoint(1, 1), button.size());
        const auto piece = [&](std::size_t look) {
            return QPixmap::fromImage(whole[look].copy(source));
        };
        const QPixmap pressed = piece(2);
        button.SetPictures(QPoint(1, 1),
                           skin::ButtonPictures{piece(0), piece(1), pressed, pressed, pressed});
    }
}

// Gives each button back its skin origin with no pictures before the base class drops its own.
void ProfileManagerDialog::DropPictures() {
    for (const auto& [id, origin] : origins_) {
        Button(id)->SetPictures(origin, {});
    }
    SkinnedDialog::DropPictures();
}

}  // namespace orvantix::ui::editors
