/*
 * Turns a TMX map into scene nodes. A file or a string of XML goes through TmxParser into a
 * TmxMap, and build makes that the shared read-only model and creates the layer children from it.
 * The lookups then read the model directly, so they work on an empty map too. Running an init
 * again replaces the model and the old layer nodes.
 */
#include "engine/tilemap/TileMap.h"

#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/tilemap/TmxParser.h"

namespace engine {

TileMap* TileMap::create(const std::string& tmxFile)
{
    return createAutoreleased<TileMap>(tmxFile);
}

TileMap* TileMap::createWithXML(const std::string& xml, const std::string& resourceDir)
{
    // initWithXML does not call Node::init itself, so the node is created first.
    TileMap* map = createAutoreleased<TileMap>();
    if (map != nullptr) {
        map->initWithXML(xml, resourceDir);
    }
    return map;
}

bool TileMap::init(const std::string& tmxFile)
{
    if (!Node::init()) {
        return false;
    }
    // A file that cannot be read still yields true: loadFile has logged it and hands back the
    // empty map.
    build(TmxParser::loadFile(tmxFile));
    return true;
}

bool TileMap::initWithXML(const std::string& xml, const std::string& resourceDir)
{
    TmxMap model;
    std::string error;
    if (!TmxParser::parse(xml, resourceDir, model, error)) {
        logError("tile map (in memory): %s", error.c_str());
    }
    // After a failed parse model is the empty map, so build still drops the layers of an earlier
    // map.
    build(std::move(model));
    return true;
}

void TileMap::build(TmxMap model)
{
    // layers_ holds plain pointers kept alive by the tree, so both lists must be emptied together.
    // Nodes added by others stay.
    for (TileLayer* layer : layers_) {
        removeChild(layer);
    }
    layers_.clear();
    model_ = std::make_shared<const TmxMap>(std::move(model));

    std::vector<RefPtr<Texture>> textures;
    for (const TmxTileset& tileset : model_->tilesets) {
        Texture* texture = tileset.imagePath.empty() ? nullptr : TextureCache::getInstance()->addImage(tileset.imagePath);
        // A tile set without an image gets a null entry, which keeps textures at the same indexes
        // as model_->tilesets.
        textures.emplace_back(texture);
    }
    int index = 0;
    for (const TmxLayer& data : model_->layers) {
        TileLayer* layer = TileLayer::create(data, model_, textures);
        if (layer != nullptr) {
            addChild(layer, index);
            layers_.push_back(layer);
        }
        // Counts skipped layers too, so z stays the index in the file.
        ++index;
    }
    // In pixels: 10 x 8 tiles of 16 x 16 give 160 x 128.
    setContentSize(Size{static_cast<float>(model_->width * model_->tileWidth),
                        static_cast<float>(model_->height * model_->tileHeight)});
}

TileLayer* TileMap::getLayer(const std::string& name) const
{
    for (TileLayer* layer : layers_) {
        if (layer->getLayerName() == name) {
            return layer;
        }
    }
    return nullptr;
}

const TmxObjectGroup* TileMap::getObjectGroup(const std::string& name) const
{
    for (const TmxObjectGroup& group : model_->objectGroups) {
        if (group.name == name) {
            // Points into model_, so do not keep it across another init.
            return &group;
        }
    }
    return nullptr;
}

const PropertyMap& TileMap::getPropertiesForGID(uint32_t gid) const
{
    // Static, because the returned reference has to outlive the call.
    static const PropertyMap kNone;
    const PropertyMap* properties = model_->propertiesForGid(gid);
    return properties == nullptr ? kNone : *properties;
}

bool TileMap::hasPropertiesForGID(uint32_t gid) const
{
    return model_->propertiesForGid(gid) != nullptr;
}

Size TileMap::getMapSize() const
{
    return Size{static_cast<float>(model_->width), static_cast<float>(model_->height)};
}

Size TileMap::getTileSize() const
{
    return Size{static_cast<float>(model_->tileWidth), static_cast<float>(model_->tileHeight)};
}

} // namespace engine
