#include "HidrawBackend.h"

namespace tarnvel {
namespace {
// Placeholder until the hidraw backend lands: finds nothing.
class NoKeyboards final : public Backend {
public:
    bool Start(BackendSink&) override { return true; }
    void Stop() override {}
};
}  // namespace

std::unique_ptr<Backend> MakeHidrawBackend(HidrawConfig) { return std::make_unique<NoKeyboards>(); }

}  // namespace tarnvel
