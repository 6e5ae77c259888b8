/*
 * Checks the macro model: how a name is judged taken, how MacroNamer hands out numbered names, how
 * ids are allocated and found, the limits on steps, pauses and repeat counts, and how
 * CommitMacroList copies a working list into a ProfileCopy and fixes the keys that play macros. A
 * text counts as taken when it is a case-blind prefix of another macro's name, including non-Latin
 * letters. Named builds lists whose macros look already committed. CommitTest gives each commit
 * test an editing copy holding macros 5 and 8 and an equal working list, which the test edits
 * before committing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/MacroList.h"

namespace orvantix::model {
namespace {

constexpr std::u16string_view kPrefix = u"Macro";

// Ids run 1, 2, 3… in the order of the names given.
MacroList Named(std::initializer_list<std::u16string_view> names) {
    MacroList list;
    std::uint16_t id = 1;
    for (const auto name : names) {
        list.push_back(NewMacro(name, id++));
        // NewMacro marks a macro as new (isNew 1), so clearing it makes these count as existing
        // macros.
        list.back().isNew = 0;
    }
    return list;
}

struct TakenCase {
    std::u16string_view text;
    bool taken;
};

TEST(MacroNameTest, NameIsTakenWhenSomeNameBeginsWithItInAnyCase) {
    const MacroList list = Named({u"Macro3", u"Ärger", u"Макрос"});
    // The empty text begins every name, so it is taken in any non-empty list; "Macro31" is longer
    // than every name and "acro" does not start one.
    const TakenCase cases[] = {
        {u"Ma", true}, {u"macro3", true}, {u"MACRO", true},  {u"Macro31", false}, {u"acro", false},
        {u"", true},   {u"äRG", true},    {u"мАКРОС", true}, {u"Макросы", false},
    };
    for (const auto& [text, taken] : cases) {
        EXPECT_EQ(MacroNameTaken(list, text), taken) << std::string(text.begin(), text.end());
    }
    EXPECT_FALSE(MacroNameTaken({}, u""));
    // The third argument is the index of the macro being edited, whose own name is not counted:
    // index 0 is "Macro3" itself, index 1 is "Ärger".
    EXPECT_FALSE(MacroNameTaken(list, u"Macro3", 0));  // the macro being edited takes none
    EXPECT_TRUE(MacroNameTaken(list, u"Macro3", 1));
}

TEST(MacroNameTest, AutomaticNamesSkipEveryCounterWhoseNameIsTaken) {
    MacroNamer namer{std::u16string(kPrefix)};
    EXPECT_EQ(namer.Next(), u"Macro1");
    // "Macro2" is taken by "Macro23", "Macro3" by "macro3".
    const MacroList list = Named({u"Macro23", u"macro3"});
    // Next already used 1, so NextFree tries Macro2 and Macro3, both taken, and stops at Macro4
    // with the counter at 4.
    EXPECT_EQ(namer.NextFree(list), u"Macro4");
    EXPECT_EQ(namer.Counter(), 4u);
    // With index 0 left out "Macro23" no longer blocks, yet the counter only moves on, so the
    // result is 5, not 2.
    EXPECT_EQ(namer.NextFree(list, 0), u"Macro5");

    namer.SetPrefix(u"Makro ");
    // Reset starts the counter again; Next adds no separator, so the space comes from the prefix.
    namer.Reset();
    EXPECT_EQ(namer.Next(), u"Makro 1");
}

TEST(MacroNameTest, TypedNamesGiveWayToAutomaticOnes) {
    MacroList list = Named({u"Macro3", u"Mine"});
    MacroNamer namer{std::u16string(kPrefix)};

    // The typed text is a prefix of "Macro3", so it is replaced by the namer's next free name.
    EXPECT_EQ(RenameMacro(list, 1, u"Ma", namer), u"Macro1");  // taken by Macro3
    EXPECT_EQ(RenameMacro(list, 1, u"macro", namer), u"Macro2");
    // Empty text: the next free name, so Macro3 is passed over.
    EXPECT_EQ(RenameMacro(list, 1, u"", namer), u"Macro4");
    EXPECT_EQ(list[1].name, u"Macro4");
    // Its own name does not count: typing on keeps the text.
    EXPECT_EQ(RenameMacro(list, 1, u"Macro4x", namer), u"Macro4x");
    // Keeping its own name is allowed because the macro being renamed does not count against
    // itself.
    EXPECT_EQ(RenameMacro(list, 0, u"Macro3", namer), u"Macro3");

    const std::u16string tooLong(300, u'n');
    // Over-long text is cut to kMaxMacroNameChars rather than refused.
    EXPECT_EQ(RenameMacro(list, 1, tooLong, namer), tooLong.substr(0, kMaxMacroNameChars));
}

TEST(MacroListTest, IdsAreTheLowestFree) {
    MacroList list = Named({u"a", u"b", u"c"});
    list[2].id = 4;
    // Ids 1, 2 and 4 are in use, so the lowest free one is 3.
    EXPECT_EQ(AllocateMacroId(list), 3);
    list[0].id = 0;  // ids outside 1..100 take none
    list[1].id = 150;
    EXPECT_EQ(AllocateMacroId(list), 1);

    MacroList full(kMaxMacros);
    for (std::size_t i = 0; i < full.size(); ++i) {
        full[i].id = static_cast<std::uint16_t>(kMaxMacros - i);
    }
    // Every id from 1 to kMaxMacros is used, and 0 means that none is free.
    EXPECT_EQ(AllocateMacroId(full), 0);
}

TEST(MacroListTest, FindByIdGivesTheFirstPosition) {
    MacroList list = Named({u"a", u"b", u"c"});
    list[2].id = 2;
    // Two macros hold id 2; the one at position 1 comes first.
    EXPECT_EQ(FindMacroById(list, 2), 1u);
    EXPECT_EQ(FindMacroById(list, 7), std::nullopt);
}

TEST(MacroListTest, NewMacroIsEmptyAndPlayedOnce) {
    // A 260-unit name is cut to kMaxMacroNameChars.
    const Macro macro = NewMacro(std::u16string(260, u'x'), 42);
    EXPECT_EQ(macro.name, std::u16string(kMaxMacroNameChars, u'x'));
    EXPECT_EQ(macro.repeatCount, 1);
    EXPECT_EQ(macro.isNew, 1);
    EXPECT_EQ(macro.id, 42);
    EXPECT_TRUE(macro.actions.empty());
}

TEST(MacroListTest, AddingAppendsANewMacroWithTheNextFreeNameAndId) {
    MacroList list = Named({u"Macro1", u"x", u"y"});
    list[1].id = 4;  // ids in use: 1, 4, 3
    MacroNamer namer{std::u16string(kPrefix)};

    // AddMacro returns the new macro's index; "Macro1" is taken, so the name is Macro2, and 2 is
    // the lowest id not in use.
    EXPECT_EQ(AddMacro(list, namer), 3u);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[3], NewMacro(u"Macro2", 2));
}

TEST(MacroListTest, AddingToAnEmptyListStartsTheNamesAgain) {
    MacroList list;
    MacroNamer namer{std::u16string(kPrefix)};
    for (int i = 0; i < 7; ++i) {
        namer.Next();
    }
    // On an empty list the namer starts again from 1 even though it had already counted to 7.
    ASSERT_EQ(AddMacro(list, namer), 0u);
    EXPECT_EQ(list[0].name, u"Macro1");
    EXPECT_EQ(list[0].id, 1);
}

TEST(MacroListTest, AddingIsRefusedAt100) {
    MacroList list(kMaxMacros);
    MacroNamer namer{std::u16string(kPrefix)};
    EXPECT_EQ(AddMacro(list, namer), std::nullopt);
    EXPECT_EQ(list.size(), kMaxMacros);
    // A refused add leaves the namer's counter at 0.
    EXPECT_EQ(namer.Counter(), 0u);
}

// Builds a step as delay in milliseconds, key code, then release word.
MacroAction Key(std::uint16_t code, std::uint32_t delayMs = 0, std::uint16_t release = 0) {
    return {delayMs, code, release};
}

TEST(InsertStepTest, OwnStepsGoAfterTheSelectionOrAtTheEnd) {
    std::vector<MacroAction> steps;
    EXPECT_EQ(InsertStep(steps, Key(1, 10), std::nullopt, StepDelay::Own), 0u);
    EXPECT_EQ(InsertStep(steps, Key(2, 20, 1), std::nullopt, StepDelay::Own), 1u);
    // The step goes after index 0; the release word 7 passed here is expected back as 0.
    EXPECT_EQ(InsertStep(steps, Key(3, 30, 7), 0, StepDelay::Own), 1u);
    EXPECT_EQ(InsertStep(steps, Key(4, 40), 9, StepDelay::Own), 3u);  // no such step: the end
    EXPECT_EQ(steps,
              (std::vector<MacroAction>{Key(1, 10), Key(3, 30, 0), Key(2, 20, 1), Key(4, 40)}));
}

// In Gap mode the delay given is the time since the previous step: it becomes that step's pause
// and the new step ends with pause 0, so 500 on the first step has no step to go to and is lost.
TEST(InsertStepTest, RecordedGapsBecomeThePausesOfThePreviousSteps) {
    std::vector<MacroAction> steps;
    InsertStep(steps, Key(1, 500), std::nullopt, StepDelay::Gap);
    InsertStep(steps, Key(2, 120), std::nullopt, StepDelay::Gap);
    InsertStep(steps, Key(3, 80), std::nullopt, StepDelay::Gap);
    EXPECT_EQ(steps, (std::vector<MacroAction>{Key(1, 120), Key(2, 80), Key(3, 0)}));

    // Recording after the first step: the new step takes over that step's pause.
    InsertStep(steps, Key(4, 30), 0, StepDelay::Gap);
    // Step 1's old pause of 120 moves to the new step, and the 30 gap becomes step 1's pause.
    EXPECT_EQ(steps, (std::vector<MacroAction>{Key(1, 30), Key(4, 120), Key(2, 80), Key(3, 0)}));
}

TEST(InsertStepTest, Step2001IsDropped) {
    std::vector<MacroAction> steps(kMaxMacroSteps - 1, Key(1));
    EXPECT_EQ(InsertStep(steps, Key(2), std::nullopt, StepDelay::Own), kMaxMacroSteps - 1);
    // At kMaxMacroSteps the insert returns nullopt and the list stays as it was.
    EXPECT_EQ(InsertStep(steps, Key(3), 0, StepDelay::Gap), std::nullopt);
    EXPECT_EQ(steps.size(), kMaxMacroSteps);
    EXPECT_EQ(steps.back(), Key(2));
}

struct PauseCase {
    std::int64_t typed;
    std::uint32_t stored;
    bool cut;
};

TEST(MacroLimitTest, PausesByHandAreCutToTensAndTheMaximum) {
    // Typed pauses are rounded down to tens and capped at 40000; cutToMaximum is set only when the
    // cap applied, and a negative pause becomes 0 without it.
    const PauseCase cases[] = {
        {0, 0, false},         {9, 0, false},        {1234, 1230, false},
        {40000, 40000, false}, {40001, 40000, true}, {1'000'000'000'000, 40000, true},
        {-5, 0, false},
    };
    for (const auto& [typed, stored, cut] : cases) {
        const ManualPauseTaken taken = ManualPause(typed);
        EXPECT_EQ(taken.ms, stored) << typed;
        EXPECT_EQ(taken.cutToMaximum, cut) << typed;
    }
}

TEST(MacroLimitTest, RepeatCountsStayWithin1And255) {
    // Repeat counts below 1 become 1 and those above 255 become 255.
    EXPECT_EQ(ClampRepeatCount(-3), 1);
    EXPECT_EQ(ClampRepeatCount(0), 1);
    EXPECT_EQ(ClampRepeatCount(17), 17);
    EXPECT_EQ(ClampRepeatCount(255), 255);
    EXPECT_EQ(ClampRepeatCount(256), 255);
}

// An editing copy with committed macros 5 and 8 and a working list made from it.
class CommitTest : public ::testing::Test {
protected:
    // The table is installed before the macros, and the working list starts equal to the committed
    // one.
    CommitTest() {
        editing_.InstallEmptyProfile();
        MacroList committed = Named({u"five", u"eight"});
        committed[0].id = 5;
        committed[1].id = 8;
        editing_.Image().macros = committed;
        working_ = committed;
    }

    KeyAssignment& Slot(std::size_t layer, std::size_t slot) {
        return editing_.Image().keys[TableIndex(layer, slot)];
    }
    // A key plays a macro through its type, with the macro's id in its value.
    void PlayMacro(std::size_t layer, std::size_t slot, std::uint32_t id) {
        Slot(layer, slot).type = assignment::kMacro;
        Slot(layer, slot).value = id;
    }

    ProfileCopy editing_;
    MacroList working_;
};

TEST_F(CommitTest, KeyOfADeletedMacroWhoseIdWasReusedReturnsToDefault) {
    PlayMacro(1, 0x1E, 5);
    PlayMacro(2, 0x1E, 5);
    PlayMacro(1, 0x30, 8);
    // Macro 5 is deleted and a different new macro takes id 5, so keys still naming 5 would play
    // the wrong macro.
    working_.erase(working_.begin());
    working_.push_back(NewMacro(u"new", 5));

    const MacroListCommitted committed = CommitMacroList(editing_, working_, 1);

    EXPECT_EQ(Slot(1, 0x1E).type, assignment::kDefault);
    EXPECT_EQ(Slot(2, 0x1E).type, assignment::kDefault);
    EXPECT_EQ(Slot(1, 0x30).type, assignment::kMacro);
    // Keys in every layer are reset, but resetSlots lists only those in layer 1, the layer passed
    // to the commit.
    EXPECT_EQ(committed.resetSlots, std::vector<std::uint16_t>{0x1E});  // the shown layer only
    EXPECT_TRUE(committed.changed);
}

TEST_F(CommitTest, WorkingListBecomesTheCommittedListNoLongerNew) {
    working_.push_back(NewMacro(u"new", 1));
    working_[0].actions = {Key(0x1E, 10)};
    const MacroListCommitted committed = CommitMacroList(editing_, working_, 0);

    for (const Macro& macro : working_) {
        EXPECT_EQ(macro.isNew, 0);
    }
    // Commit clears isNew in the working list and stores it as the editing copy's macros.
    EXPECT_EQ(editing_.Image().macros, working_);
    EXPECT_TRUE(committed.changed);
}

TEST_F(CommitTest, KeyWithoutAnIdGetsTheFirstMacroOnlyWhenThereIsOne) {
    PlayMacro(0, 0x1E, 0);
    EXPECT_TRUE(CommitMacroList(editing_, working_, 0).changed);
    // A macro key with id 0 is given the first macro's id, 5, and that counts as a change.
    EXPECT_EQ(Slot(0, 0x1E).value, 5u);

    PlayMacro(0, 0x1E, 0);
    working_.clear();
    const MacroListCommitted committed = CommitMacroList(editing_, working_, 0);
    EXPECT_EQ(Slot(0, 0x1E).type, assignment::kMacro);
    // With no macros left the key keeps id 0 and is not reported as reset.
    EXPECT_EQ(Slot(0, 0x1E).value, 0u);
    EXPECT_TRUE(editing_.Image().macros.empty());
    EXPECT_TRUE(committed.resetSlots.empty());
}

TEST_F(CommitTest, NothingChangedLeavesApplyAlone) {
    PlayMacro(3, 0x1E, 8);
    const MacroListCommitted committed = CommitMacroList(editing_, working_, 0);
    EXPECT_EQ(Slot(3, 0x1E).type, assignment::kMacro);
    // Same list and valid ids: changed stays false.
    EXPECT_FALSE(committed.changed);
    EXPECT_TRUE(committed.resetSlots.empty());
}

TEST_F(CommitTest, ANewOrUnusedMacroIsPlayedByNoKey) {
    PlayMacro(0, 0x1E, 8);
    Macro fresh = NewMacro(u"new", 5);
    PlayMacro(0, 0x30, 5);
    // Layer 0 has a key playing id 5, yet a new macro is reported as played by no key.
    EXPECT_FALSE(KeysPlayMacro(editing_, fresh, 0));
    Macro unused = working_[1];
    unused.id = 9;
    EXPECT_FALSE(KeysPlayMacro(editing_, unused, 0));
    // Keys are looked for from the current profile's layer on; 5 is played in layer 0 only.
    EXPECT_FALSE(KeysPlayMacro(editing_, working_[0], 1));
}

TEST_F(CommitTest, AMacroAKeyPlaysFromTheCurrentLayerOnIsFound) {
    PlayMacro(2, kFirstGKeySlot, 5);
    EXPECT_TRUE(KeysPlayMacro(editing_, working_[0], 2));
    EXPECT_TRUE(KeysPlayMacro(editing_, working_[0], 1));
    // The search covers layer 2 when starting at 1 or 2, not when starting at 3.
    EXPECT_FALSE(KeysPlayMacro(editing_, working_[0], 3));
}

TEST_F(CommitTest, UnknownProfileLooksThroughTheWholeTable) {
    PlayMacro(0, 0x1E, 8);
    // A layer of -1 makes the search start at layer 0.
    EXPECT_TRUE(KeysPlayMacro(editing_, working_[1], -1));
}

}  // namespace
}  // namespace orvantix::model
