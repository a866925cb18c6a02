/*
 * Builds the battle screen's controls, labels, trap list and hidden panels, and keeps the coin
 * display in step with the stored count. init() sets up what does not depend on the battle, the
 * keyboard listener and the refusal banner; initializeSreen() then runs the builders in a fixed
 * order, since later ones use sizes and nodes left by earlier ones. Clicks are bound to handlers
 * of the same class while the widgets are made, so a panel is built once, hidden, and later only
 * needs showing. The labels along the top are refitted each frame, because their texts change from
 * several places.
 */
#include "game/hud/HudLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/UiHelper.h"
#include "game/actors/Droppable.h"
#include "game/actors/Trap.h"
#include "game/battle/HelloWorld.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

constexpr const char* kPixelFont = "boldPixelFont.fnt";
constexpr const char* kLabelFont = "bitdust2.ttf";
constexpr float kLabelFontSize = 40.0f;
const engine::Color4B kLabelColor{253, 240, 128, 255};
const engine::Color4B kLabelOutline{82, 102, 101, 255};
constexpr int kLabelOutlineWidth = 3;

// Integer arithmetic: 270 / 3 gives a column 90 units wide. The top labels and the centred
// messages subtract this width to stay clear of the list.
constexpr int kTrapListWidth = 5 * 54 / 3;
constexpr float kBannerScale = 3.0f;
// The division happens on ints before the cast, so 350 / 3 gives 116, not 116.67.
constexpr float kTrapItemMargin = static_cast<float>(5 * 70 / 3);
constexpr float kTopStripHeight = 48.0f;

// List position -> trap kind, bottom of the unlock table last.
struct TrapIcon {
    // The offset is in the button's own units, before the button's scale of 5: the flask's {0, 2}
    // lifts its icon by 10 units on the screen.
    const char* frame;
    engine::Vec2 offset;
};
// buildTrapList() looks this up by trap kind, not by place in the list, so the entries must stay
// in the order of the kind numbers. A kind added without an entry would leave a null frame name
// here.
constexpr TrapIcon kTrapIcons[kTrapKindCount] = {
    {"spike.png", {0.0f, -0.5f}},     {"fridge.png", {0.5f, 0.0f}},     {"wallIcon.png", {0.0f, 0.0f}},
    {"wallSpike.png", {0.0f, 0.0f}},  {"flask.png", {0.0f, 2.0f}},      {"gasBurner.png", {0.0f, -1.5f}},
    {"topSpike.png", {0.0f, 1.0f}},   {"bomb.png", {0.0f, 2.0f}},       {"iceBall.png", {0.0f, 0.0f}},
    {"maceBallIcon.png", {0.0f, 0.0f}}, {"fireIcon.png", {0.0f, -1.0f}}, {"hand.png", {0.0f, 0.0f}},
    {"heroWeapon18_0.png", {0.0f, 0.0f}},
};

engine::Label* outlinedLabel(const std::string& text)
{
    engine::Label* const label = engine::Label::createWithTTF(text, kLabelFont, kLabelFontSize);
    label->setTextColor(kLabelColor);
    label->enableOutline(kLabelOutline, kLabelOutlineWidth);
    return label;
}

// Buttons placed by their centre, as the screen's positions assume.
engine::ui::Button* atlasButton(const char* normal, const char* disabled)
{
    // The normal picture is also passed as the pressed one, so a press changes no picture. Plist
    // means that the names are frames of a loaded sprite sheet.
    engine::ui::Button* const button =
        engine::ui::Button::create(normal, normal, disabled, engine::ui::TextureResType::Plist);
    button->setAnchorPoint(engine::Vec2{0.5f, 0.5f});
    return button;
}

engine::ui::Button* fileButton(const char* normal, const char* disabled)
{
    // Local means that the names are single image files, unlike the sheet frames used by
    // atlasButton(). Passing a name to the wrong helper would look for it in the wrong place.
    engine::ui::Button* const button =
        engine::ui::Button::create(normal, normal, disabled, engine::ui::TextureResType::Local);
    button->setAnchorPoint(engine::Vec2{0.5f, 0.5f});
    return button;
}

