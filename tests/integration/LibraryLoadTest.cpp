/*
 * Checks HidLibrary::Load against broken libraries: each must be refused with null, and the reason
 * it gives must contain a telling piece of text. A second suite sends through Transport over test
 * libraries whose write fails in different ways, and checks that a keyboard leaving during the
 * write is reported as no keyboard, not as a refused send. A last test loads the real library with
 * nothing plugged in.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "device/HidLibrary.h"
#include "device/Transport.h"

namespace orvantix::device {
namespace {

struct LoadCase {
    const char* name;
    std::string path;
    std::string reason;  // part of what the loader says
};

void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

class LibraryLoadTest : public ::testing::TestWithParam<LoadCase> {};

// Load must return null, and its reason text must contain the expected substring.
TEST_P(LibraryLoadTest, RefusesWhatCannotServe) {
    std::string why;
    EXPECT_EQ(HidLibrary::Load(GetParam().path, &why), nullptr);
    EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Broken, LibraryLoadTest,
    ::testing::Values(
        LoadCase{"Missing", ORVANTIX_TEST_BIN_DIR "/libNoSuchLibrary.so", "libNoSuchLibrary.so"},
        LoadCase{"RelativePath", "libTarnvel.so", "not an absolute path"},
        LoadCase{"MissingExport", ORVANTIX_TEST_BIN_DIR "/libTarnvelWithoutSetFeature.so",
                 "RequestStatusSetFeature"},
        LoadCase{"InitFails", ORVANTIX_TEST_BIN_DIR "/libTarnvelInitFails.so", "did not start"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SendCase {
    const char* name;
    std::string library;
    DeviceResult result;
};

void PrintTo(const SendCase& c, std::ostream* out) {
    *out << c.name;
}

class FailedSendTest : public ::testing::TestWithParam<SendCase> {};

// A keyboard unplugged just as a report goes out is no keyboard, not a refusal to send.
TEST_P(FailedSendTest, TellsAKeyboardThatWentFromARefusal) {
    std::string why;
    const auto library = HidLibrary::Load(GetParam().library, &why);
    ASSERT_NE(library, nullptr) << why;
    Transport transport(*library);
    std::array<std::uint8_t, kReportSize> answer{};
    // Starting at 1 shows that a failed send resets the received count to 0.
    std::size_t received = 1;
    EXPECT_EQ(transport.SendAndWait(std::array<std::uint8_t, 1>{4}, answer, received),
              GetParam().result);
    EXPECT_EQ(received, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Library, FailedSendTest,
    ::testing::Values(SendCase{"KeyboardGoesOnWrite",
                               ORVANTIX_TEST_BIN_DIR "/libTarnvelKeyboardGoesOnWrite.so",
                               result::kNoKeyboard},
                      SendCase{"WriteRefused", ORVANTIX_TEST_BIN_DIR "/libTarnvelWriteRefused.so",
                               result::kSendRefused},
                      SendCase{"WriteFailsAsKeyboardLeaves",
                               ORVANTIX_TEST_BIN_DIR "/libTarnvelWriteFailsAsKeyboardLeaves.so",
                               result::kNoKeyboard}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LibraryLoadTest, TheRealLibraryLoadsAndStarts) {
    std::string why;
    const auto library = HidLibrary::Load(ORVANTIX_BIN_DIR "/libTarnvel.so", &why);
    ASSERT_NE(library, nullptr) << why;
    // No keyboard is plugged in, so the control collection counts none; End is called here because
    // no harness owns this library.
    EXPECT_EQ(library->DeviceCount(RequestTag::Control), 0);
    library->End();
}

}  // namespace
}  // namespace orvantix::device
