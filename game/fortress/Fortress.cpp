/*
 * Builds the fortress screen and handles its aiming, pausing and leaving. init loads the layout
 * first, then places the cannon in a sprite batch, wires the buttons, schedules gameLogic and
 * starts listening for touches; later steps use nodes made by earlier ones. A touch anywhere the
 * buttons leave free moves the target through setTarget. Quitting shows the result panel, whose ok
 * button pops the scene. GameManager is told of the layer and of the current screen through
 * uiState.
 */
#include "game/fortress/Fortress.h"

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiHelper.h"
#include "game/actors/Droppable.h"
#include "game/fortress/FortressLayout.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

// Under the layout's buttons, which take their touches first.
constexpr int kAimListenerPriority = 35;
constexpr float kCannonScale = 5.0f;
constexpr float kMarkerScale = 3.0f;
constexpr unsigned kBatchCapacity = 29;
// Order inside the batch: target marker at 0, barrel at 8, base at 10, so the base covers the foot
// of the barrel.
constexpr int kCannonBaseZ = 10;
constexpr int kCannonBarrelZ = 8;
// Added to the batch's own z-order, which follows the background: with the background at 3, the
// shop and result panels go to 13.
constexpr int kPanelZAboveBatch = 10;

} // namespace

Fortress* Fortress::create()
{
    return engine::createAutoreleased<Fortress>();
}

engine::Scene* Fortress::createScene()
{
    Fortress* const layer = Fortress::create();
    // A layer that could not be made is passed on as a null scene, so the caller has to check
    // before showing it.
    if (layer == nullptr) {
        return nullptr;
    }
    engine::Scene* const scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

Fortress::~Fortress()
{
    // Only ok removes the aim listener; a layer dropped any other way (the
    // program ending) must not leave it calling into freed memory. The hub's
    // registration is weak and reads null from here on.
    if (touchListener && touchListener->isRegistered()) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
    }
}

// Needs rootNode, so it is of use only after the layout is loaded. A slash in the path leads to a
// nested widget, and callers must expect null. With its body in this source file, other files
// cannot instantiate it from the declaration alone.
template <class T>
T* Fortress::widget(const char* path) const
{
    return findFortressWidget<T>(rootNode, path);
}

bool Fortress::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    setName("Fortress");
    winSize = engine::Director::getInstance()->getWinSize();
    GameManager* const hub = GameManager::getInstance();
    // Registered early, so code called by the rest of init can already find this layer through the
    // hub.
    hub->fortressLayer = this;

    rootNode = engine::ui::loadLayout(kFortressLayout);
    // The size has to be set before doLayout, and both come before the code below reads the
    // positions and sizes of children.
    rootNode->setContentSize(winSize);
    engine::ui::doLayout(rootNode);
    addChild(rootNode);
    // Gives x = 0 while the root keeps the window's width it was just given. A root 640 wide in a
    // 720 window would start at 360 - 320 = 40.
    rootNode->setPositionX(winSize.width / 2.0f - rootNode->getContentSize().width / 2.0f);

    // Must come before wireButtons and the result panel, since both read the z-order of
    // spriteBatch.
    buildCannon();
    wireButtons();

    // The panel waits above the top edge: a window 960 high and a panel 400 high put it at y =
    // 1360.
    if (engine::Node* const result = widget<engine::Node>("imgResult")) {
        if (engine::Node* const block = widget<engine::Node>("imgResult/btnBlock")) {
            block->setVisible(false);
        }
        // Centred on any width (the layout is drawn for 640).
        result->setPosition(winSize.width / 2.0f, winSize.height + result->getBoundingBox().size.height);
        result->setLocalZOrder(spriteBatch->getLocalZOrder() + kPanelZAboveBatch);
    }

    waveBanner = widget<engine::ui::Text>("lblWave");
    if (waveBanner != nullptr) {
        // Waits beyond the right edge at the height the layout gave it: 640 + 200 = 840 for a
        // banner 200 wide.
        waveBanner->setPosition(winSize.width + waveBanner->getContentSize().width, waveBanner->getPositionY());
    }

    hub->uiState = SCENE_FORTRESS;
    power = getPlayerPower(readInt(keys::FortressLevel));
    schedule([this](float dt) { gameLogic(dt); }, 0.0f, "gameLogic");
    findLabels();
    playArea = engine::Rect{0.0f, 0.0f, winSize.width, winSize.height};

    updateShop();
    addListener();
    return true;
}

