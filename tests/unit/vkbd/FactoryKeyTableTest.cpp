/*
 * Checks the factory key table that FactoryKeyTable returns: 160 positions of three bytes each
 * (kind, a, b). DecodeDescriptor turns a triple back into a KeyCode using the rule in its comment.
 * The tests check three things: every picture key and G-key appears exactly once; modifiers are
 * stored as bits while other keys use their usage; and the G-keys sit in order from
 * kFirstGKeyPosition.
 */
#include <gtest/gtest.h>

#include <map>

#include "model/KeyButtonTable.h"
#include "model/KeyCatalogue.h"
#include "vkbd/FactoryKeyTable.h"

namespace orvantix::vkbd {
namespace {

using model::KeyCode;

// The key image's decoding rule for the descriptor classes a factory table holds: class 2 with
// a = 2 is a keyboard usage, any other a modifier bits; (6, 0xA2, b) is G-key function b.
KeyCode DecodeDescriptor(std::uint8_t kind, std::uint8_t a, std::uint8_t b) {
    if (kind == 2) {
        return a == 2 ? model::KeyCodeFromDeviceUsage({model::UsageKind::Keyboard, b})
                      : model::KeyCodeFromModifierBits(b);
    }
    if (kind == 6 && a == 0xA2) {
        return static_cast<KeyCode>(0x200 + b);
    }
    return 0;
}

TEST(FactoryKeyTableTest, HoldsEveryPictureKeyAndGKeyOnceDecodingToItself) {
    std::map<KeyCode, int> expected;
    for (const model::KeyButton& key : model::KeyButtonTable) {
        expected[key.code] = 0;
    }
    for (std::size_t g = 0; g < model::kGKeyFunctions; ++g) {
        expected[static_cast<KeyCode>(0x200 + g)] = 0;
    }
    // If a picture-key code equalled a G-key code, the map would merge them, and every count below
    // would check the wrong thing.
    ASSERT_EQ(expected.size(), model::kKeyButtons + model::kGKeyFunctions) << "codes repeat";

    const KeyTable& table = FactoryKeyTable();
    ASSERT_EQ(table.size(), 160u * 3u);
    for (std::size_t position = 0; position < 160; ++position) {
        const std::uint8_t kind = table[3 * position];
        const std::uint8_t a = table[3 * position + 1];
        const std::uint8_t b = table[3 * position + 2];
        // An all-zero triple is an empty position and belongs to no key.
        if (kind == 0 && a == 0 && b == 0) {
            continue;
        }
        const KeyCode code = DecodeDescriptor(kind, a, b);
        const auto found = expected.find(code);
        ASSERT_NE(found, expected.end()) << "position " << position << " decodes to " << code;
        ++found->second;
    }
    for (const auto& [code, count] : expected) {
        EXPECT_EQ(count, 1) << "key code 0x" << std::hex << code;
    }
}

TEST(FactoryKeyTableTest, ModifiersUseTheirBitsAndOtherKeysTheirUsage) {
    // Maps each modifier's key code to its single bit in the modifier byte, 0x01 through 0x80.
    // These keys must be stored with a = 1.
    const std::map<KeyCode, std::uint8_t> modifierBits = {
        {0x1D, 0x01},  {0x2A, 0x02}, {0x38, 0x04},  {0x15B, 0x08},
        {0x11D, 0x10}, {0x36, 0x20}, {0x138, 0x40}, {0x15C, 0x80},
    };
    const KeyTable& table = FactoryKeyTable();
    std::size_t modifiersSeen = 0;
    for (std::size_t position = 0; position < 160; ++position) {
        const std::uint8_t kind = table[3 * position];
        const std::uint8_t a = table[3 * position + 1];
        const std::uint8_t b = table[3 * position + 2];
        if (kind != 2) {
            continue;
        }
        const KeyCode code = DecodeDescriptor(kind, a, b);
        const auto modifier = modifierBits.find(code);
        if (modifier != modifierBits.end()) {
            EXPECT_EQ(a, 1) << "modifier 0x" << std::hex << code;
            EXPECT_EQ(b, modifier->second) << "modifier 0x" << std::hex << code;
            ++modifiersSeen;
        } else {
            EXPECT_EQ(a, 2) << "key 0x" << std::hex << code;
            EXPECT_EQ(b, model::DeviceUsageFromCode(code).usage) << "key 0x" << std::hex << code;
        }
    }
    // Confirms that all eight modifiers were met among the kind-2 positions, not only that the
    // ones found were correct.
    EXPECT_EQ(modifiersSeen, modifierBits.size());
}

TEST(FactoryKeyTableTest, GKeysFollowThePictureKeys) {
    const KeyTable& table = FactoryKeyTable();
    for (std::size_t g = 0; g < model::kGKeyFunctions; ++g) {
        // G-key function g lives at position kFirstGKeyPosition + g and is stored as (6, 0xA2, g).
        const std::size_t at = 3 * (kFirstGKeyPosition + g);
        EXPECT_EQ(table[at], 6);
        EXPECT_EQ(table[at + 1], 0xA2);
        EXPECT_EQ(table[at + 2], g);
    }
}

}  // namespace
}  // namespace orvantix::vkbd