// A missing node counts as size zero, so a caller that divides by the result has to test it first,
// as the top strip does.
engine::Size contentOf(const engine::Node* node)
{
    return node != nullptr ? node->getContentSize() : engine::Size{};
}

} // namespace

HudLayer* HudLayer::create()
{
    return engine::createAutoreleased<HudLayer>();
}

// The listener's callbacks capture this, so it must be out of the dispatcher before the layer is
// gone. The test covers a layer whose init() failed before the listener was made.
HudLayer::~HudLayer()
{
    if (keyboardListener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(keyboardListener.get());
    }
}

bool HudLayer::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    setName("hud");
    winSize = engine::Director::getInstance()->getWinSize();

    keyboardListener = engine::EventListenerKeyboard::create();
    keyboardListener->onKeyPressed = [this](engine::KeyCode key, engine::Event* event) { onKeyPressed(key, event); };
    keyboardListener->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) {
        onKeyReleased(key, event);
    };
    // Scene graph priority ties the listener to this node, so key events follow the layer's place
    // in the scene.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keyboardListener.get(), this);

    // The "CHOOSE" banner waits above the top edge until a refused tile drops it in.
    wrongTileBanner = Droppable::createDroppable(4, 1, 0.0f, "blueRect.png");
    wrongTileBanner->setName("wrongTileBanner");
    const float bannerHeight = wrongTileBanner->getContentSize().height;
    wrongTileBanner->setScale(2.0f);
    // bannerHeight was read as content size, which the scale does not change; doubling it matches
    // the scale of 2 and parks the banner one full drawn height above the edge.
    wrongTileBanner->setPosition(winSize.width / 2, winSize.height + bannerHeight * 2);
    addChild(wrongTileBanner, 0);

    engine::Sprite* const box = engine::Sprite::create("whiteSquare.png");
    box->setScale(90.0f, 22.0f);
    box->setPosition(-15.0f, 8.1f);
    box->setOpacity(100);
    box->setColor(engine::Color3B{0, 0, 0});
    // A negative z-order draws the translucent black box behind the banner's own picture.
    wrongTileBanner->addChild(box, -1);

    engine::Label* const caption = engine::Label::createWithBMFont(kPixelFont, "CHOOSE", engine::TextHAlign::Left);
    caption->setName("caption");
    // The caption is placed by its centre, so moving it left by half its width plus 10 ends the
    // text 10 units before the banner's left edge, however long the text is.
    caption->setPosition(-caption->getContentSize().width / 2 - 10, bannerHeight / 2);
    wrongTileBanner->addChild(caption, 0);
    return true;
}

// Fills the screen for one battle. The width, the banner scale and the SHADOW charge are set first
// because the builders read them. buildControls() must run before buildTrapList(), since it
// creates and places the list that the other one fills, and the labels need trapListWidth for
// their right limit.
void HudLayer::initializeSreen(int life)
{
    trapListWidth = kTrapListWidth;
    bannerScale = kBannerScale;
    // The SHADOW charge carries over from the last battle.
    shadowKillCount = readInt(keys::ShadowKillCount);
    // Matches the speed button, which buildControls() creates with its 1x picture.
    doubleSpeed = false;

    buildRails();
    buildControls();
    buildTrapList();
    buildTopLabels();
    setLife(life);
    buildPanels();
    UpdateTrapButton();
}

