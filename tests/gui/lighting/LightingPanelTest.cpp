// The lighting panel on the main window against a virtual keyboard: what its controls show and
// what reaches the keyboard's lighting records, its colour pages and the scheme file.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <future>
#include <map>
#include <vector>

#include "device/Commands.h"
#include "device/KeyboardReport.h"
#include "model/ColourScheme.h"
#include "model/Lighting.h"
#include "tests/gui/picture/MainControlsFixture.h"
#include "ui/controls/RgbColour.h"
#include "ui/editors/KeyAssignmentDialog.h"
#include "ui/lighting/LightingPanel.h"

namespace orvantix::test {
namespace {

namespace panel = ui::panel_id;
namespace at = model::lighting_byte;

// Exercises the lighting panel of the main window against the virtual keyboard, checking both what
// the panel's controls show and what lands in the firmware's lighting records, its colour pages
// and the user's colour scheme file. The fixture extends MainControls with helpers that wait for
// every posted job to finish and read record bytes and page colours straight from the firmware.
// Other helpers pick out one-byte parameter writes by offset, choose palette colours and save
// screenshots. Most tests open the panel, select an effect through the list, settle, and compare
// controls with firmware. Several tests reload the lighting to show that the panel follows what
// the keyboard holds.
class LightingPanel : public MainControls {
protected:
    // Every job posted so far has ended and its result reached the window.
    static void Settle(MainWindow& window) {
        // The session's jobs are settled first, and one round of events delivers their posted
        // results. The wait then runs until no panel write is pending and the lighting is no
        // longer held.
        SettleSession(window);
        QApplication::processEvents();
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return !window.Panel().Writes().Pending() && !window.Lighting().Held(); }));
    }

    static bool Shows(MainWindow& window, int control) {
        // isVisibleTo asks whether the control would be visible if the window were, so the check
        // works whether or not the window is on screen.
        return window.Panel().Controls().Control(control)->isVisibleTo(&window);
    }

    static void OpenPanel(MainWindow& window) {
        window.Panel().Controls().Picture(panel::kToggle).click();
        Settle(window);
        ASSERT_TRUE(window.Panel().IsOpen());
    }

    static void SelectEffect(MainWindow& window, std::uint8_t code) {
        // PositionOfEffect gives the effect's place in the current effect list, or a negative
        // value when the list lacks it. Setting the list's index is what selects the effect, as a
        // user's choice would.
        const int position = model::PositionOfEffect(window.Lighting().Current()->effects, code);
        ASSERT_GE(position, 0);
        window.Panel().Controls().EffectList().setCurrentIndex(position);
    }

    // The lighting as the keyboard has it, read again as after a change made on the keyboard.
    static void Reload(MainWindow& window) {
        // The load count is taken before Reload, so the wait can tell the new load from earlier
        // ones.
        const int loads = window.Lighting().LoadsDone();
        window.Lighting().Reload();
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Lighting().LoadsDone() > loads; }));
        Settle(window);
    }

    std::uint8_t RecordByte(std::size_t offset, int profile = 0) {
        return Keyboard().WithFirmware([&](const vkbd::Firmware& f) {
            // The parameters hold one record of kLightingRecordSize bytes per profile, back to
            // back, so a byte of profile p sits at p × kLightingRecordSize + offset.
            return f.Parameters()[static_cast<std::size_t>(profile) * model::kLightingRecordSize +
                                  offset];
        });
    }

    // The values of the one-byte parameter writes to `offset` of profile 0's record, in order.
    std::vector<int> ByteWrites(std::size_t offset) {
        std::vector<int> values;
        for (const auto& report : Keyboard().Received()) {
            const auto& bytes = report.bytes;
            // Only control reports carrying WriteParameters whose 16-bit offset equals `offset`
            // are counted. The offset is the low byte ORed with the high byte shifted left by 8,
            // so 0x0104 arrives as 0x04 and 0x01. Only the first payload byte of each report is
            // taken.
            if (report.collection == vkbd::Collection::Control &&
                bytes[device::report_byte::kCommand] == device::command::kWriteParameters &&
                (bytes[device::report_byte::kOffsetLow] | bytes[device::report_byte::kOffsetHigh]
                                                              << 8) == static_cast<int>(offset)) {
                values.push_back(bytes[device::report_byte::kPayload]);
            }
        }
        return values;
    }

    model::Rgb PageColour(std::size_t page, std::size_t slot) {
        return Keyboard().WithFirmware([&](const vkbd::Firmware& f) {
            const auto& bytes = f.ColourPageOf(page);
            // Each slot uses three bytes in red, green, blue order, so slot 62 reads bytes 186 to
            // 188.
            return model::Rgb{bytes[slot * 3], bytes[slot * 3 + 1], bytes[slot * 3 + 2]};
        });
    }

    // Chooses the palette's entry `index` with the colour button `button`.
    static QColor ChooseColour(MainWindow& window, int button, int index) {
        ui::controls::ColourButton& colours = window.Panel().Controls().ColourButton(button);
        // The palette's tool buttons are clicked by position, and the returned colour is
        // StandardPalette's entry at the same index. The two must therefore list their colours in
        // the same order.
        const QList<QToolButton*> swatches = colours.OpenPalette()->findChildren<QToolButton*>();
        swatches[index]->click();
        return ui::controls::StandardPalette()[static_cast<std::size_t>(index)];
    }

    // The window's picture, also kept under the build's screenshots for a person to look at.
    static QImage SaveScreenshot(MainWindow& window, const char* name) {
        const std::filesystem::path folder =
            std::filesystem::path(ORVANTIX_BUILD_DIR) / "screenshots";
        std::filesystem::create_directories(folder);
        // The grab is converted to RGB32 so that later region comparisons see a single pixel
        // format.
        QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(shot.save(QString::fromStdString((folder / name).string())));
        return shot;
    }
};

