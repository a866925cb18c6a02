#include "engine/host/HostBridge.h"

namespace engine {

namespace {

// Until a real host is installed every method is missing, so every call is a no-op.
class NoHost : public HostBridge {
public:
    bool hasStaticMethod(const std::string&, const std::string&, const std::string&) const override { return false; }
    void callStaticVoid(const std::string&, const std::string&, const std::string&,
                        const std::vector<HostArg>&) override
    {
    }
};

std::unique_ptr<HostBridge>& installedBridge()
{
    static std::unique_ptr<HostBridge> bridge = std::make_unique<NoHost>();
    return bridge;
}

} // namespace

HostBridge& HostBridge::current()
{
    return *installedBridge();
}

void HostBridge::install(std::unique_ptr<HostBridge> bridge)
{
    if (!bridge) {
        bridge = std::make_unique<NoHost>();
    }
    installedBridge() = std::move(bridge);
}

} // namespace engine
