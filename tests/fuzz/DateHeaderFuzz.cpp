// Any header text must give a time or none, never a crash; a time it gives must be a real
// calendar moment whose Date line, written back, reads as the same time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/base/Log.h"
#include "game/services/DateHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        engine::LogHistory::instance().setEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::time_t> seconds = game::DateHeader::parse(text);
    if (!seconds) {
        return 0;
    }
    std::tm fields{};
    if (gmtime_r(&*seconds, &fields) == nullptr) {
        std::abort();
    }
    char line[128];
    if (std::strftime(line, sizeof line, "Date:%a, %d %b %Y %H:%M:%S GMT", &fields) == 0) {
        std::abort();
    }
    if (game::DateHeader::parse(line) != seconds) {
        std::abort();
    }
    return 0;
}
