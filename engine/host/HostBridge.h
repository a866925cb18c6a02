#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// One argument of a static host call: an int or a UTF-8 string, in signature order.
using HostArg = std::variant<int, std::string>;

// Static-method calls into the host activity. A method the host lacks makes
// the call do nothing. Only the main thread calls in.
class HostBridge {
public:
    virtual ~HostBridge() = default;

    // True when the host has the static method (class path, name and JNI signature).
    virtual bool hasStaticMethod(const std::string& classPath, const std::string& method,
                                 const std::string& signature) const = 0;
    virtual void callStaticVoid(const std::string& classPath, const std::string& method,
                                const std::string& signature, const std::vector<HostArg>& args) = 0;

    // The bridge in use (a do-nothing bridge until one is installed).
    static HostBridge& current();
    static void install(std::unique_ptr<HostBridge> bridge);
};

} // namespace engine