// Tiles both edges of the screen from the top down. The left loop also measures railHeight, which
// sets the step of the right loop, so the two cannot be swapped.
void HudLayer::buildRails()
{
    const float height = winSize.height;
    // Left rail: from the top edge down, partly off the left edge.
    float railHeight = 0.0f;
    for (float y = 0.0f; y < height;) {
        engine::Sprite* const piece = engine::Sprite::createWithSpriteFrameName("rail.png");
        piece->setName("rail");
        piece->setAnchorPoint(engine::Vec2{0.0f, 1.0f});
        piece->setPosition(-14.0f, height - y);
        piece->setScale(3.0f);
        addChild(piece, 0);
        railHeight = piece->getContentSize().height;
        // Stops after the piece that passes the bottom edge. With a window 640 high and a piece 50
        // high, the tops are at 0, 150, 300, 450 and 600, and the fifth piece ends the loop. A
        // height of zero also stops it, as y would never advance.
        if (y + 3.0f * railHeight > height || railHeight <= 0.0f) {
            break;
        }
        // Rounding the step down keeps the pieces on whole units and makes neighbours overlap
        // slightly rather than leave a gap.
        y = std::floor(y + 3.0f * railHeight);
    }
    // Right rail behind the trap list: a head piece, then body pieces. The
    // step is five left-rail pieces tall, which the body pictures match.
    const char* frame = "woodRailHead.png";
    for (float y = 0.0f; y < height;) {
        engine::Sprite* const piece = engine::Sprite::createWithSpriteFrameName(frame);
        piece->setName("woodRail");
        piece->setAnchorPoint(engine::Vec2{1.0f, 1.0f});
        piece->setPosition(winSize.width, height - y);
        piece->setScale(5.0f * 0.9f, 5.0f);
        addChild(piece, 0);
        const float pieceHeight = piece->getContentSize().height;
        // The end is judged by this piece's own height, while the step uses the left rail's. Both
        // are checked for zero, since a zero railHeight would keep y at 0 for good.
        if (y + 5.0f * pieceHeight > height || pieceHeight <= 0.0f || railHeight <= 0.0f) {
            break;
        }
        frame = "woodRailBody.png";
        y = std::floor(y + 5.0f * railHeight);
    }
}

// Places the corner buttons, then the trap list between two of them. Scaling does not change a
// node's content size, so each position multiplies that size by the button's scale by hand.
void HudLayer::buildControls()
{
    const float width = winSize.width;
    const float height = winSize.height;

    engine::ui::Button* const pause = atlasButton("pause.png", "pause.png");
    pause->setName("pauseButton");
    pause->setScale(5.0f);
    const engine::Size pauseSize = pause->getContentSize();
    // With a picture 20 wide the button is drawn 100 wide, so its centre goes 50 + 10 = 60 units
    // in from the right edge and leaves a margin of 10.
    pause->setPosition(width - 5 * pauseSize.width / 2 - 10, height - 5 * pauseSize.height / 2 - 2);
    onClick(pause, [this] { showPauseLayer(); });
    addChild(pause, 0);

    engine::ui::Button* const revive = fileButton("reviveButton.png", "reviveButton.png");
    revive->setName("reviveButton");
    revive->setScale(4.0f);
    const engine::Size reviveSize = revive->getContentSize();
    revive->setPosition(4 * reviveSize.width / 2 + 10, height - 4 * reviveSize.height / 2 - 55);
    onClick(revive, [this] { showReviveLayer(); });
    addChild(revive, 0);

    shadowButton = fileButton("btnShadow.png", "btnShadowGray.png");
    shadowButton->setName("shadowButton");
    shadowButton->setScale(4.0f);
    shadowButton->setPosition(100.0f, 80.0f);
    // currentWave is still 0 here, so a full charge waits for wave 101 too.
    shadowButton->setEnabled(shadowKillCount >= 100 && currentWave >= 101);
    onClick(shadowButton, [this] { onShadowClick(); });
    addChild(shadowButton, 0);

    char waveText[32];
    std::snprintf(waveText, sizeof waveText, "WAVE\n%d", 101);
    shadowLabel = engine::Label::createWithBMFont(kPixelFont, waveText, engine::TextHAlign::Left);
    shadowLabel->setName("shadowLabel");
    shadowLabel->setScale(0.8f);
    const engine::Size shadowSize = shadowButton->getContentSize();
    // The centre is given in the button's unscaled units because the label is its child. It
    // inherits the button's scale as well, so it is drawn at 4 * 0.8 = 3.2.
    shadowLabel->setPosition(shadowSize.width / 2, shadowSize.height / 2);
    shadowButton->addChild(shadowLabel, 0);

    speedButton = atlasButton("1xPlay.png", "1xPlayGray.png");
    speedButton->setName("speedButton");
    speedButton->setScale(5.0f);
    const engine::Size speedSize = speedButton->getContentSize();
    speedButton->setPosition(width - 5 * speedSize.width / 2 - 10, 5 * speedSize.height / 2 + 2);
    onClick(speedButton, [this] { changeSpeed(); });
    addChild(speedButton, 0);

    // The list runs between the speed button and the pause button.
    trapList = engine::ui::ListView::create();
    trapList->setName("trapList");
    trapList->setDirection(engine::ui::ScrollView::Direction::Vertical);
    trapList->setAnchorPoint(engine::Vec2{0.0f, 0.0f});
    trapList->setPosition(width - static_cast<float>(trapListWidth), 5 * speedSize.height + 5);
    // The height left after both buttons and 10 more units. The list starts 5 above the space of
    // the speed button and so ends 5 below that of the pause button; as the buttons sit 2 from the
    // edges, a gap of 3 remains at each end.
    trapList->setContentSize(engine::Size{static_cast<float>(trapListWidth),
                                          height - 5 * speedSize.height - 5 * pauseSize.height - 10});
    trapList->setItemsMargin(kTrapItemMargin);
    // The list's blue is not applied: a widget's colour tints its items, and the wooden
    // rail behind the column is the list's backdrop.
}