TEST_F(LightingPanel, BeforeTheFirstLoadOnlyTheTitleAndADisabledToggleShow) {
    // Started without a keyboard, nothing has been loaded yet: only the title and the toggle show,
    // and the toggle is disabled.
    RunProgram({"/Start"}, [](MainWindow& window) {
        EXPECT_TRUE(Shows(window, panel::kTitle));
        EXPECT_TRUE(Shows(window, panel::kToggle));
        EXPECT_FALSE(window.Panel().Controls().Picture(panel::kToggle).isEnabled());
        EXPECT_FALSE(Shows(window, panel::kEffectList));
        EXPECT_FALSE(Shows(window, panel::kBrightnessSlider));
    });
}

// Every label of the panel has its text from the language file, or its fixed one, and shows
// with the controls it names: the report rate's and "RGB" always, the lamps' heading and the
// base colour with the per-key effect.
TEST_F(LightingPanel, EveryLabelHasItsTextAndShowsWithWhatItNames) {
    RunWithKeyboard([&](MainWindow& window) {
        const auto text = [&](int label) {
            return qobject_cast<QLabel*>(window.Panel().Controls().Control(label))->text();
        };
        struct Label {
            int id;
            const char* key;  // section LIGHT; none for a fixed text
            QString fixed;
        };
        const Label labels[] = {
            {panel::kReportRateLabel, "Usb", {}},
            {panel::kRgbLabel, nullptr, "RGB"},
            {panel::kLampsHeading, "Color", {}},
            {panel::kToolLabel, "Tool", {}},
        };
        for (const Label& label : labels) {
            // A null key means the label keeps a fixed text. The emptiness check stops a missing
            // language entry from matching an empty label.
            const QString expected = label.key ? LightText(label.key) : label.fixed;
            EXPECT_FALSE(expected.isEmpty()) << label.id;
            EXPECT_EQ(text(label.id), expected) << label.id;
        }
        // The base colour label only starts with the JColor text, so more may follow it.
        EXPECT_TRUE(text(panel::kBaseColourLabel).startsWith(LightText("JColor")));
        EXPECT_TRUE(Shows(window, panel::kReportRateLabel));
        EXPECT_TRUE(Shows(window, panel::kRgbLabel));
        EXPECT_FALSE(Shows(window, panel::kLampsHeading));

        OpenPanel(window);
        // The per-key effect brings in the lamps heading and the base colour label, and effect 2
        // hides them again.
        SelectEffect(window, model::kPerKeyEffect);
        Settle(window);
        for (const int shown : {panel::kReportRateLabel, panel::kRgbLabel, panel::kLampsHeading,
                                panel::kToolLabel, panel::kBaseColourLabel}) {
            EXPECT_TRUE(Shows(window, shown)) << shown;
        }
        SelectEffect(window, 2);
        EXPECT_FALSE(Shows(window, panel::kLampsHeading));
        EXPECT_FALSE(Shows(window, panel::kBaseColourLabel));
    });
}

TEST_F(LightingPanel, ClosedItAssignsKeysAndOpenItShowsTheEffectAndIsRemembered) {
    RunWithKeyboard([&](MainWindow& window) {
        for (const int hidden : {panel::kEffectList, panel::kBrightnessSlider, panel::kSpeedSlider,
                                 panel::kColourA, panel::kLampLists[0]}) {
            EXPECT_FALSE(Shows(window, hidden)) << hidden;
        }
        EXPECT_TRUE(window.Panel().Controls().Picture(panel::kToggle).isEnabled());
        // With the panel closed, a key click opens key assignment instead of painting the key.
        Click(window, kKeyA);
        ASSERT_NE(window.KeyAssignment(), nullptr);
        EXPECT_GT(window.KeyAssignment()->OpenCount(), 0);
        window.KeyAssignment()->CloseKeyAssignmentIfOpen();
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.KeyAssignment()->OpenCount() == 0; }));

        OpenPanel(window);
        EXPECT_TRUE(window.Panel().Controls().Picture(panel::kToggle).Pressed());
        // The open state is saved in the user settings file for profile 0, and closing the panel
        // below clears it.
        EXPECT_TRUE(model::IsLightingPanelOpen(window.Paths().userSettingsFile, 0));
        // The keyboard's effect out of the box: 2, with brightness 4 and speed 2.
        EXPECT_EQ(window.Panel().SelectedEffect(), 2);
        EXPECT_EQ(window.Panel().Controls().EffectList().currentText(), "Rainbow Wave In");
        EXPECT_EQ(window.Panel().Controls().Slider(panel::kBrightnessSlider).Position(), 4);
        EXPECT_EQ(window.Panel().Controls().Slider(panel::kSpeedSlider).Position(), 2);
        for (const int shown :
             {panel::kEffectList, panel::kBrightnessSlider, panel::kSpeedSlider}) {
            EXPECT_TRUE(Shows(window, shown)) << shown;
        }
        for (const int hidden : {panel::kDirectionNormal, panel::kColourA, panel::kColourB,
                                 panel::kPaletteList, panel::kLampLists[0], panel::kFillKeys}) {
            EXPECT_FALSE(Shows(window, hidden)) << hidden;
        }

        window.Panel().Controls().Picture(panel::kToggle).click();
        Settle(window);
        EXPECT_FALSE(window.Panel().IsOpen());
        EXPECT_FALSE(Shows(window, panel::kEffectList));
        EXPECT_FALSE(model::IsLightingPanelOpen(window.Paths().userSettingsFile, 0));
    });
}

