/*
 * Routes host calls to registered handlers through a map keyed by method name and signature,
 * ignoring the class path throughout.
 */
#include "engine/host/DesktopHost.h"

namespace engine {

bool DesktopHost::hasStaticMethod(const std::string&, const std::string& method, const std::string& signature) const
{
    // Both parts must match, so one name with two signatures counts as two methods.
    return handlers_.count({method, signature}) > 0;
}

void DesktopHost::callStaticVoid(const std::string&, const std::string& method, const std::string& signature,
                                 const std::vector<HostArg>& args)
{
    const auto found = handlers_.find({method, signature});
    if (found == handlers_.end()) {
        return;
    }
    // A copy, so a handler may replace or remove itself while it runs.
    const Handler handler = found->second;
    handler(args);
}

void DesktopHost::setHandler(const std::string& method, const std::string& signature, Handler handler)
{
    if (!handler) {
        handlers_.erase({method, signature});
        return;
    }
    // Registering the same pair again replaces the earlier handler.
    handlers_[{method, signature}] = std::move(handler);
}

} // namespace engine
