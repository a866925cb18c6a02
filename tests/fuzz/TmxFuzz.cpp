#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/tilemap/TmxParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string xml(reinterpret_cast<const char*>(data), size);
    engine::TmxMap map;
    std::string error;
    if (engine::TmxParser::parse(xml, "", map, error)) {
        // Walk what the game walks: every cell's tile set and properties.
        for (const engine::TmxLayer& layer : map.layers) {
            for (const uint32_t gid : layer.gids) {
                map.propertiesForGid(gid);
            }
        }
    }
    return 0;
}
