/*
 * A scene node that keeps a counted reference to one texture and overrides no drawing, so what
 * appears comes from its children.
 */
#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture.h"

namespace engine {

// Holds sprites of one texture; they draw as plain children.
class SpriteBatchNode : public Node {
public:
    static SpriteBatchNode* create(const std::string& file, unsigned capacity = 29);
    static SpriteBatchNode* createWithTexture(Texture* texture, unsigned capacity = 29);
    bool init(Texture* texture);

    Texture* getTexture() const { return texture_.get(); }
    // Swaps only this node's reference; sprites already added are not told and keep the texture
    // they have.
    void setTexture(Texture* texture) { texture_ = texture; }

    const char* getDescription() const override { return "SpriteBatchNode"; }

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);

    SpriteBatchNode() = default;
    ~SpriteBatchNode() override = default;

private:
    RefPtr<Texture> texture_;
};

} // namespace engine