// Creates one button per trap kind in unlock order and puts it both in the list and in
// trapButtons. Needs the trapList made by buildControls().
void HudLayer::buildTrapList()
{
    // Unlock order; a stable sort keeps the kind order for equal counts.
    int order[kTrapKindCount];
    for (int kind = 0; kind < kTrapKindCount; ++kind) {
        order[kind] = kind;
    }
    // If kinds 0, 1 and 2 need 0, 5 and 0 stars, the order becomes 0, 2, 1. A plain sort could
    // swap kinds 0 and 2.
    std::stable_sort(std::begin(order), std::end(order),
                     [](int a, int b) { return GetUnlockStarCount(a) < GetUnlockStarCount(b); });

    GameManager* const hub = GameManager::getInstance();
    trapButtons.clear();
    for (const int kind : order) {
        engine::ui::Button* const button = atlasButton("ironRect.png", "grayRect.png");
        button->setName("trap" + std::to_string(kind));
        // The tag carries the kind, because a button's index in trapButtons is its place in the
        // unlock order and says nothing about the kind.
        button->setTag(kind);
        button->setAnchorPoint(engine::Vec2{0.0f, 1.0f});
        button->setScale(5.0f);
        const engine::Size size = button->getContentSize();

        engine::Sprite* const icon = engine::Sprite::createWithSpriteFrameName(kTrapIcons[kind].frame);
        icon->setName("sptIcon");
        icon->setPosition(engine::Vec2{size.width / 2, size.height / 2} + kTrapIcons[kind].offset);
        // The picture for this one kind is turned a quarter; the others are drawn as they are.
        icon->setRotation(kind == Cactus ? -90.0f : 0.0f);
        button->addChild(icon, 0);

        engine::Label* const price = engine::Label::createWithTTF(std::to_string(hub->GetTrapPrice(kind)), kLabelFont,
                                                                  kLabelFontSize);
        price->setName("lblCoin");
        // The text is made at the font size of 40 and shrunk. With the button's scale of 5 it ends
        // up at 0.15 * 5 = 0.75 of that size on the screen.
        price->setScale(0.15f);
        price->setPosition(9.0f, -3.5f);
        button->addChild(price, 0);

        engine::Sprite* const coin = engine::Sprite::createWithSpriteFrameName("coin0.png");
        coin->setName("sptCoin");
        coin->setScale(0.3f);
        // The coin sits just left of the price, whose drawn width is 0.15 of its content width.
        // For a text 80 wide, half of that is 6, so the coin goes to 9 - 6 - 1.5 = 1.5, and a
        // longer price pushes it further left.
        coin->setPosition(price->getPositionX() - price->getContentSize().width * 0.15f / 2 - 1.5f,
                          price->getPositionY() - 0.5f);
        button->addChild(coin, 0);

        engine::Sprite* const box = engine::Sprite::createWithSpriteFrameName("coinBox.png");
        box->setName("coinBox");
        box->setPosition(price->getPositionX() - 1.2f, price->getPositionY() - 0.5f);
        button->addChild(box, -1);

        // Every trap button shares one handler, so the sender is passed on for the handler to know
        // which one was clicked.
        button->addClickEventListener([this](engine::Ref* sender) { trapButtonClicked(sender); });
        trapList->pushBackCustomItem(button);
        trapButtons.push_back(button);
    }
    // An empty button keeps the last trap clear of the list's end.
    engine::ui::Button* const spacer = engine::ui::Button::create();
    spacer->setName("spacer");
    trapList->pushBackCustomItem(spacer);

    trapList->setClippingEnabled(true);
    trapList->setBounceEnabled(true);
    // Done once all the items are in, so the list opens on the traps that need the fewest stars.
    trapList->jumpToTop();
    addChild(trapList, 0);
}

