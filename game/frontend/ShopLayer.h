#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/ui/TextBMFont.h"

namespace engine {
class Event;
namespace ui {
class Button;
} // namespace ui
} // namespace engine

namespace game {

// The coin shop popup: the stored coins and one rewarded video worth 100
// coins every 600 s of network time. Opened over the title, the game-over
// panel or, on a coin shortage, the HUD; the opener sets the UiState.
class ShopLayer : public engine::Layer {
public:
    static constexpr const char* kLayoutFile = "ShopScene.csb";
    static constexpr int kVideoCoolDown = 600;

    static ShopLayer* create();
    bool init() override;

    // Shows the stored "CoinLeft" on "lblCoinCount".
    void UpdateCoinCount();
    // The video offer's state and label; every 0.1 s.
    void updatingShop(float dt);
    void OnVideoClick();
    // Unregisters, removes the popup and hands the focus back (1 -> 0, 16 -> 10).
    void CloseThis();
    virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);
    // Credits the amount to "CoinLeft" at once; the label follows 0.1 s later.
    void OnOfferwallReward(int coins);
    void rewardLater(float dt);
    // Bound to the hidden "btnFree".
    void OnOfferwallClick();

    // The offer's label text for a network time and the last video time.
    static std::string videoOfferText(long now, long lastVideo);
    static bool videoOfferReady(long now, long lastVideo);

    engine::ui::TextBMFont* getCoinLabel() const { return coinLabel_; }
    engine::ui::TextBMFont* getVideoLabel() const { return videoLabel_; }

    engine::Size visibleSize;
    engine::Node* rootNode = nullptr;
    engine::ui::Button* videoButton = nullptr;
    int offerwallAmount = 0;
    engine::RefPtr<engine::EventListenerKeyboard> keyboardListener;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    ShopLayer() = default;
    ~ShopLayer() override = default;

private:
    engine::ui::TextBMFont* coinLabel_ = nullptr;
    engine::ui::TextBMFont* videoLabel_ = nullptr;
};

} // namespace game