TEST_F(LightingPanel, OpeningWithUnappliedKeysAnsweredYesAppliesThemAndStaysOpen) {
    RunWithKeyboard([&](MainWindow& window) {
        Edit(window, kSlotA, {.type = model::assignment::kKey, .value = 0x30});
        // The panel toggle first asks about unapplied key edits. The yes queued here makes the
        // edit be written before the panel opens.
        desktop_->answers = {true};
        window.Panel().Controls().Picture(panel::kToggle).click();
        // The panel only opens after the key write has ended and Apply has turned off.
        ASSERT_TRUE(WriteEnded(window));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !window.ApplyEnabled(); }));
        Settle(window);
        EXPECT_EQ(desktop_->questions.back(), LanguageText("PROFILE_SELECT_PROMPT"));
        EXPECT_EQ(KeyboardKeys(0)[kSlotA].type, model::assignment::kKey);
        EXPECT_TRUE(window.Panel().IsOpen());
        EXPECT_TRUE(Shows(window, panel::kEffectList));
        EXPECT_TRUE(model::IsLightingPanelOpen(window.Paths().userSettingsFile, 0));
    });
}

TEST_F(LightingPanel, Effect18ShowsTheDirectionPicturesAndAClickWritesTheDirection) {
    RunWithKeyboard([&](MainWindow& window) {
        OpenPanel(window);
        SelectEffect(window, 18);
        Settle(window);
        // Effect 18 is written as the mode byte. It swaps the speed slider for the direction
        // pictures, with normal pressed at first.
        EXPECT_EQ(RecordByte(at::kMode), 18);
        EXPECT_TRUE(Shows(window, panel::kDirectionReversed));
        EXPECT_TRUE(Shows(window, panel::kDirectionLabel));
        EXPECT_FALSE(Shows(window, panel::kSpeedSlider));
        ui::controls::PictureToggle& reversed =
            window.Panel().Controls().Picture(panel::kDirectionReversed);
        ui::controls::PictureToggle& normal =
            window.Panel().Controls().Picture(panel::kDirectionNormal);
        ASSERT_FALSE(reversed.Pressed());
        ASSERT_TRUE(normal.Pressed());

        // Received is cleared so that ByteWrites sees only the two clicks. A click on the already
        // pressed picture writes its value again rather than doing nothing, giving two writes of
        // 255.
        Keyboard().ClearReceived();
        reversed.click();
        Settle(window);
        EXPECT_EQ(RecordByte(at::kDirection), model::kDirectionReversed);
        EXPECT_TRUE(reversed.Pressed());
        EXPECT_FALSE(normal.Pressed());
        // The pressed one writes the same value again.
        reversed.click();
        Settle(window);
        EXPECT_EQ(ByteWrites(at::kDirection), (std::vector<int>{255, 255}));
    });
}

TEST_F(LightingPanel, DraggingTheSpeedSliderAcrossWritesEachSpeedOnceAndARefreshKeepsIt) {
    RunWithKeyboard([&](MainWindow& window) {
        OpenPanel(window);
        ui::controls::BitmapSlider& slider = window.Panel().Controls().Slider(panel::kSpeedSlider);
        // Each slider position gets an equal cell of step pixels, and x() is the cell's centre.
        // With a width of 100 and 5 positions, step is 20 and position 2 sits at x 50.
        const int step = slider.width() / model::kSliderPositions;
        const auto x = [&](int position) { return QPoint(position * step + step / 2, 5); };
        const auto send = [&](QEvent::Type type, int position, Qt::MouseButtons held) {
            QMouseEvent event(type, x(position), slider.mapToGlobal(x(position)), Qt::LeftButton,
                              held, Qt::NoModifier);
            QApplication::sendEvent(&slider, &event);
        };
        send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
        Settle(window);
        // The press at position 0 writes speed 4. The speed byte runs opposite to the position, 4
        // − position, as the drag's writes of 3, 2, 1 and 0 show.
        ASSERT_EQ(RecordByte(at::kSpeed), 4);

        Keyboard().ClearReceived();
        for (int position = 1; position < model::kSliderPositions; ++position) {
            send(QEvent::MouseMove, position, Qt::LeftButton);
            // Each position reaches the keyboard before the next, as a slow drag does.
            Settle(window);
        }
        // Releasing on the last position writes nothing more, so each position gives exactly one
        // write.
        send(QEvent::MouseButtonRelease, 4, Qt::NoButton);
        Settle(window);
        EXPECT_EQ(ByteWrites(at::kSpeed), (std::vector<int>{3, 2, 1, 0}));

        // Moving only the widget to 0 is undone by reading the keyboard again, which still holds
        // position 4.
        slider.SetPosition(0);
        Reload(window);
        EXPECT_EQ(slider.Position(), 4);
    });
}