// Creates the texts along the top edge and the dark strip behind them. The positions given here
// are the preferred ones; fitTopLabels() may shift the coins and shrink the three counters
// afterwards.
void HudLayer::buildTopLabels()
{
    const float width = winSize.width;
    const float height = winSize.height;

    notEnoughCoinsLabel = engine::Label::createWithBMFont(kPixelFont, "NOT ENOUGH COINS!", engine::TextHAlign::Left);
    notEnoughCoinsLabel->setName("notEnoughCoinsLabel");
    notEnoughCoinsLabel->setScale(bannerScale);
    // Centred in the part of the screen left of the trap list. The factor 3 equals the label's
    // scale, so it waits one full drawn height above the edge, out of sight.
    notEnoughCoinsLabel->setPosition((width - trapListWidth) / 2,
                                     height + notEnoughCoinsLabel->getContentSize().height * 3);
    addChild(notEnoughCoinsLabel, 1000);

    char waveText[32];
    std::snprintf(waveText, sizeof waveText, "WAVE %d", 1);
    waveLabel = outlinedLabel(waveText);
    waveLabel->setName("waveLabel");
    waveLabel->setAnchorPoint(engine::Vec2{0.0f, 0.5f});
    waveLabel->setPosition(10.0f, height - waveLabel->getContentSize().height / 2);
    addChild(waveLabel, 0);

    const HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer();
    coinLabel = outlinedLabel(std::to_string(battle != nullptr ? battle->coins : 0));
    // The battle writes its own count right after the screen is built.
    coinLabel->setString("0");
    coinLabel->setName("coinLabel");
    const float coinHeight = coinLabel->getContentSize().height;
    coinLabel->setPosition(width / 2, height - coinHeight / 2);
    addChild(coinLabel, 0);
    engine::Sprite* const coinIcon = engine::Sprite::createWithSpriteFrameName("coin0.png");
    coinIcon->setName("sptCoin");
    coinIcon->setAnchorPoint(engine::Vec2{1.0f, 0.5f});
    coinIcon->setScale(2.0f);
    // A child's position counts from its parent's left edge. Hanging the icon's right side at -5
    // therefore keeps it beside the number even as the number widens. The star's icon works the
    // same way.
    coinIcon->setPosition(-5.0f, coinHeight / 2 - 3);
    coinLabel->addChild(coinIcon, 0);

    // A standing bonus the battle's damage rules apply; the HUD only announces it.
    engine::Label* const bonus = outlinedLabel("CRT+20% ATT+2");
    bonus->setName("bonusLabel");
    bonus->setPosition((width - trapListWidth) / 2, height - 1.5f * coinHeight);
    addChild(bonus, 0);

    starLabel = outlinedLabel(std::to_string(GameManager::getInstance()->GetStarCount()));
    starLabel->setName("starLabel");
    starLabel->setAnchorPoint(engine::Vec2{1.0f, 0.5f});
    const float starHeight = starLabel->getContentSize().height;
    // Anchored at its right side, so a longer star count grows to the left and never into the trap
    // list.
    starLabel->setPosition(width - trapListWidth - 10, height - starHeight / 2);
    addChild(starLabel, 0);
    engine::Sprite* const starIcon = engine::Sprite::createWithSpriteFrameName("blueStar.png");
    starIcon->setName("sptStar");
    starIcon->setAnchorPoint(engine::Vec2{1.0f, 0.5f});
    starIcon->setScale(3.5f);
    starIcon->setPosition(-5.0f, starHeight / 2 - 3);
    starLabel->addChild(starIcon, 0);

    // The counts grow through a run and their labels are rewritten from several places, so the
    // strip is refitted every frame rather than at each write.
    fitTopLabels();
    // An interval of zero means a call on every frame.
    schedule([this](float) { fitTopLabels(); }, 0.0f, "fitTopLabels");

    engine::Sprite* const strip = engine::Sprite::create("whiteSquare.png");
    strip->setName("topStrip");
    strip->setAnchorPoint(engine::Vec2{0.0f, 0.0f});
    const engine::Size stripPicture = contentOf(strip);
    // The picture is stretched to the window's width and the strip's height; for a window 960 wide
    // and a picture 8 wide the factor is 120. A picture without a size keeps its scale, which
    // avoids a division by zero.
    if (stripPicture.width > 0.0f && stripPicture.height > 0.0f) {
        strip->setScale(width / stripPicture.width, kTopStripHeight / stripPicture.height);
    }
    strip->setPosition(0.0f, height - kTopStripHeight);
    strip->setOpacity(120);
    addChild(strip, -1);
}

