/*
 * Stands in for a host by keeping the calls it accepts in call order and by queueing registered
 * callbacks, with their arguments, onto the main thread.
 */
#include "engine/host/RecordingHost.h"

#include "engine/base/MainThreadQueue.h"

namespace engine {

bool RecordingHost::hasStaticMethod(const std::string&, const std::string& method, const std::string&) const
{
    // With no set stored every method exists; otherwise the name alone decides, and class path and
    // signature are ignored.
    return !methods_ || methods_->count(method) > 0;
}

void RecordingHost::callStaticVoid(const std::string& classPath, const std::string& method,
                                   const std::string& signature, const std::vector<HostArg>& args)
{
    if (!hasStaticMethod(classPath, method, signature)) {
        return;
    }
    calls_.push_back({classPath, method, signature, args});
}

std::vector<HostCall> RecordingHost::callsTo(const std::string& method) const
{
    std::vector<HostCall> matching;
    for (const HostCall& call : calls_) {
        if (call.method == method) {
            matching.push_back(call);
        }
    }
    return matching;
}

void RecordingHost::setCallback(const std::string& name, Callback callback)
{
    callbacks_[name] = std::move(callback);
}

bool RecordingHost::fireCallback(const std::string& name, const std::vector<HostArg>& args)
{
    const auto found = callbacks_.find(name);
    if (found == callbacks_.end() || !found->second) {
        return false;
    }
    // The task holds its own copies of the callback and arguments, so replacing the callback
    // before the task runs does not affect it.
    runOnMainThread([callback = found->second, args] { callback(args); });
    return true;
}

} // namespace engine