void Fortress::buildCannon()
{
    engine::Node* const background = widget<engine::Node>("background");
    int batchZ = 0;
    if (background != nullptr) {
        const engine::Size size = background->getContentSize();
        // An empty background would divide by zero. Otherwise the width is fitted to the window
        // and the height to the space above the background's y: 640 x 860 at y 100 in a 720 x 960
        // window scales by 1.125 and 1.
        if (size.width > 0.0f && size.height > 0.0f) {
            background->setScale(winSize.width / size.width,
                                 (winSize.height - background->getPositionY()) / size.height);
        }
        // The batch shares the background's z-order and is added later, so it draws over it.
        // Without a background it stays at 0.
        batchZ = background->getLocalZOrder();
    }

    cannonBase = engine::Sprite::createWithSpriteFrameName("chongShin.png");
    cannonBarrel = engine::Sprite::createWithSpriteFrameName("chongYul.png");
    cannonBase->setScale(kCannonScale);
    cannonBarrel->setScale(kCannonScale);
    // A batch draws with a single texture, so the frames of its sprites must all lie in
    // bhImages.png.
    spriteBatch = engine::SpriteBatchNode::create("bhImages.png", kBatchCapacity);
    rootNode->addChild(spriteBatch, batchZ);
    spriteBatch->addChild(cannonBase, kCannonBaseZ);
    spriteBatch->addChild(cannonBarrel, kCannonBarrelZ);
    // Makes the bottom centre the pivot, so the barrel turns about its foot and is also positioned
    // by it.
    cannonBarrel->setAnchorPoint(engine::Vec2{0.5f, 0.0f});
    cannonAngle = 90.0f;

    targetMarker = engine::Sprite::createWithSpriteFrameName("targeting.png");
    targetMarker->setScale(kMarkerScale);
    spriteBatch->addChild(targetMarker, 0);
    targetMarker->setPosition(winSize.width / 2.0f, winSize.height / 2.0f);

    engine::Vec2 stand;
    // The layout's dummy only marks where the cannon stands. Its position is read before removal,
    // which may free the node.
    if (engine::Node* const dummy = widget<engine::Node>("sptDummy")) {
        stand = dummy->getPosition();
        dummy->removeFromParent();
    }
    // The content size ignores the scale of 5, so a base 16 high is lifted by 16 + 8 = 24. From a
    // stand at (320, 100) the base goes to (320, 124) and the barrel to (322, 131).
    cannonBase->setPosition(stand + engine::Vec2{0.0f, cannonBase->getContentSize().height + 8.0f});
    cannonBarrel->setPosition(cannonBase->getPosition() + engine::Vec2{2.0f, 7.0f});
}

void Fortress::wireButtons()
{
    onClick(widget<engine::ui::Widget>("btnQuit"), [this] { onQuitClick(); });
    onClick(widget<engine::ui::Widget>("btnUpgrade"), [this] { onUpgradeClick(); });
    onClick(widget<engine::ui::Widget>("imgShop/btnUpgrade"), [this] { onUpgradeInShopClick(); });
    // Kept in a variable because the click handler passes the button itself on to onVideoClick.
    engine::ui::Widget* const video = widget<engine::ui::Widget>("imgShop/btnVideo");
    onClick(video, [this, video] { onVideoClick(video); });
    onClick(widget<engine::ui::Widget>("imgShop/btnRanking"), [this] { onRankingClick(); });
    onClick(widget<engine::ui::Widget>("imgShop/btnClose"), [this] { onCloseShopClick(); });
    if (engine::Node* const shop = widget<engine::Node>("imgShop")) {
        shop->setLocalZOrder(spriteBatch->getLocalZOrder() + kPanelZAboveBatch);
    }
    onClick(widget<engine::ui::Widget>("imgResult/btnOk"), [this] { onOkClick(); });
}

// These pointers refer to nodes inside the layout, and one stays null when the layout has no such
// label.
void Fortress::findLabels()
{
    currentWaveLabel = widget<engine::ui::Text>("lblCurrentWave");
    quitCoinLabel = widget<engine::ui::Text>("lblQuitCoin");
    gameOverCoinLabel = widget<engine::ui::Text>("lblGameOverCoin");
    bonusTimeLabel = widget<engine::ui::Text>("lblBonusTime");
}

void Fortress::addListener()
{
    touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return onAimTouchBegan(touch, event);
    };
    touchListener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) { onAimTouchMoved(touch, event); };
    touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { onAimTouchEnded(touch, event); };
    // A cancelled touch ends like a lifted one; otherwise touching would stay true after the
    // system takes the touch away.
    touchListener->onTouchCancelled = [this](engine::Touch* touch, engine::Event* event) {
        onAimTouchEnded(touch, event);
    };
    // A fixed-priority listener is not tied to a node, so leaving the scene does not remove it.
    // onOkClick or the destructor has to.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(touchListener.get(),
                                                                                           kAimListenerPriority);
}

bool Fortress::onAimTouchBegan(engine::Touch* touch, engine::Event*)
{
    touching = true;
    setTarget(touch->getLocation());
    // Claims the touch: without true, no move or end would follow, and the swallowing set in
    // addListener would not apply.
    return true;
}

void Fortress::onAimTouchMoved(engine::Touch* touch, engine::Event*)
{
    setTarget(touch->getLocation());
}

void Fortress::onAimTouchEnded(engine::Touch* touch, engine::Event*)
{
    touching = false;
    // The last movement is only logged; the target stays where the last began or moved event put
    // it.
    const engine::Vec2 delta = touch->getDelta();
    engine::log("%f, %f", static_cast<double>(delta.x), static_cast<double>(delta.y));
}

// Stops the children of the batch but not this layer's own schedule, so gameLogic can still be
// called and has the paused flag to go by.
void Fortress::pauseGame()
{
    paused = true;
    for (engine::Node* const child : spriteBatch->getChildren()) {
        child->pause();
    }
}

void Fortress::resumeGame()
{
    paused = false;
    for (engine::Node* const child : spriteBatch->getChildren()) {
        child->resume();
    }
}

void Fortress::onQuitClick()
{
    // Does not leave yet: the scene is popped only when btnOk on the result panel runs onOkClick.
    showResult();
}

void Fortress::onOkClick()
{
    // A second tap before the scene is gone would pop the one beneath it as well.
    if (leaving_) {
        return;
    }
    leaving_ = true;
    GameManager::getInstance()->uiState = SCENE_TITLE;
    if (touchListener) {
        // Removed before the pop so that no touch reaches this layer on its way out; the
        // destructor then finds the listener unregistered and skips it.
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
    }
    engine::Director::getInstance()->popScene();
}

} // namespace game
