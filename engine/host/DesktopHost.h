#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/host/HostBridge.h"

namespace engine {

// The desktop stands in for the host activity: each method it has is a
// handler the game registers, keyed by method name and JNI signature. The
// class path is not part of the key (there is one host on the desktop).
class DesktopHost : public HostBridge {
public:
    using Handler = std::function<void(const std::vector<HostArg>&)>;

    bool hasStaticMethod(const std::string& classPath, const std::string& method,
                         const std::string& signature) const override;
    // A call without a handler does nothing.
    void callStaticVoid(const std::string& classPath, const std::string& method, const std::string& signature,
                        const std::vector<HostArg>& args) override;

    // An empty handler removes the method.
    void setHandler(const std::string& method, const std::string& signature, Handler handler);

private:
    std::map<std::pair<std::string, std::string>, Handler> handlers_;
};

} // namespace engine
