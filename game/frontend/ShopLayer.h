#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Label;
}

namespace game {

// The coin shop popup. For now: its registration with the hub, the coin
// label and the offerwall credit.
class ShopLayer : public engine::Layer {
public:
    static ShopLayer* create();
    bool init() override;

    // Shows the stored "CoinLeft" on the "lblCoinCount" label.
    void UpdateCoinCount();
    // Credits the amount to "CoinLeft" at once; the label follows 0.1 s later.
    void OnOfferwallReward(int amount);
    // Unregisters, hands the focus back (1 -> 0, 16 -> 10) and removes the popup.
    void CloseThis();

    engine::Label* getCoinLabel() const { return coinLabel_; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    ShopLayer() = default;
    ~ShopLayer() override = default;

private:
    engine::Label* coinLabel_ = nullptr;
};

} // namespace game