TEST_F(LightingPanel, PositionsSupersededBeforeTheyAreSentAreDroppedButTheLastLands) {
    RunWithKeyboard([&](MainWindow& window) {
        OpenPanel(window);
        Keyboard().ClearReceived();
        // The device thread is held busy, waiting for a slow keyboard, while the slider moves
        // across.
        Keyboard().SetAnswerDelay(std::chrono::milliseconds(500));
        window.Session().ReadInformation([](const session::Result<device::DeviceInfoBlock>&) {});
        ASSERT_TRUE(Keyboard().WaitForReports(0, std::chrono::seconds(1)));
        ui::controls::BitmapSlider& slider =
            window.Panel().Controls().Slider(panel::kBrightnessSlider);
        // Five positions are emitted while the thread is busy. The widget follows at once, but
        // only the last, 1, is written, because the earlier ones were superseded while still
        // queued. Brightness is written as the position itself.
        for (const int position : {3, 2, 1, 0, 1}) {
            emit slider.PositionChanged(position);
        }
        EXPECT_EQ(slider.Position(), 1);
        Keyboard().SetAnswerDelay(std::chrono::milliseconds(0));
        Settle(window);
        EXPECT_EQ(ByteWrites(at::kBrightness), (std::vector<int>{1}));
        EXPECT_EQ(RecordByte(at::kBrightness), 1);
    });
}

TEST_F(LightingPanel, ASettingChangedOnTheKeyboardShowsOnThePanel) {
    RunWithKeyboard([&](MainWindow& window) {
        OpenPanel(window);
        const int loads = window.Lighting().LoadsDone();
        Keyboard().ChangeSetting();  // the brightness key: 4 becomes 0
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Lighting().LoadsDone() > loads; }));
        Settle(window);
        EXPECT_EQ(RecordByte(at::kBrightness), 0);
        EXPECT_EQ(window.Panel().Controls().Slider(panel::kBrightnessSlider).Position(), 0);
        EXPECT_TRUE(window.Panel().IsOpen());
    });
}

TEST_F(LightingPanel, AWriteTheKeyboardRefusesIsUndoneOnThePanelByReadingItAgain) {
    RunWithKeyboard([&](MainWindow& window) {
        OpenPanel(window);
        const int loads = window.Lighting().LoadsDone();
        Keyboard().ClearReceived();
        // Begin, write and end, each asked three times.
        Keyboard().RefuseCommands(device::kStatusBadRequest, 9);
        emit window.Panel().Controls().Slider(panel::kBrightnessSlider).PositionChanged(1);
        EXPECT_EQ(window.Panel().Controls().Slider(panel::kBrightnessSlider).Position(), 1);
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.Lighting().LoadsDone() > loads; }));
        Settle(window);
        EXPECT_EQ(RecordByte(at::kBrightness), 4);
        EXPECT_EQ(window.Panel().Controls().Slider(panel::kBrightnessSlider).Position(), 4);
        EXPECT_EQ(window.Lighting().Current()->state.brightness, 4);
    });
}

TEST_F(LightingPanel, AColourFromButtonATurnsMulticolourOffOnTheKeyboardAndBothToggles) {
    RunWithKeyboard([&](MainWindow& window) {
        OpenPanel(window);
        SelectEffect(window, 16);
        Settle(window);
        EXPECT_TRUE(Shows(window, panel::kColourA));
        EXPECT_TRUE(Shows(window, panel::kColourLabelA));
        EXPECT_FALSE(Shows(window, panel::kColourB));
        // Out of the box byte 4 holds the lamp colour 7, which reads as multicolour on.
        ASSERT_TRUE(window.Panel().Controls().Picture(panel::kMulticolourA).Pressed());
        // Both multicolour toggles write the same multicolour byte. A writes 0, then B writes 1,
        // so A shows pressed again.
        Keyboard().ClearReceived();
        window.Panel().Controls().Picture(panel::kMulticolourA).click();
        window.Panel().Controls().Picture(panel::kMulticolourB).click();
        Settle(window);
        EXPECT_EQ(ByteWrites(at::kMulticolour), (std::vector<int>{0, 1}));
        ASSERT_EQ(RecordByte(at::kMulticolour), 1);
        ASSERT_TRUE(window.Panel().Controls().Picture(panel::kMulticolourA).Pressed());

        // A palette colour from button A writes multicolour off and puts the colour's red, green
        // and blue into the three bytes from kColour. Both toggles release, and button B shows the
        // same colour because it reads the same bytes.
        const QColor chosen = ChooseColour(window, panel::kColourA, 16);
        Settle(window);
        EXPECT_EQ(RecordByte(at::kMulticolour), 0);
        EXPECT_EQ(RecordByte(at::kColour), chosen.red());
        EXPECT_EQ(RecordByte(at::kColour + 1), chosen.green());
        EXPECT_EQ(RecordByte(at::kColour + 2), chosen.blue());
        EXPECT_FALSE(window.Panel().Controls().Picture(panel::kMulticolourA).Pressed());
        EXPECT_FALSE(window.Panel().Controls().Picture(panel::kMulticolourB).Pressed());
        EXPECT_EQ(window.Panel().Controls().ColourButton(panel::kColourB).Colour(), chosen);
    });
}