// Loads every panel once and hides it. Pause and revive get z-order 1000 to cover the rest of the
// screen, while the upgrade and trap info panels share level 0 with the controls, where the order
// of adding decides what is on top.
void HudLayer::buildPanels()
{
    const float width = winSize.width;

    pausePanel = engine::ui::loadLayout("PauseScene.csb");
    pausePanel->setName("pausePanel");
    pausePanel->setPosition(width / 2 - pausePanel->getContentSize().width / 2, 0.0f);
    pausePanel->setVisible(false);
    addChild(pausePanel, 1000);
    // The block, the resume button and the close button all resume the game; only the home button
    // leads elsewhere.
    onClick(findWidget<engine::ui::Widget>(pausePanel, "block", "PauseScene.csb"), [this] { resumeGame(); });
    onClick(findWidget<engine::ui::Widget>(pausePanel, "panel/resume", "PauseScene.csb"), [this] { resumeGame(); });
    onClick(findWidget<engine::ui::Widget>(pausePanel, "panel/close", "PauseScene.csb"), [this] { resumeGame(); });
    onClick(findWidget<engine::ui::Widget>(pausePanel, "panel/home", "PauseScene.csb"),
            [this] { toMainByPauseLayer(); });

    revivePanel = engine::ui::loadLayout("Revive.csb");
    revivePanel->setName("revivePanel");
    revivePanel->setPositionX(width / 2 - revivePanel->getContentSize().width / 2);
    revivePanel->setVisible(false);
    addChild(revivePanel, 1000);
    onClick(findWidget<engine::ui::Widget>(revivePanel, "panel/ok", "Revive.csb"), [this] { resumeGame(); });
    onClick(findWidget<engine::ui::Widget>(revivePanel, "panel/btnRevive", "Revive.csb"),
            [this] { onReviveConfirm(); });
    buildReviveGrid();

    upgradeConnector = engine::Sprite::create("whiteSquare.png");
    upgradeConnector->setName("upgradeConnector");
    upgradeConnector->setVisible(false);
    // The connector and the tile marker are added before the upgrade panel at the same z-order, so
    // the panel is drawn over them.
    addChild(upgradeConnector, 0);

    upgradeTileMarker = engine::Sprite::create("whiteSquare.png");
    upgradeTileMarker->setName("upgradeTileMarker");
    upgradeTileMarker->setVisible(false);
    upgradeTileMarker->setOpacity(100);
    addChild(upgradeTileMarker, 0);

    upgradePanel = engine::ui::loadLayout("UpgradeScene.csb");
    upgradePanel->setName("upgradePanel");
    upgradePanel->setPositionX(width / 2 - upgradePanel->getContentSize().width / 2);
    upgradePanel->setVisible(false);
    addChild(upgradePanel, 0);
    onClick(findWidget<engine::ui::Widget>(upgradePanel, "block", "UpgradeScene.csb"),
            [this] { CloseUpgradeLayer(); });
    onClick(findWidget<engine::ui::Widget>(upgradePanel, "panel/upgrade", "UpgradeScene.csb"),
            [this] { UpgradeTrapClick(); });
    onClick(findWidget<engine::ui::Widget>(upgradePanel, "panel/sell", "UpgradeScene.csb"),
            [this] { SellTrapClick(); });

    trapInfoPanel = engine::ui::loadLayout("TrapInfo.csb");
    trapInfoPanel->setName("trapInfoPanel");
    trapInfoPanel->setContentSize(winSize);
    // Resizing the root does not move its children by itself, so the layout is run again for the
    // new size. The width now equals the window's, and the x computed next comes out as 0.
    engine::ui::doLayout(trapInfoPanel);
    trapInfoPanel->setPositionX(width / 2 - trapInfoPanel->getContentSize().width / 2);
    trapInfoPanel->setVisible(false);
    addChild(trapInfoPanel, 0);
}

