#include <gtest/gtest.h>

#include "tests/gui/window/MainWindowFixture.h"
#include "tests/gui/window/ProgramTraceSupport.h"

// Starts of the built program as separate processes, against one virtual keyboard folder and one
// user tree: the single instance, "/Kill", and what the first copy does when asked.
namespace orvantix::test {
namespace {

class Program : public MainWindowFixture {
protected:
    const std::filesystem::path program_ = InstallProgram(dir_ / "install");
};

TEST_F(Program, SecondStartBringsUpTheFirstCopyAndKillEndsIt) {
    PlugKeyboard();
    TracedProgram first(program_, {});
    ASSERT_TRUE(first.Started());
    // The first keyboard found opens the window once.
    ASSERT_TRUE(first.WaitForState("init"));
    ASSERT_TRUE(first.WaitForState("open")) << first.Trace().toStdString();
    ASSERT_TRUE(first.WaitForState("shown"));

    EXPECT_EQ(RunToEnd(program_, {}), 0);
    EXPECT_TRUE(first.WaitForState("open")) << first.Trace().toStdString();
    EXPECT_TRUE(first.WaitForState("shown"));

    EXPECT_EQ(RunToEnd(program_, {"/KILL"}), 0);
    EXPECT_TRUE(first.WaitForState("exit")) << first.Trace().toStdString();
    EXPECT_EQ(first.WaitForExit(), 0) << first.Trace().toStdString();

    // The lock went with it: the next start is a first copy again.
    TracedProgram next(program_, {"/start"});
    EXPECT_TRUE(next.WaitForState("init")) << next.Trace().toStdString();
    EXPECT_EQ(RunToEnd(program_, {"/kill"}), 0);
    EXPECT_EQ(next.WaitForExit(), 0) << next.Trace().toStdString();
}

// A later start and "/Kill" need no display: they only talk to the running copy.
TEST_F(Program, LaterStartsWorkWithoutADisplay) {
    PlugKeyboard();
    TracedProgram first(program_, {"/Start"});
    ASSERT_TRUE(first.WaitForState("init")) << first.Trace().toStdString();

    EXPECT_EQ(RunToEnd(program_, {}, WithoutDisplay), 0);
    EXPECT_TRUE(first.WaitForState("open")) << first.Trace().toStdString();
    EXPECT_EQ(RunToEnd(program_, {"/Kill"}, WithoutDisplay), 0);
    EXPECT_EQ(first.WaitForExit(), 0) << first.Trace().toStdString();
    EXPECT_EQ(RunToEnd(program_, {"/Kill"}, WithoutDisplay), 0);
}

// The program's own command line is answered without a display and without starting a copy; a
// start that needs a display and has none says so in one line instead of Qt's abort.
TEST_F(Program, HelpVersionAndAMissingDisplayAreAnsweredInOneGo) {
    TracedProgram help(program_, {"--help"}, WithoutDisplay);
    EXPECT_EQ(help.WaitForExit(), 0);
    const QString usage = help.Output();
    EXPECT_TRUE(usage.startsWith("usage: orvantix [/Start] [/Kill]")) << usage.toStdString();
    EXPECT_TRUE(usage.contains("/Kill")) << usage.toStdString();

    TracedProgram version(program_, {"--version"}, WithoutDisplay);
    EXPECT_EQ(version.WaitForExit(), 0);
    EXPECT_EQ(version.Output(), "orvantix " ORVANTIX_VERSION "\n");

    TracedProgram headless(program_, {"/Start"}, WithoutDisplay);
    EXPECT_EQ(headless.WaitForExit(), 1);
    EXPECT_TRUE(headless.Trace().startsWith("orvantix: no display to show the window on"))
        << headless.Trace().toStdString();
    EXPECT_EQ(headless.Trace().count('\n'), 1) << headless.Trace().toStdString();
}

// Another login session of the user has a runtime folder of its own: "/Kill" there finds no copy
// of this session, whatever its processes are called.
TEST_F(Program, KillFromAnotherSessionLeavesThisCopyRunning) {
    TracedProgram first(program_, {"/Start"});
    ASSERT_TRUE(first.WaitForState("init")) << first.Trace().toStdString();
    const std::filesystem::path otherSession = dir_ / "other-run";
    std::filesystem::create_directories(otherSession);
    std::filesystem::permissions(otherSession, std::filesystem::perms::owner_all);

    EXPECT_EQ(RunToEnd(program_, {"/Kill"},
                       [&](QProcessEnvironment& environment) {
                           environment.insert("XDG_RUNTIME_DIR",
                                              QString::fromStdString(otherSession.string()));
                       }),
              0);
    EXPECT_FALSE(first.WaitForState("exit", std::chrono::seconds(2)))
        << first.Trace().toStdString();
    EXPECT_EQ(RunToEnd(program_, {"/Kill"}), 0);
    EXPECT_EQ(first.WaitForExit(), 0) << first.Trace().toStdString();
}

// "/Kill" ends a copy whose window shows a box that waits for the user: here the one a later
// start brings up when no keyboard is there.
TEST_F(Program, KillEndsACopyWhoseBoxWaitsForTheUser) {
    TracedProgram first(program_, {"/Start"});
    ASSERT_TRUE(first.WaitForState("init")) << first.Trace().toStdString();
    EXPECT_EQ(RunToEnd(program_, {}), 0);
    ASSERT_TRUE(first.WaitForState("open")) << first.Trace().toStdString();
    EXPECT_EQ(RunToEnd(program_, {"/Kill"}), 0);
    EXPECT_EQ(first.WaitForExit(), 0) << first.Trace().toStdString();
}

TEST_F(Program, KillWithoutARunningCopyEndsAtOnce) {
    TracedProgram kill(program_, {"/Kill", "/Start"});
    EXPECT_EQ(kill.WaitForExit(), 0);
    EXPECT_FALSE(kill.Trace().contains("orvantix: init")) << kill.Trace().toStdString();
}

}  // namespace
}  // namespace orvantix::test