TEST_F(LightingPanel, Effect15ShowsColourBAfterALoadButNotWhenSelected) {
    RunWithKeyboard([&](MainWindow& window) {
        OpenPanel(window);
        // Selected behind the window's back, as the keyboard's own keys would.
        ASSERT_TRUE(session::Await<session::LightingView>([&](auto reply) {
                        window.Session().ChangeLighting(session::lighting::SelectEffect{15},
                                                        std::move(reply));
                    })->Ok());
        Reload(window);
        ASSERT_EQ(window.Panel().SelectedEffect(), 15);
        EXPECT_TRUE(Shows(window, panel::kColourB));
        EXPECT_TRUE(Shows(window, panel::kMulticolourB));
        EXPECT_TRUE(Shows(window, panel::kSpeedSlider));

        // Effect 3 is selected first because setting the list to the index it already has would
        // select nothing. Chosen from the list, effect 15 hides colour B.
        SelectEffect(window, 3);
        SelectEffect(window, 15);
        Settle(window);
        EXPECT_FALSE(Shows(window, panel::kColourB));
        EXPECT_FALSE(Shows(window, panel::kColourLabelB));
        EXPECT_EQ(RecordByte(at::kMode), 15);
    });
}

TEST_F(LightingPanel, AnEffectTheProgramDoesNotKnowLeavesTheListToChooseAnother) {
    RunWithKeyboard([&](MainWindow& window) {
        OpenPanel(window);
        // Mode 8 written straight into the keyboard's record of profile 0.
        Keyboard().WithFirmware([](vkbd::Firmware& firmware) {
            // This builds a raw WriteParameters report of one byte, value 8, at the mode's offset,
            // and hands it to the firmware without going through the program. The report starts
            // zeroed, so the offset's high byte is 0.
            vkbd::Report write{};
            write[vkbd::report_byte::kCommand] =
                static_cast<std::uint8_t>(vkbd::Command::WriteParameters);
            write[vkbd::report_byte::kLength] = 1;
            write[vkbd::report_byte::kOffsetLow] = static_cast<std::uint8_t>(at::kMode);
            write[vkbd::report_byte::kPayload] = 8;
            vkbd::SealReport(write);
            firmware.HandleControl(write);
        });
        Reload(window);
        // An unknown mode leaves no effect selected and hides brightness and speed. The list
        // stays, so another effect can be picked: choosing 9 writes it and brings the speed slider
        // back.
        EXPECT_EQ(window.Panel().SelectedEffect(), std::nullopt);
        EXPECT_TRUE(Shows(window, panel::kEffectList));
        EXPECT_FALSE(Shows(window, panel::kBrightnessSlider));
        EXPECT_FALSE(Shows(window, panel::kSpeedSlider));

        SelectEffect(window, 9);
        Settle(window);
        EXPECT_EQ(RecordByte(at::kMode), 9);
        EXPECT_TRUE(Shows(window, panel::kSpeedSlider));
    });
}

TEST_F(LightingPanel, DefaultShowsTheDefaultLighting) {
    RunWithKeyboard([&](MainWindow& window) {
        OpenPanel(window);
        SelectEffect(window, 16);
        emit window.Panel().Controls().Slider(panel::kBrightnessSlider).PositionChanged(1);
        ChooseColour(window, panel::kColourA, 16);
        Settle(window);

        // The Default button asks before writing, and the queued yes lets it go ahead.
        desktop_->answers = {true};
        Click(window, id::kDefault);
        ASSERT_TRUE(WriteEnded(window));
        Settle(window);
        ui::LightingPanelControls& shown = window.Panel().Controls();
        EXPECT_EQ(window.Panel().SelectedEffect(), model::kDefaultEffect);
        EXPECT_EQ(shown.Slider(panel::kBrightnessSlider).Position(), 4);
        EXPECT_EQ(shown.Slider(panel::kSpeedSlider).Position(), 2);
        // What the default record leaves in the colour bytes, which are lamps 2..4 too.
        EXPECT_EQ(shown.ColourButton(panel::kColourA).Colour(), QColor(7, 7, 7));
        EXPECT_EQ(shown.ColourButton(panel::kColourB).Colour(), QColor(7, 7, 7));
        EXPECT_TRUE(shown.Picture(panel::kMulticolourA).Pressed());
        EXPECT_TRUE(shown.Picture(panel::kMulticolourB).Pressed());
        EXPECT_EQ(shown.List(panel::kPaletteList).currentIndex(), 0);
        EXPECT_EQ(RecordByte(at::kMode), model::kDefaultEffect);
        EXPECT_EQ(RecordByte(at::kBrightness), 4);
    });
}

