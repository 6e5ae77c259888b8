// The core with backends the test controls: what the virtual backend cannot show.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core.h"

namespace tarnvel {
namespace {

constexpr CollectionSelector kControl{0x0C45, 0x672E, 0xFF1C, 0x0092};
const std::vector<std::uint8_t> kReport(64, 4);

class ScriptedKeyboard final : public Keyboard {
public:
    explicit ScriptedKeyboard(bool takes) : takes_(takes) {}
    std::uint16_t VendorId() const override { return kControl.vendorId; }
    std::uint16_t ProductId() const override { return kControl.productId; }
    bool HasCollection(Usage collection) const override {
        return collection == Usage{kControl.usagePage, kControl.usage};
    }
    bool Write(Usage, std::span<const std::uint8_t>) override { return takes_; }
    bool SetFeature(Usage, std::span<const std::uint8_t>) override { return takes_; }

private:
    const bool takes_;
};

// Reports its keyboards at Start, or cannot start at all.
class ScriptedBackend final : public Backend {
public:
    ScriptedBackend(bool starts, std::vector<bool> keyboardsTake)
        : starts_(starts), keyboardsTake_(std::move(keyboardsTake)) {}
    bool Start(BackendSink& sink) override {
        if (!starts_) {
            return false;
        }
        for (bool takes : keyboardsTake_) {
            sink.KeyboardArrived(std::make_shared<ScriptedKeyboard>(takes));
        }
        return true;
    }
    void Stop() override {}

private:
    const bool starts_;
    const std::vector<bool> keyboardsTake_;
};

std::unique_ptr<Core> StartedCore(std::vector<std::unique_ptr<Backend>> backends) {
    auto core = std::make_unique<Core>(std::move(backends));
    core->Start();
    return core;
}

std::unique_ptr<Core> CoreWithKeyboards(std::vector<bool> keyboardsTake) {
    std::vector<std::unique_ptr<Backend>> backends;
    backends.push_back(std::make_unique<ScriptedBackend>(true, std::move(keyboardsTake)));
    return StartedCore(std::move(backends));
}

TEST(TarnvelCore, ABackendThatCannotStartIsLeftOut) {
    std::vector<std::unique_ptr<Backend>> backends;
    backends.push_back(std::make_unique<ScriptedBackend>(false, std::vector<bool>{true}));
    backends.push_back(std::make_unique<ScriptedBackend>(true, std::vector<bool>{true}));
    const auto core = StartedCore(std::move(backends));
    EXPECT_EQ(core->DeviceCount(kControl), 1);
}

TEST(TarnvelCore, WritesCountTheKeyboardsThatTookThem) {
    const auto core = CoreWithKeyboards({true, false, true});
    EXPECT_EQ(core->WriteEach(kControl, kReport), 2);
    EXPECT_EQ(core->SetFeatureEach(kControl, kReport), 2);
    EXPECT_EQ(core->WriteFirst(kControl, kReport), 64);
}

TEST(TarnvelCore, AWriteTheFirstKeyboardRefusesFails) {
    const auto core = CoreWithKeyboards({false, true});
    EXPECT_EQ(core->WriteFirst(kControl, kReport), TARNVEL_E_IO);
}

std::int32_t Ignore(const TarnvelNotification*) {
    return 1;
}

TEST(TarnvelCore, AStoppedCoreIsNotReady) {
    const auto core = CoreWithKeyboards({true});
    std::uint32_t unitId = 0;
    ASSERT_EQ(core->AddRead(kControl, Ignore, 0, unitId), 1);
    core->Stop();
    std::array<std::uint8_t, 2> status{};
    EXPECT_EQ(core->DeviceCount(kControl), TARNVEL_E_NOT_READY);
    EXPECT_EQ(core->WriteFirst(kControl, kReport), TARNVEL_E_NOT_READY);
    EXPECT_EQ(core->AddRead(kControl, Ignore, 0, unitId), TARNVEL_E_NOT_READY);
    EXPECT_EQ(core->CopyStatus(kControl, status), TARNVEL_E_NOT_READY);
    EXPECT_EQ(core->Delete(unitId), TARNVEL_E_NOT_READY);
}

}  // namespace
}  // namespace tarnvel
