#pragma once

#include "engine/scene/Node.h"

namespace engine {

// Root of a tree the director runs; its content size is the visible size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

    const char* getDescription() const override { return "Scene"; }

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);

    Scene() = default;
    ~Scene() override = default;
};

} // namespace engine