TEST_F(LightingPanel, KeysPaintedWithThePanelsColourReachTheColourPageAndTheSchemeFile) {
    RunWithKeyboard(
        [&](MainWindow& window) {
            OpenPanel(window);
            SelectEffect(window, model::kPerKeyEffect);
            Settle(window);
            for (const int shown : {panel::kLampLists[5], panel::kSchemeList, panel::kToolList,
                                    panel::kPaintColour, panel::kFillKeys}) {
                EXPECT_TRUE(Shows(window, shown)) << shown;
            }
            // S, at slot 62, is never clicked, so its page colour must come out unchanged.
            const model::Rgb untouched = PageColour(0, 62);  // S
            const QColor chosen = ChooseColour(window, panel::kPaintColour, 27);
            const model::Rgb paint = ui::ToRgb(chosen);
            Settle(window);

            struct Painted {
                int controlId;
                std::size_t slot;
            };
            // These are the control id and colour page slot of three keys: id 1022 at slot 0, A at
            // 61 and Fn at 105.
            constexpr Painted keys[] = {{1022, 0}, {kKeyA, 61}, {id::kFn, 105}};
            for (const Painted& key : keys) {
                Click(window, key.controlId);
            }
            Settle(window);
            const auto scheme = model::ColourSchemeReader::Load(window.Paths().UserSchemeFile(0));
            for (const Painted& key : keys) {
                // Each clicked key holds the paint colour in page 0 and in the scheme file, where
                // it is a KeyColour with false. Its button also shows the colour as its overlay.
                EXPECT_EQ(PageColour(0, key.slot), paint) << key.controlId;
                EXPECT_EQ(scheme.ReadKeyColour(0, static_cast<int>(key.slot)),
                          (model::KeyColour{paint, false}));
                EXPECT_EQ(window.Picture()->Button(key.controlId)->ColourOverlay(), chosen);
            }
            // The scheme file also keeps the page's brush paint colour.
            EXPECT_EQ(scheme.ReadBrush(0).paintColour, paint);
            EXPECT_EQ(PageColour(0, 62), untouched);
            EXPECT_EQ(window.KeyAssignment(), nullptr);
            SaveScreenshot(window, "lighting_per_key.png");

            // Another effect takes the tints away; back on the per-key effect a click paints again.
            SelectEffect(window, 2);
            EXPECT_FALSE(window.Picture()->Button(kKeyA)->ColourOverlay().isValid());
        },
        {});
}

// A keyboard plugged in again may bring another active profile with other colours: the keys
// show what they hold now, and go plain once its effect is not the per-key one.
TEST_F(LightingPanel, MarksPaintingLeftFollowTheProfileAKeyboardBringsBack) {
    RunWithKeyboard([&](MainWindow& window) {
        OpenPanel(window);
        SelectEffect(window, model::kPerKeyEffect);
        Settle(window);
        ChooseColour(window, panel::kPaintColour, 27);
        Settle(window);
        Click(window, kKeyA);
        Settle(window);
        ASSERT_TRUE(window.Picture()->Button(kKeyA)->ColourOverlay().isValid());
        // This shadows the fixture's kSlotA: here it is A's slot in the colour page, 61.
        constexpr std::size_t kSlotA = 61;
        const model::Rgb second{0, 0, 255};
        // Blue goes only into profile 1's scheme file, at page 0, slot 61. It is what A must show
        // when the keyboard comes back on profile 1 with the per-key effect.
        ASSERT_TRUE(
            model::WriteKeyColour(window.Paths().UserSchemeFile(1), 0, kSlotA, {second, false}));

        // The loop runs once with the per-key effect and once with the default effect written into
        // profile 1's record.
        for (const std::uint8_t mode : {model::kPerKeyEffect, model::kDefaultEffect}) {
            Keyboard().Unplug();
            ASSERT_TRUE(ProcessEventsUntil(
                [&] { return window.Tray().CurrentPicture() == device::tray::kNoKeyboard; }));
            // While the keyboard is unplugged, the firmware is switched to profile 1. The effect
            // is written at offset kLightingRecordSize, the first byte of profile 1's record,
            // between begin and end update reports.
            Keyboard().WithFirmware([&](vkbd::Firmware& firmware) {
                firmware.SetActiveProfile(1);
                for (const device::KeyboardReport& report :
                     {device::KeyboardReport{.command = device::command::kBeginUpdate},
                      device::KeyboardReport{.command = device::command::kWriteParameters,
                      .length = 1,
                      .offset = model::kLightingRecordSize,
                      .payload = {mode}},
                      device::KeyboardReport{.command = device::command::kEndUpdate}}) {
                    firmware.HandleControl(device::EncodeReport(report));
                }
            });
            // The load count is read before plugging, so the wait is for the load that the plug
            // brings.
            const int loads = window.Lighting().LoadsDone();
            ASSERT_TRUE(Keyboard().Plug());
            ASSERT_TRUE(ProcessEventsUntil([&] { return window.Lighting().LoadsDone() > loads; }));
            Settle(window);
            ASSERT_EQ(window.Lighting().Current()->profile, 1);
            const QColor mark = window.Picture()->Button(kKeyA)->ColourOverlay();
            const QColor markOfS = window.Picture()->Button(kKeyA + 1)->ColourOverlay();
            // A's mark comes from the scheme file written above, and S's from the loaded slot
            // colours. With the default effect, both marks are cleared.
            if (mode == model::kPerKeyEffect) {
                EXPECT_EQ(mark, ui::ToQColor(second));
                EXPECT_EQ(markOfS, ui::ToQColor(window.Lighting().Current()->slotColours[62]));
            } else {
                EXPECT_FALSE(mark.isValid()) << mark.name().toStdString();
                EXPECT_FALSE(markOfS.isValid());
            }
        }
    });
}

