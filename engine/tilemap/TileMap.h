#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/tilemap/TileLayer.h"
#include "engine/tilemap/TmxMap.h"

namespace engine {

// An orthogonal TMX map as a node: each tile layer is a TileLayer child at
// z = its index in the file; other nodes may be added between them.
// A missing or malformed file gives an empty, valid 0 x 0 map (one log line).
class TileMap : public Node {
public:
    static TileMap* create(const std::string& tmxFile);
    // From text in memory; tile-set images are looked up under resourceDir.
    static TileMap* createWithXML(const std::string& xml, const std::string& resourceDir);
    using Node::init;
    bool init(const std::string& tmxFile);
    // On a node that is already initialised.
    bool initWithXML(const std::string& xml, const std::string& resourceDir);

    // Null when there is no layer of that name.
    TileLayer* getLayer(const std::string& name) const;
    const std::vector<TileLayer*>& getLayers() const { return layers_; }
    // Null when there is no group of that name.
    const TmxObjectGroup* getObjectGroup(const std::string& name) const;
    const std::vector<TmxObjectGroup>& getObjectGroups() const { return model_->objectGroups; }

    // The tile's own properties; an empty map for tiles without any, gid 0 and unknown gids.
    const PropertyMap& getPropertiesForGID(uint32_t gid) const;
    bool hasPropertiesForGID(uint32_t gid) const;
    const PropertyMap& getProperties() const { return model_->properties; }

    // In tiles.
    Size getMapSize() const;
    Size getTileSize() const;
    const TmxMap& getModel() const { return *model_; }

    const char* getDescription() const override { return "TileMap"; }

    TileMap() = default;

private:
    void build(TmxMap model);

    std::shared_ptr<const TmxMap> model_ = std::make_shared<const TmxMap>();
    std::vector<TileLayer*> layers_;  // children, retained through the tree
};

} // namespace engine