// Shows each revive item's stored level on its tile: level 3 reads "+3", while anything below 1
// hides the hero and shows "?". Hero and label are looked up and tested separately, so a tile
// lacking one of them still gets the other.
void HudLayer::buildReviveGrid()
{
    engine::Node* const panel = findWidget<engine::Node>(revivePanel, "panel", "Revive.csb");
    if (panel == nullptr) {
        return;
    }
    char name[32];
    for (int item = 0; item < keys::kReviveItemCount; ++item) {
        std::snprintf(name, sizeof name, "tile_%d/hero", item);
        engine::Sprite* const hero = findWidget<engine::Sprite>(panel, name, "Revive.csb");
        std::snprintf(name, sizeof name, "tile_%d/label", item);
        engine::ui::TextBMFont* const label = findWidget<engine::ui::TextBMFont>(panel, name, "Revive.csb");
        if (hero != nullptr) {
            hero->setSpriteFrame(reviveImageName(item));
        }
        // The levels shown are those the battle started with.
        const int level = readInt(keyName(keys::ReviveItem, item), keys::ReviveItem);
        if (level >= 1) {
            if (label != nullptr) {
                char text[32];
                std::snprintf(text, sizeof text, "+%d", level);
                label->setString(text);
            }
        } else {
            if (hero != nullptr) {
                hero->setVisible(false);
            }
            if (label != nullptr) {
                if (hero != nullptr) {
                    // Hero and label are children of the same tile, so the position can be copied
                    // as it is; the question mark then stands where the hidden hero would be.
                    label->setPosition(hero->getPosition());
                }
                label->setString("?");
            }
        }
    }
    // Items use the tiles numbered from 0 to the count minus 1, so the tile with the count itself
    // as its number has no item and is hidden.
    std::snprintf(name, sizeof name, "tile_%d", keys::kReviveItemCount);
    if (engine::Node* const spare = findWidget<engine::Node>(panel, name, "Revive.csb")) {
        spare->setVisible(false);
    }
}