// With the per-key effect shown, every key shows its colour of the page in use, as the keyboard
// does; other effects show the plain picture, and another page shows its own colours.
TEST_F(LightingPanel, ThePerKeyEffectShowsEveryKeyInItsColour) {
    RunWithKeyboard([&](MainWindow& window) {
        struct Key {
            int controlId;
            std::size_t slot;
        };
        constexpr Key keys[] = {{1022, 0}, {kKeyA, 61}, {kKeyA + 1, 62}, {id::kFn, 105}};
        // Every listed key's overlay must equal the colour of its slot in the given page.
        const auto showsPage = [&](std::size_t page) {
            for (const Key& key : keys) {
                EXPECT_EQ(window.Picture()->Button(key.controlId)->ColourOverlay(),
                          ui::ToQColor(PageColour(page, key.slot)))
                    << key.controlId << " page " << page;
            }
        };
        OpenPanel(window);
        SelectEffect(window, model::kPerKeyEffect);
        Settle(window);
        // The page in use is the record's scheme index.
        showsPage(window.Lighting().Current()->state.schemeIndex);

        SelectEffect(window, 2);
        for (const Key& key : keys) {
            EXPECT_FALSE(window.Picture()->Button(key.controlId)->ColourOverlay().isValid());
        }
        SelectEffect(window, model::kPerKeyEffect);
        Settle(window);
        // Choosing page 2 in the scheme list must retint every key with page 2's colours.
        window.Panel().Controls().List(panel::kSchemeList).setCurrentIndex(2);
        Settle(window);
        showsPage(2);
        SaveScreenshot(window, "lighting_per_key_page.png");
    });
}

TEST_F(LightingPanel, ColoursTheSchemeFileCannotKeepAreToldWithTheFile) {
    RunWithKeyboard([&](MainWindow& window) {
        OpenPanel(window);
        SelectEffect(window, model::kPerKeyEffect);
        Settle(window);
        // A folder where the file should be: every write of it fails.
        const std::filesystem::path scheme = window.Paths().UserSchemeFile(0);
        // A directory in place of the scheme file makes every write of it fail. The expected
        // notice is the language text with %s replaced by the file's path.
        std::filesystem::remove(scheme);
        std::filesystem::create_directory(scheme);
        const QString told = LanguageText("LIGHTING_SCHEME_NOT_SAVED")
                                 .replace("%s", QString::fromStdString(scheme.string()));

        Click(window, kKeyA);
        Settle(window);
        ASSERT_EQ(desktop_->informs.size(), 1u);
        EXPECT_EQ(desktop_->informs.back().text, told);
        // The key still shows its new colour although the file could not keep it.
        EXPECT_TRUE(window.Picture()->Button(kKeyA)->ColourOverlay().isValid());

        // Filling every key also fails to save and gives a second notice with the same text.
        window.Panel().Controls().Button(panel::kFillKeys).click();
        Settle(window);
        ASSERT_EQ(desktop_->informs.size(), 2u);
        EXPECT_EQ(desktop_->informs.back().text, told);
    });
}

