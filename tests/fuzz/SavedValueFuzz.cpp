// Any text the host delivers as a saved-game value must read as a bool, a number in range
// or a refusal, never a crash or an overflow; a plain number must be the whole text's value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/services/LoadedValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const game::LoadedValue value = game::LoadedValue::parse(text.c_str());
    using Kind = game::LoadedValue::Kind;
    switch (value.kind) {
    case Kind::Bool:
        if (text.c_str() != std::string(value.flag ? "true" : "false")) {
            std::abort();
        }
        break;
    case Kind::Int:
        // A plain number in range: the full text is that number.
        if (std::stoll(text.c_str()) != value.number) {
            std::abort();
        }
        break;
    case Kind::NotANumber:
    case Kind::OutOfRange:
        if (value.number != 0) {
            std::abort();
        }
        break;
    case Kind::LeadingInt:
        break;
    }
    return 0;
}
