/*
 * Creates a node that holds one texture, given directly or fetched from the texture cache by file
 * name; the capacity argument is accepted but has no effect.
 */
#include "engine/scene/SpriteBatchNode.h"

#include "engine/assets/TextureCache.h"

namespace engine {

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, unsigned capacity)
{
    return createWithTexture(TextureCache::getInstance()->addImage(file), capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture* texture, unsigned /*capacity*/)
{
    return createAutoreleased<SpriteBatchNode>(texture);
}

bool SpriteBatchNode::init(Texture* texture)
{
    if (!Node::init()) {
        return false;
    }
    texture_ = texture;
    return true;
}

} // namespace engine