TEST_F(LightingPanel, FillingEveryKeySendsTheWholePageOnce) {
    RunWithKeyboard([&](MainWindow& window) {
        OpenPanel(window);
        SelectEffect(window, model::kPerKeyEffect);
        const QColor chosen = ChooseColour(window, panel::kPaintColour, 5);
        Settle(window);
        Keyboard().ClearReceived();
        window.Panel().Controls().Button(panel::kFillKeys).click();
        Settle(window);
        // The expected sequence is begin update, nine reports with command 17, then end update, so
        // the whole page goes out in a single update.
        const std::vector<int> page{
            device::command::kBeginUpdate, 17, 17, 17, 17, 17, 17, 17, 17, 17,
            device::command::kEndUpdate};
        EXPECT_EQ(CommandsSent(), page);
        const model::Rgb paint = ui::ToRgb(chosen);
        // Slots 0 and 119 on the keyboard, and slot 119 in the file, hold the paint colour.
        EXPECT_EQ(PageColour(0, 0), paint);
        EXPECT_EQ(PageColour(0, 119), paint);
        EXPECT_EQ(model::ColourSchemeReader::Load(window.Paths().UserSchemeFile(0))
                      .ReadKeyColour(0, 119)
                      .colour,
                  paint);
    });
}

TEST_F(LightingPanel, ChoosingAnotherPageSendsItAndShowsItsBrush) {
    RunWithKeyboard([&](MainWindow& window) {
        OpenPanel(window);
        SelectEffect(window, model::kPerKeyEffect);
        // Page 0's brush is set to the base colour tool before switching to page 2.
        window.Panel()
            .Controls()
            .List(panel::kToolList)
            .setCurrentIndex(model::brush_tool::kBaseColour);
        Settle(window);
        window.Panel().Controls().List(panel::kSchemeList).setCurrentIndex(2);
        Settle(window);
        // The chosen page is written both to the record's scheme index and to the scheme file.
        EXPECT_EQ(RecordByte(at::kSchemeIndex), 2);
        EXPECT_EQ(
            model::ColourSchemeReader::Load(window.Paths().UserSchemeFile(0)).ReadSchemeIndex(), 2);
        // Page 2 has a brush of its own, the paint tool unless the file says otherwise.
        EXPECT_EQ(
            window.Panel().Controls().List(panel::kToolList).currentIndex(),
            model::ColourSchemeReader::Load(window.Paths().UserSchemeFile(0)).ReadBrush(2).tool);
        window.Panel().Controls().List(panel::kSchemeList).setCurrentIndex(0);
        Settle(window);
        // Returning to page 0 brings back its own brush tool, so each page keeps its own brush.
        EXPECT_EQ(window.Panel().Controls().List(panel::kToolList).currentIndex(),
                  model::brush_tool::kBaseColour);
    });
}

TEST_F(LightingPanel, AProfileButtonClosesAnOpenPanel) {
    RunWithKeyboard([&](MainWindow& window) {
        OpenPanel(window);
        Click(window, id::kFirstProfile + 1);
        // The panel closes on the click itself, before the switch finishes, and stays closed after
        // profile 1 is selected. Profile 1's saved state is closed too.
        EXPECT_FALSE(window.Panel().IsOpen());
        EXPECT_FALSE(Shows(window, panel::kEffectList));
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return window.Picture()->Button(id::kFirstProfile + 1)->IsSelected(); }));
        Settle(window);
        EXPECT_FALSE(window.Panel().IsOpen());
        EXPECT_FALSE(window.Panel().Controls().Picture(panel::kToggle).Pressed());
        EXPECT_FALSE(model::IsLightingPanelOpen(window.Paths().userSettingsFile, 1));
    });
}

// Two effects with different controls: where a control shows for one effect and not for the
// other, the pictures differ at its place; what both show looks the same.
TEST_F(LightingPanel, Screenshots) {
    RunWithKeyboard(
        [&](MainWindow& window) {
            OpenPanel(window);
            // These are the controls whose visibility may differ between effects 10 and 18.
            const int controls[] = {panel::kEffectList,      panel::kBrightnessSlider,
                                    panel::kSpeedSlider,     panel::kDirectionReversed,
                                    panel::kDirectionNormal, panel::kDirectionLabel};
            struct Shot {
                QImage picture;
                std::map<int, bool> shows;
            };
            std::vector<Shot> shots;
            for (const auto& [code, name] :
                 {std::pair{10, "lighting_effect10.png"}, std::pair{18, "lighting_effect18.png"}}) {
                SelectEffect(window, static_cast<std::uint8_t>(code));
                Settle(window);
                Shot shot{SaveScreenshot(window, name), {}};
                for (const int control : controls) {
                    shot.shows[control] = Shows(window, control);
                }
                shots.push_back(std::move(shot));
            }
            int differing = 0;
            for (const int control : controls) {
                const QWidget& widget = *window.Panel().Controls().Control(control);
                // The control's rectangle in window coordinates comes from its origin mapped into
                // the window and from its size. It is taken once, after both shots, so the control
                // must sit in the same place in both.
                const QRect place(widget.mapTo(&window, QPoint(0, 0)), widget.size());
                const bool same = shots[0].picture.copy(place) == shots[1].picture.copy(place);
                if (shots[0].shows[control] != shots[1].shows[control]) {
                    ++differing;
                    EXPECT_FALSE(same) << control;
                } else if (control != panel::kEffectList) {
                    EXPECT_TRUE(same) << control;
                }
            }
            // At least one control must change visibility between the two effects, or the
            // comparison would prove nothing.
            EXPECT_GT(differing, 0);
        },
        {});
}

}  // namespace
}  // namespace orvantix::test
