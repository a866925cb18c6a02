#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/host/HostBridge.h"

namespace engine {

struct HostCall {
    std::string classPath;
    std::string method;
    std::string signature;
    std::vector<HostArg> args;

    bool operator==(const HostCall&) const = default;
};

// Host for tests: records every call to a method it has (all, unless told
// otherwise) and lets a test fire the host's callbacks as the activity would.
class RecordingHost : public HostBridge {
public:
    using Callback = std::function<void(const std::vector<HostArg>&)>;

    bool hasStaticMethod(const std::string& classPath, const std::string& method,
                         const std::string& signature) const override;
    // A method the host lacks is a silent no-op and leaves no record.
    void callStaticVoid(const std::string& classPath, const std::string& method, const std::string& signature,
                        const std::vector<HostArg>& args) override;

    // Only these method names exist from now on.
    void setMethods(std::set<std::string> methods) { methods_ = std::move(methods); }
    void setHasAllMethods() { methods_.reset(); }

    const std::vector<HostCall>& calls() const { return calls_; }
    std::vector<HostCall> callsTo(const std::string& method) const;
    void clearCalls() { calls_.clear(); }

    // Callbacks arrive on the main thread through MainThreadQueue, like the real host's.
    void setCallback(const std::string& name, Callback callback);
    // False when no callback of that name is set.
    bool fireCallback(const std::string& name, const std::vector<HostArg>& args = {});

private:
    std::optional<std::set<std::string>> methods_;
    std::vector<HostCall> calls_;
    std::map<std::string, Callback> callbacks_;
};

} // namespace engine
