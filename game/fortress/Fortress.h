#pragma once

#include "engine/scene/Layer.h"

namespace game {

// The fortress mini-game layer. For now: its registration with the hub and
// the delayed shop refresh the video reward asks for.
class Fortress : public engine::Layer {
public:
    static Fortress* create();
    bool init() override;

    // Refreshes the upgrade shop 0.1 s later.
    void updateShopLater();
    // How many refreshes have run (the shop itself is not built yet).
    int getShopRefreshCount() const { return shopRefreshes_; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    Fortress() = default;
    ~Fortress() override = default;

private:
    void updateShop();

    int shopRefreshes_ = 0;
};

} // namespace game
