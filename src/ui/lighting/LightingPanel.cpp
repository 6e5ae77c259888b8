/*
 * Keeps the lighting panel's widgets in step with the LightingController's working view, and turns
 * each user edit into a change of that view plus a write posted through LightingWrites. The
 * widgets are built on the first Controls() call, then connected, given texts and filled. Before
 * that, Refresh, the painting signal and the key tints still follow the view. Which groups show
 * for an effect comes from kVisibility. While writes are pending the controller holds loads back,
 * and OnSettled reloads after a failed write or gives a held load the view the writes left.
 */
#include "ui/lighting/LightingPanel.h"

#include <QSignalBlocker>
#include <QString>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "lang/LanguageTable.h"
#include "ui/controls/RgbColour.h"
#include "ui/desktop/Prompts.h"
#include "ui/desktop/ResultWords.h"
#include "ui/picture/KeyboardPicture.h"

namespace orvantix::ui {
namespace {

namespace id = panel_id;

constexpr std::uint64_t Codes(std::initializer_list<int> codes) {
    // Each code sets its own bit, so Codes({1, 3}) gives 0b1010, that is 10.
    std::uint64_t mask = 0;
    for (const int code : codes) {
        mask |= std::uint64_t{1} << code;
    }
    return mask;
}

constexpr bool Has(std::uint64_t codes, std::uint8_t code) {
    // Codes of 64 or more report false rather than shifting past the mask's width.
    return code < 64 && (codes >> code & 1U) != 0;
}

// The effects that show each group besides the effect list and brightness: always, after a load
// as well, and instead when the panel has just been opened (none: as always).
struct Visibility {
    PanelGroup group;
    std::uint64_t codes;
    std::uint64_t afterLoad;
    std::uint64_t justOpened;
};

constexpr std::uint64_t kNone = 0;

// ColourB shows for effect 10, and after a load for 15 as well. ColourLabelA shows for 3 and 16,
// but only for 16 just after the panel opened.
constexpr std::array<Visibility, 9> kVisibility{{
    {PanelGroup::Speed, Codes({1, 2, 4, 6, 7, 9, 10, 11, 12, 13, 14, 15, 32}), kNone, kNone},
    {PanelGroup::Direction, Codes({18}), kNone, kNone},
    {PanelGroup::ColourChoice, Codes({17}), kNone, kNone},
    {PanelGroup::ColourLabelA, Codes({3, 16}), kNone, Codes({16})},
    {PanelGroup::ColourA, Codes({16}), kNone, kNone},
    {PanelGroup::ColourB, Codes({10}), Codes({15}), kNone},
    {PanelGroup::Palette, Codes({3}), kNone, kNone},
    {PanelGroup::Lamps, Codes({model::kPerKeyEffect}), kNone, kNone},
    {PanelGroup::Brush, Codes({model::kPerKeyEffect}), kNone, kNone},
}};

}  // namespace

LightingPanel::LightingPanel(QWidget& window, const skin::SkinLayout& layout,
                             const lang::LanguageTable& texts, session::KeyboardSession& session,
                             const WindowThread& thread, KeyboardPicture& picture,
                             LightingController& lighting, Prompts& prompts)
    : window_(window),
      layout_(layout),
      texts_(texts),
      languageSlot_(texts.CurrentLanguageIndex()),
      picture_(picture),
      lighting_(lighting),
      prompts_(prompts),
      writes_(session, thread) {
    connect(&writes_, &LightingWrites::Settled, this,
            [this](const LightingView& view, bool failed, const std::vector<session::Note>& notes) {
                // The notes are told before the settled view is taken.
                TellNotes(prompts_, notes);
                OnSettled(view, failed);
            });
    // A load that finishes while writes are pending would overwrite edits they have not yet
    // confirmed, so it is held until OnSettled.
    lighting_.HoldWhile([this] { return writes_.Pending(); });
    // This runs at construction so that offered_, selected_ and the painting signal are set even
    // before any widget exists.
    Refresh();
}

void LightingPanel::Connect() {
    // Connect runs once, from Controls, right after the widgets are made.
    connect(&controls_->Picture(id::kToggle), &QAbstractButton::clicked, this,
            [this] { Toggle(); });
    // The program's own changes of the lists are made with their signals blocked.
    connect(&controls_->EffectList(), &QComboBox::currentIndexChanged, this,
            [this](int position) { OnEffectSelected(position); });
    for (const int slider : {id::kBrightnessSlider, id::kSpeedSlider}) {
        connect(&controls_->Slider(slider), &controls::BitmapSlider::PositionChanged, this,
                [this, slider](int position) { OnSlider(slider, position); });
    }
    connect(&controls_->Picture(id::kDirectionReversed), &QAbstractButton::clicked, this,
            [this] { SetDirection(model::kDirectionReversed); });
    connect(&controls_->Picture(id::kDirectionNormal), &QAbstractButton::clicked, this,
            [this] { SetDirection(model::kDirectionNormal); });
    for (const int button : {id::kColourA, id::kColourB}) {
        connect(&controls_->ColourButton(button), &controls::ColourButton::ColourChosen, this,
                [this, button](const QColor& colour) { OnColourChosen(button, colour); });
    }
    for (const int toggle : {id::kMulticolourA, id::kMulticolourB}) {
        connect(&controls_->Picture(toggle), &QAbstractButton::clicked, this,
                [this] { OnMulticolourToggled(); });
    }
    for (int choice = 0; choice < model::kColourChoices; ++choice) {
        connect(&controls_->Picture(id::kColourChoices[static_cast<std::size_t>(choice)]),
                &QAbstractButton::clicked, this, [this, choice] { SetColourChoice(choice); });
    }
    const auto onList = [this](int listId, auto handler) {
        connect(&controls_->List(listId), &QComboBox::currentIndexChanged, this,
                [this, handler](int position) {
                    // A position below 0, as when a list is cleared or has nothing selected, is
                    // not passed to the handler.
                    if (position >= 0) {
                        handler(position);
                    }
                });
    };
    onList(id::kPaletteList, [this](int position) { SetPaletteColour(position); });
    // Lamps are numbered from 1, and lamp n uses kLampLists[n - 1].
    for (int lamp = 1; lamp <= model::kLamps; ++lamp) {
        onList(id::kLampLists[static_cast<std::size_t>(lamp - 1)],
               [this, lamp](int position) { SetLampColour(lamp, position); });
    }
    onList(id::kSchemeList, [this](int page) { SelectSchemePage(page); });
    onList(id::kToolList, [this](int tool) { SetBrushTool(tool); });
    connect(&controls_->ColourButton(id::kPaintColour), &controls::ColourButton::ColourChosen, this,
            [this](const QColor& colour) { SetPaintColour(colour); });
    connect(&controls_->Button(id::kFillKeys), &QPushButton::clicked, this, [this] { FillKeys(); });
}

model::LightingState* LightingPanel::State() const {
    // Null before the first load; every setter below checks for it and does nothing then.
    LightingView* view = lighting_.Working();
    return view == nullptr ? nullptr : &view->state;
}

bool LightingPanel::IsOpen() const {
    const model::LightingState* state = State();
    return state != nullptr && state->panelEnabled;
}

LightingPanelControls& LightingPanel::Controls() {
    // Widgets are made on first use, then get the language slot stored by ApplyTexts and the
    // current view from Refresh.
    if (!controls_) {
        controls_.emplace(window_, layout_);
        Connect();
        ApplyTexts(texts_, languageSlot_);
        Refresh();
    }
    return *controls_;
}

bool LightingPanel::EffectListHasFocus() const {
    return controls_ && controls_->EffectList().hasFocus();
}

void LightingPanel::LoadPictures(const std::filesystem::path& skinsFolder) {
    Controls().LoadPictures(skinsFolder);
}

void LightingPanel::ReleasePictures() {
    if (controls_) {
        controls_->ReleasePictures();
    }
}

void LightingPanel::ApplyTexts(const lang::LanguageTable& texts, std::size_t slot) {
    // The slot is kept even without widgets, so Controls() can apply it when it makes them.
    languageSlot_ = slot;
    if (!controls_) {
        return;
    }
    controls_->ApplyTexts(texts, slot);
    // The effect list's rows are in offered_ order, as ShowEffects filled them, so position n is
    // renamed for offered_[n].
    for (std::size_t position = 0; position < offered_.size(); ++position) {
        controls_->EffectList().setItemText(
            static_cast<int>(position),
            QString::fromStdString(texts.LookupModeText(std::to_string(offered_[position]), slot)));
    }
}

// Before the first load only the title and the toggle show, and the toggle does nothing.
void LightingPanel::Refresh() {
    const std::optional<LightingView>& current = lighting_.Current();
    // offered_ and selected_ are rebuilt from the current view. The effect is selected only when
    // the record maps to a code the keyboard offers, so an unknown or unoffered effect leaves
    // nothing selected.
    offered_ = current ? model::OfferedEffects(current->effects) : std::vector<std::uint8_t>{};
    selected_.reset();
    if (current) {
        const std::optional<std::uint8_t> code =
            model::EffectFromRecord(current->state.mode, current->state.direction);
        if (code && model::IsEffectOffered(current->effects, *code)) {
            selected_ = code;
        }
    }
    TellPainting();
    if (current) {
        // The picture exists without the panel's widgets, so the key colours are set before the
        // check for widgets.
        ShowKeyColours(*lighting_.Working());
    }
    if (!controls_) {
        return;
    }
    // The toggle and title are usable only once a load has given a view.
    controls_->Picture(id::kToggle).setEnabled(current.has_value());
    controls_->Control(id::kTitle)->setEnabled(current.has_value());
    if (!current) {
        HideControls();
        return;
    }
    LightingView& view = *lighting_.Working();
    model::LightingState& state = view.state;
    ShowEffects();
    ShowSliders(state);
    ShowColours(state);
    ShowColourChoice(state);
    ShowDirection(state);
    ShowLists(state);
    ShowBrush(view);
    controls_->Picture(id::kToggle).SetPressed(state.panelEnabled);
    if (state.panelEnabled) {
        // An open panel shows the groups for the selected effect, including the after-load extras.
        ShowVisible(selected_, Shown::AfterLoad);
    } else {
        HideControls();
    }
}

// While the per-key effect is shown the picture shows every key in its colour of the page in
// use, so the user sees what the keyboard shows; other effects show the plain picture.
void LightingPanel::ShowKeyColours(const LightingView& view) {
    // Both conditions are needed: the per-key effect selected while the panel is closed still
    // shows the plain picture.
    if (view.state.panelEnabled && selected_ == model::kPerKeyEffect) {
        picture_.ShowKeyColours(view.slotColours);
    } else {
        picture_.ClearTints();
    }
}

void LightingPanel::TakePaintedKey(int controlId, model::Rgb colour) {
    // Only the stored slot colour changes here; the picture was already tinted by the paint's
    // reply. Keys without a colour slot, or whose slot carries no colour, are skipped.
    const std::optional<std::uint8_t> slot =
        model::ColourSlotOf(static_cast<std::uint16_t>(controlId));
    LightingView* view = lighting_.Working();
    if (view != nullptr && slot && model::CarriesColour(*slot)) {
        view->slotColours[*slot] = colour;
    }
}

void LightingPanel::ShowEffects() {
    QComboBox& list = controls_->EffectList();
    // The blocker stops the refill from reaching OnEffectSelected and posting a write.
    const QSignalBlocker quiet(&list);
    list.clear();
    for (const std::uint8_t code : offered_) {
        list.addItem(QString::fromStdString(texts_.LookupModeText(std::to_string(code))));
    }
    const auto at = std::find(offered_.begin(), offered_.end(), selected_.value_or(0));
    // With nothing selected the list shows no row (-1); value_or(0) only feeds the search.
    list.setCurrentIndex(selected_ ? static_cast<int>(at - offered_.begin()) : -1);
}

void LightingPanel::ShowSliders(const model::LightingState& state) {
    controls_->Slider(id::kBrightnessSlider)
        .SetPosition(model::BrightnessSliderPosition(state.brightness));
    controls_->Slider(id::kSpeedSlider).SetPosition(model::SpeedSliderPosition(state.speed));
}

void LightingPanel::ShowColours(const model::LightingState& state) {
    for (const int button : {id::kColourA, id::kColourB}) {
        controls_->ColourButton(button).SetColour(ToQColor(state.colour));
    }
    controls_->Picture(id::kMulticolourA).SetPressed(state.multicolour);
    controls_->Picture(id::kMulticolourB).SetPressed(state.multicolour);
}

void LightingPanel::ShowColourChoice(model::LightingState& state) {
    // An out-of-range choice is reset to 0 in the state itself, not just on screen.
    if (state.colourChoice >= model::kColourChoices) {
        state.colourChoice = 0;
    }
    for (std::size_t choice = 0; choice < id::kColourChoices.size(); ++choice) {
        controls_->Picture(id::kColourChoices[choice]).SetPressed(choice == state.colourChoice);
    }
}

void LightingPanel::ShowDirection(const model::LightingState& state) {
    // Any direction other than the reversed one shows as normal.
    const bool reversed = state.direction == model::kDirectionReversed;
    controls_->Picture(id::kDirectionReversed).SetPressed(reversed);
    controls_->Picture(id::kDirectionNormal).SetPressed(!reversed);
}

void LightingPanel::ShowLists(const model::LightingState& state) {
    LightingPanelControls::SetListPosition(controls_->List(id::kPaletteList), state.paletteColour);
    for (std::size_t lamp = 0; lamp < id::kLampLists.size(); ++lamp) {
        LightingPanelControls::SetListPosition(controls_->List(id::kLampLists[lamp]),
                                               state.lampColours[lamp]);
    }
}

void LightingPanel::ShowBrush(const LightingView& view) {
    QComboBox& pages = controls_->List(id::kSchemeList);
    {
        // The blocker covers only the clearing and refilling of the pages, so that they do not
        // select a page and post a write.
        const QSignalBlocker quiet(&pages);
        pages.clear();
        for (const std::string& name : view.schemeNames) {
            pages.addItem(QString::fromStdString(name));
        }
    }
    LightingPanelControls::SetListPosition(pages, view.state.schemeIndex);
    LightingPanelControls::SetListPosition(controls_->List(id::kToolList), view.brush.tool);
    controls_->ColourButton(id::kPaintColour).SetColour(ToQColor(view.brush.paintColour));
    controls_->ShowBaseColour(ToQColor(view.brush.baseColour));
}

void LightingPanel::HideControls() {
    // Every group, the effect list and brightness included, is hidden.
    controls_->Show([](PanelGroup) { return false; });
}

// The effect list shows whenever the keyboard offers effects, so that an effect the program does
// not know can still be replaced by one it does.
void LightingPanel::ShowVisible(std::optional<std::uint8_t> code, Shown shown) {
    // With no known effect, only the effect list can show.
    const model::Effect* effect = code ? model::FindEffect(*code) : nullptr;
    controls_->Show([&](PanelGroup group) {
        if (group == PanelGroup::EffectList) {
            return !offered_.empty();
        }
        if (effect == nullptr) {
            return false;
        }
        if (group == PanelGroup::Brightness) {
            return true;
        }
        for (const Visibility& row : kVisibility) {
            if (row.group == group) {
                std::uint64_t codes = row.codes;
                // After a load, the afterLoad codes are added. Just after opening, a non-empty
                // justOpened set replaces the codes. On a selection the plain codes hold, so
                // effect 15 shows ColourB after a load but not when chosen.
                if (shown == Shown::AfterLoad) {
                    codes |= row.afterLoad;
                } else if (shown == Shown::JustOpened && row.justOpened != kNone) {
                    codes = row.justOpened;
                }
                return Has(codes, effect->code);
            }
        }
        return false;
    });
}

void LightingPanel::Toggle() {
    model::LightingState* state = State();
    if (state == nullptr) {
        return;
    }
    // Closing is done here, but opening is only requested; the owner then calls Open.
    if (state->panelEnabled) {
        Close(*state);
    } else {
        emit OpenRequested();
    }
}

void LightingPanel::Open() {
    model::LightingState* opened = State();
    if (opened == nullptr) {
        return;
    }
    model::LightingState& state = *opened;
    // The state is marked open before the write is posted, so IsOpen and the key colours follow at
    // once.
    state.panelEnabled = true;
    writes_.Post(session::lighting::PanelOpen{true});
    controls_->Picture(id::kToggle).SetPressed(true);
    ShowKeyColours(*lighting_.Working());
    const std::optional<std::uint8_t> code = selected_;
    ShowVisible(code, Shown::JustOpened);
    // Each lamp list shows the last lamp colour, but nothing is posted: the keyboard keeps its
    // lamps until one is chosen.
    if (code == model::kPerKeyEffect) {
        // Shown only: the keyboard keeps its lamps until one is chosen.
        state.lampColours.fill(static_cast<std::uint8_t>(model::kLampColours.size() - 1));
    }
    ShowLists(state);
    TellPainting();
}

void LightingPanel::Close(model::LightingState& state) {
    state.panelEnabled = false;
    // Only a user's close posts the write; the rest is shared with a profile switch, which posts
    // nothing.
    writes_.Post(session::lighting::PanelOpen{false});
    CloseForProfileSwitch();
}

void LightingPanel::CloseForProfileSwitch() {
    if (model::LightingState* state = State(); state != nullptr) {
        // The state may be null during a switch; the picture and signals are still reset.
        state->panelEnabled = false;
    }
    picture_.ClearTints();
    emit KeysChanged();
    TellPainting();
    if (!controls_) {
        return;
    }
    controls_->Picture(id::kToggle).SetPressed(false);
    HideControls();
    // Each lamp list goes back to its first entry.
    for (const int lamp : id::kLampLists) {
        LightingPanelControls::SetListPosition(controls_->List(lamp), 0);
    }
}

void LightingPanel::OnEffectSelected(int position) {
    model::LightingState* state = State();
    // A position outside offered_ leaves nothing selected, and the picture then shows untinted
    // keys.
    selected_.reset();
    if (position >= 0 && static_cast<std::size_t>(position) < offered_.size()) {
        selected_ = offered_[static_cast<std::size_t>(position)];
    }
    if (const LightingView* view = lighting_.Working(); view != nullptr) {
        ShowKeyColours(*view);
    } else {
        picture_.ClearTints();
    }
    const std::optional<std::uint8_t> code = selected_;
    const model::Effect* effect = code ? model::FindEffect(*code) : nullptr;
    // Nothing is written without a loaded state, a known effect or a real row.
    if (state == nullptr || effect == nullptr || position < 0) {
        return;
    }
    // The state takes the effect's defaults before the write, so the direction and lists shown
    // below match what was sent.
    model::TakeEffect(*state, *effect);
    writes_.Post(session::lighting::SelectEffect{*code});
    TellPainting();
    ShowVisible(code, Shown::OnSelect);
    ShowDirection(*state);
    ShowLists(*state);
}

void LightingPanel::OnSlider(int slider, int position) {
    model::LightingState* state = State();
    // Positions outside 0..kSliderPositions - 1 are ignored.
    if (state == nullptr || position < 0 || position >= model::kSliderPositions) {
        return;
    }
    if (slider == id::kBrightnessSlider) {
        // The slider is set even when the value is unchanged, but a write is posted only on a real
        // change.
        controls_->Slider(id::kBrightnessSlider).SetPosition(position);
        if (position != state->brightness) {
            state->brightness = static_cast<std::uint8_t>(position);
            writes_.PostSlider(LightingWrites::Slider::Brightness, position);
        }
    } else if (slider == id::kSpeedSlider) {
        controls_->Slider(id::kSpeedSlider).SetPosition(position);
        // The speed runs against the slider: position 0 gives kMaxSpeed. The write still carries
        // the position.
        const int speed = model::kMaxSpeed - position;
        if (speed != state->speed) {
            state->speed = static_cast<std::uint8_t>(speed);
            writes_.PostSlider(LightingWrites::Slider::Speed, position);
        }
    }
}

void LightingPanel::OnColourChosen(int buttonId, const QColor& colour) {
    model::LightingState* state = State();
    if (state == nullptr) {
        return;
    }
    const model::Rgb chosen = ToRgb(colour);
    // Both colour buttons take the chosen colour. Multicolour A is released only when A was used,
    // while B is always released.
    model::TakeSingleColour(*state, chosen);
    writes_.Post(session::lighting::SingleColour{chosen});
    controls_->ColourButton(id::kColourA).SetColour(colour);
    controls_->ColourButton(id::kColourB).SetColour(colour);
    if (buttonId == id::kColourA) {
        controls_->Picture(id::kMulticolourA).SetPressed(false);
    }
    controls_->Picture(id::kMulticolourB).SetPressed(false);
}

void LightingPanel::OnMulticolourToggled() {
    model::LightingState* state = State();
    if (state == nullptr) {
        return;
    }
    // The new value is the inverse of the state, not of either button, so both buttons end up
    // alike.
    const bool on = !state->multicolour;
    model::TakeMulticolour(*state, on);
    controls_->Picture(id::kMulticolourA).SetPressed(on);
    controls_->Picture(id::kMulticolourB).SetPressed(on);
    writes_.Post(session::lighting::Multicolour{on});
}

void LightingPanel::SetDirection(std::uint8_t direction) {
    model::LightingState* state = State();
    if (state == nullptr) {
        return;
    }
    state->direction = direction;
    ShowDirection(*state);
    writes_.Post(session::lighting::Direction{direction});
}

void LightingPanel::SetColourChoice(int choice) {
    model::LightingState* state = State();
    if (state == nullptr) {
        return;
    }
    // The stored choice may be reset to 0 by ShowColourChoice.
    state->colourChoice = static_cast<std::uint8_t>(choice);
    ShowColourChoice(*state);
    writes_.Post(session::lighting::ColourChoice{choice});
}

void LightingPanel::SetPaletteColour(int position) {
    if (model::LightingState* state = State(); state != nullptr) {
        state->paletteColour = static_cast<std::uint8_t>(position);
        writes_.Post(session::lighting::PaletteColour{position});
    }
}

void LightingPanel::SetLampColour(int lamp, int position) {
    if (model::LightingState* state = State(); state != nullptr) {
        model::TakeLampColour(*state, lamp, static_cast<std::uint8_t>(position));
        writes_.Post(session::lighting::LampColour{lamp, position});
    }
}

// The page's brush and colours come back with the write, and the keys show them then.
void LightingPanel::SelectSchemePage(int page) {
    if (LightingView* view = lighting_.Working(); view != nullptr) {
        // Only the index changes here; the page's names, brush and colours arrive in OnSettled.
        view->state.schemeIndex = static_cast<std::uint8_t>(page);
        writes_.Post(session::lighting::SchemePage{page});
    }
}

void LightingPanel::SetBrushTool(int tool) {
    if (LightingView* view = lighting_.Working(); view != nullptr) {
        view->brush.tool = tool;
        writes_.Post(session::lighting::BrushTool{tool});
    }
}

void LightingPanel::SetPaintColour(const QColor& colour) {
    if (LightingView* view = lighting_.Working(); view != nullptr) {
        const model::Rgb paint = ToRgb(colour);
        view->brush.paintColour = paint;
        writes_.Post(session::lighting::PaintColour{paint});
    }
}

void LightingPanel::FillKeys() {
    if (LightingView* view = lighting_.Working(); view != nullptr) {
        // Every slot that carries a colour takes the brush colour, and the picture shows it before
        // the keyboard confirms.
        for (const model::ColourSlot& key : model::ColourSlotTable) {
            if (model::CarriesColour(key.slot)) {
                view->slotColours[key.slot] = view->brush.paintColour;
            }
        }
        ShowKeyColours(*view);
        writes_.Post(session::lighting::FillAllKeys{});
    }
}

// A write the keyboard did not take leaves the panel showing what it does not hold: the
// lighting is read again. A load held back while writes ran is replaced by what they left.
void LightingPanel::OnSettled(const LightingView& view, bool failed) {
    if (failed) {
        // A failed write drops the panel's view in favour of a fresh read.
        lighting_.Reload();
        return;
    }
    if (lighting_.Held()) {
        // A load held while the writes ran is stale, so the view the writes left replaces it
        // whole.
        lighting_.Take(view);
        return;
    }
    if (LightingView* working = lighting_.Working(); working != nullptr) {
        // Only the scheme names, brush, page index and key colours come from the writes' view; the
        // rest of the working state keeps the panel's edits.
        working->schemeNames = view.schemeNames;
        working->brush = view.brush;
        working->state.schemeIndex = view.state.schemeIndex;
        // Most writes leave the colours alone: the keys are shown again only when they moved.
        if (working->slotColours != view.slotColours) {
            working->slotColours = view.slotColours;
            ShowKeyColours(*working);
        }
        if (controls_) {
            ShowBrush(*working);
        }
    }
}

void LightingPanel::TellPainting() {
    // The panel paints only when it is open and the per-key effect is selected; KeyboardController
    // uses both flags to decide what a key click does.
    emit PaintingChanged(IsOpen(), selected_ == model::kPerKeyEffect);
}

}  // namespace orvantix::ui
