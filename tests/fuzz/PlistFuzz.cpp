// Any bytes fed to the plist reader must give a value or None, never a crash; a value
// that parses must survive a write and a second parse unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/assets/PlistReader.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        engine::LogHistory::instance().setEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const engine::PlistValue value = engine::PlistReader::parse(text, "fuzz");
    if (value.isNone()) {
        return 0;
    }
    const engine::PlistValue again = engine::PlistReader::parse(engine::PlistReader::write(value), "fuzz-again");
    if (again != value) {
        std::abort();
    }
    return 0;
}