// Keeps the wave, coin and star groups apart between the left edge and the trap list. When they
// collide at their usual places, one common scale is found and the coins are moved into the space
// between the other two. Widths are read unscaled, so the result does not depend on the scale set
// in the previous frame.
void HudLayer::fitTopLabels()
{
    if (waveLabel == nullptr || coinLabel == nullptr || starLabel == nullptr) {
        return;
    }
    constexpr float kGap = 8.0f;
    constexpr float kIconGap = 5.0f;
    const float left = 10.0f;
    const float right = winSize.width - static_cast<float>(trapListWidth) - 10.0f;
    auto iconWidth = [](const engine::Node* label, const char* name) {
        const engine::Node* const icon = label->getChildByName(name);
        // The icon's own scale counts, as it is drawn enlarged inside the label. The gap equals
        // the 5 units by which buildTopLabels() sets the icon off from the number.
        return icon != nullptr ? icon->getContentSize().width * icon->getScaleX() + kIconGap : 0.0f;
    };
    // Unscaled widths; a coin or star group is its icon (left of the label) plus the number.
    const float wave = waveLabel->getContentSize().width;
    const float coinIcon = iconWidth(coinLabel, "sptCoin");
    const float coin = coinLabel->getContentSize().width;
    const float starGroup = iconWidth(starLabel, "sptStar") + starLabel->getContentSize().width;
    const float centre = winSize.width / 2;

    // The usual places hold while the three groups stay apart there.
    const bool fits = left + wave + kGap <= centre - coin / 2 - coinIcon &&
                      centre + coin / 2 + kGap <= right - starGroup;
    float scale = 1.0f;
    float coinX = centre;
    if (!fits) {
        const float total = wave + coinIcon + coin + starGroup;
        const float room = right - left - 2 * kGap;
        // Take a window 960 wide with a list of 90: right is 860 and room is 850 - 16 = 834.
        // Groups of 412, 40 + 260 and 400 total 1112, so the scale is 0.75. If the groups fit but
        // the centred coins were in the way, the ratio passes 1, is held at 1, and only the coins
        // move.
        scale = total > 0.0f ? std::clamp(room / total, 0.1f, 1.0f) : 1.0f;
        // The coins sit in the middle of what the wave and star labels leave.
        const float freeLeft = left + scale * wave + kGap;
        const float freeRight = right - scale * starGroup - kGap;
        const float group = scale * (coinIcon + coin);
        // Continuing those numbers, freeLeft is 327, freeRight is 552 and the coin group is 225
        // wide, so nothing is left over. The label is placed by its centre, behind its icon: 327 +
        // 0.75 * (40 + 130) = 454.5.
        coinX = freeLeft + (freeRight - freeLeft - group) / 2 + scale * (coinIcon + coin / 2);
    }
    for (engine::Node* const label : {static_cast<engine::Node*>(waveLabel), static_cast<engine::Node*>(coinLabel),
                                      static_cast<engine::Node*>(starLabel)}) {
        // This runs every frame, so the nodes are written to only when a value really changed.
        if (label->getScaleX() != scale) {
            label->setScale(scale);
        }
    }
    if (coinLabel->getPositionX() != coinX) {
        coinLabel->setPositionX(coinX);
    }
}

// The stored count is the source here and overwrites the battle's own. A caller with a new count
// must store it first, or it is replaced by the old one.
void HudLayer::updateCoinCount()
{
    const int coins = readInt(keys::CoinLeft);
    if (coinLabel != nullptr) {
        coinLabel->setString(std::to_string(coins));
    }
    if (HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer()) {
        battle->coins = coins;
    }
}

// Gives back 60 percent, cut down to a whole coin: a trap worth 99 returns 59. The product is
// formed as long long so that a large value cannot overflow before the division.
int HudLayer::refundOf(const Trap& trap)
{
    return static_cast<int>(static_cast<long long>(trap.trapValue) * 60 / 100);
}

void HudLayer::setButtonSize(float) {}

void HudLayer::enableJoystick(bool) {}

void HudLayer::startRecord()
{
    recording = true;
}

void HudLayer::displayBossEnergy(const char* text)
{
    const float width = winSize.width;
    const float height = winSize.height;
    bossEnergyWidth = 600;
    bossNameLabel = engine::Label::createWithTTF(text != nullptr ? text : "", kLabelFont, 30.0f);
    bossNameLabel->enableShadow(engine::Color4B{0, 0, 0, 255}, engine::Size{2, -2});
    bossNameLabel->setAnchorPoint(engine::Vec2{0.0f, 0.0f});
    bossNameLabel->setPosition(width / 2 - 300, height / 2 + 188);
    addChild(bossNameLabel);
    bossEnergyBack = engine::Sprite::createWithSpriteFrameName("bossEnergyRed.png");
    bossEnergyFill = engine::Sprite::createWithSpriteFrameName("bossEnergyGreen.png");
    // Both bars have the same place and size, and the fill is added second, so it covers the back
    // completely at first. Anchored at the left, it later shrinks towards that side and uncovers
    // the back from the right.
    for (engine::Sprite* const bar : {bossEnergyBack, bossEnergyFill}) {
        bar->setAnchorPoint(engine::Vec2{0.0f, 0.5f});
        bar->setPosition(width / 2 - 300, height / 2 + 180);
        bar->setScale(600.0f, 2.0f);
        addChild(bar);
    }
}

void HudLayer::setBossEnergy(int percent)
{
    if (bossEnergyFill != nullptr) {
        // A percent of 100 gives the full scale of 600 set when the bar was made, and 25 gives
        // 150. Only the width changes.
        bossEnergyFill->setScaleX(static_cast<float>(percent * 600) / 100.0f);
    }
}

} // namespace game
