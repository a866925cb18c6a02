// The level build: hero and friends, the tile map and its markers, the
// schedules, the saved traps and the fixed view.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/assets/AnimationCache.h"
#include "engine/base/Log.h"
#include "engine/scene/Animate.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/tilemap/PropertyMap.h"
#include "engine/tilemap/TileLayer.h"
#include "engine/tilemap/TileMap.h"
#include "engine/time/Actions.h"
#include "game/actors/Droppable.h"
#include "game/actors/Hero.h"
#include "game/actors/MovingPlatform.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

constexpr const char* kLevelName = "bhStageEasy";

struct FriendSpec {
    const char* picture;
    engine::Vec2 position;
};
// Friend i is HeroId 5 + i; they stand in a row at height 576 and take no part in the physics.
constexpr FriendSpec kFriends[keys::kFriendCount] = {
    {"hero2_0.png", {341.0f, 576.0f}}, {"hero13_0.png", {322.0f, 576.0f}}, {"hero0_0.png", {375.0f, 576.0f}},
    {"hero3_0.png", {390.0f, 576.0f}}, {"hero11_0.png", {405.0f, 576.0f}},
};

// The player's hero picture by HeroId; hero 0 keeps the one createHero gives.
const char* heroPicture(int heroId)
{
    switch (heroId) {
    case 1: return "hero6_0.png";
    case 2: return "hero18_0.png";
    case 3: return "hero20_0.png";
    case 4: return "hero21_0.png";
    default: return nullptr;
    }
}

// A missing animation is logged and the node keeps its still picture, so a lost asset does not
// stop the level build.
void runAnimationForever(engine::Node& node, const char* name)
{
    engine::Animation* const animation = engine::AnimationCache::getInstance()->getAnimation(name);
    if (animation == nullptr) {
        engine::logError("missing animation %s", name);
        return;
    }
    node.runAction(engine::RepeatForever::create(engine::Repeat::create(engine::Animate::create(animation), 1)));
}

// The hero starts on the Unit layer's Player tile; a level without one has nowhere to put him.
bool hasPlayerMarker(engine::TileMap& map)
{
    engine::TileLayer* const unit = map.getLayer("Unit");
    const engine::Size size = map.getMapSize();
    for (int x = 0; unit != nullptr && x < static_cast<int>(size.width); ++x) {
        for (int y = 0; y < static_cast<int>(size.height); ++y) {
            const uint32_t gid = unit->getTileGIDAt(engine::Vec2{static_cast<float>(x), static_cast<float>(y)});
            if (gid != 0 && map.hasPropertiesForGID(gid) && map.getPropertiesForGID(gid).has("Player")) {
                return true;
            }
        }
    }
    return false;
}

// Cells in the order the platform walk tries them around the current one.
constexpr int kWalkOffsets[9][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

} // namespace

bool HelloWorld::keyExist(const engine::PropertyMap& properties, const char* key)
{
    return properties.has(key);
}

// Builds the battle for a starting wave and returns false, with the members untouched, when the
// level cannot be used. The order matters: the batch must exist before heroes are added to it, the
// layers and the hero before readMarkers places things, and the markers must be read before the
// trap area backdrop is placed.
bool HelloWorld::setStage(int startWaveArg)
{
    // The level is checked before anything else changes, so a missing file leaves the caller where it was.
    char mapName[64];
    std::snprintf(mapName, sizeof mapName, "%s.tmx", kLevelName);
    engine::log("Map name: %s", mapName);
    engine::TileMap* const map = engine::TileMap::create(mapName);
    // The null test comes first because the rest reads the map. The three layers are required
    // because they are used below without another test.
    if (map == nullptr || map->getMapSize().width < 1 || map->getLayer("Stage") == nullptr ||
        map->getLayer("Unit") == nullptr || map->getLayer("Guide") == nullptr) {
        engine::logError("level %s or one of its layers Stage, Unit, Guide is missing", mapName);
        return false;
    }
    if (!hasPlayerMarker(*map)) {
        engine::logError("level %s has no Player marker in its Unit layer", mapName);
        return false;
    }

    GameManager* const manager = GameManager::getInstance();
    hud = manager->getHudLayer();
    playTime = 0.0f;
    startWave = startWaveArg;
    manager->preLoadAllSoundEffect();

    killCount = 0;
    // Lets saveTotalEnemyKill count again; left true from an earlier run, it would make that
    // method return before adding this run's kills.
    killsCounted = false;
    coinsEarned = 0;
    // The baseline for coinsSpentInBattle: with 500 stored now, 620 later and nothing pending, the
    // run has spent 120.
    totalSpentAtStart = readInt(keys::TotalCoinSpent);
    startCoins = readInt(keys::CoinLeft);
    coins = startCoins;
    manager->ResetTrapCount();
    immortalTime = 0.0f;

    batch = engine::SpriteBatchNode::create("bhImages.png", 29);
    aimMarker = engine::Sprite::createWithSpriteFrameName("targeting.png");
    batch->addChild(aimMarker.get(), 1000);
    aimMarker->setVisible(false);
    aimOffsetY = 150.0f;

    selectedHero = readInt(keys::SelectedHero);
    hero = Hero::createHero(selectedHero, 1, 10);
    hero->setRestOfBodyPart();
    hero->runHatCheck();
    if (const char* picture = heroPicture(selectedHero)) {
        hero->setSpriteFrame(picture);
    }
    gravityBodies.pushBack(hero.get());
    for (int i = 0; i < keys::kFriendCount; ++i) {
        // Achievement i unlocks friend i, so the list can have gaps in its ids: flags 0 and 2
        // alone give friends 5 and 7.
        if (!readBool(keyName(keys::AchievementUnlocked, i), keys::AchievementUnlocked)) {
            continue;
        }
        const FriendSpec& spec = kFriends[i];
        Hero* const buddy = Hero::createHero(5 + i, 1, 10);
        buddy->setSpriteFrame(spec.picture);
        buddy->setPosition(spec.position);
        buddy->setWeapon(5 + i);
        buddy->energy = 1;
        buddy->setRestOfBodyPart();
        buddy->runHatCheck();
        buddy->setFlippedX(false);
        friends.pushBack(buddy);
        batch->addChild(buddy);
    }
    setPlayerInfo();
    setWeaponInfo(selectedHero);

    if (HudLayer* const hudLayer = hud.get()) {
        hudLayer->initializeSreen(1);
        if (hudLayer->coinLabel != nullptr) {
            hudLayer->coinLabel->setString(std::to_string(coins));
        }
    }

    waveCounter = startWave + 1;
    waveDrained = true;
    schedule([this](float dt) { WaveSchedule(dt); }, 0.5f, "WaveSchedule");
    schedule([this](float dt) { CreatingEnemies(dt); }, 0.15f, "CreatingEnemies");
    parallaxLayers.fill(nullptr);

    manager->playSoundEffect(SoundBattleMusic);

    tileMap = map;
    batch->addChild(hero.get(), 10);
    // With the anchor in the lower left corner, scaling leaves that corner at the node's position,
    // which setViewPoint's arithmetic relies on.
    setAnchorPoint(engine::Vec2{0.0f, 0.0f});
    setScale(mapScale);
    addChild(tileMap.get(), -1);

    runEnded = false;
    stageLayer = tileMap->getLayer("Stage");
    unitLayer = tileMap->getLayer("Unit");
    guideLayer = tileMap->getLayer("Guide");
    guideLayer->setVisible(false);
    stageLayer->setVisible(true);
    // The sprites share the Unit layer's order and the Stage layer goes one below it, so the
    // scenery is drawn behind the heroes. As a child of the map, the batch also uses the map's
    // coordinates.
    tileMap->addChild(batch.get(), unitLayer->getLocalZOrder());
    stageLayer->setLocalZOrder(unitLayer->getLocalZOrder() - 1);

    // Needs the batch, the hero and the layer pointers from above; it fills in the hero's
    // position, spawnPoint and the corners of the trap area.
    readMarkers();
    engine::log("setStage object map done");

    hero->dropThroughRow = 0;
    setPlayerInfo();
    // The name has to match the one gameOver passes to unschedule, or the physics would run on
    // after the run has ended.
    schedule([this](float dt) { gravityUpdate(dt); }, 0.023f, "gravityUpdate");
    hero->setFlippedX(hero->flipped);

    addTrapAreaBackdrop();

    if (!manager->newRun) {
        LoadPreviousTraps();
    } else {
        // A new run goes back to checkpoint 1; otherwise the stored checkpoint is left as it is.
        ResetPreviousTraps();
        writeInt(keys::CheckPoint, 1);
    }

    setViewPoint(viewPoint.x, viewPoint.y);
    engine::log("setStage done");
    return true;
}

// Scans the Unit layer column by column and turns marker tiles into objects or stored positions.
// The keys are tested in order and the first match decides, so a tile has one role. If Player or
// Spawn stands on several cells, the last one scanned sets the position.
void HelloWorld::readMarkers()
{
    const engine::Size mapSize = tileMap->getMapSize();
    const engine::Size tile = tileMap->getTileSize();
    const int columns = static_cast<int>(mapSize.width);
    const int rows = static_cast<int>(mapSize.height);
    const float tw = tile.width;
    const float th = tile.height;
    const float mapRows = mapSize.height;
    std::vector<engine::Vec2> platformEnds;

    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const engine::Vec2 cell{static_cast<float>(x), static_cast<float>(y)};
            const uint32_t gid = unitLayer->getTileGIDAt(cell);
            if (gid == 0 || !tileMap->hasPropertiesForGID(gid)) {
                continue;
            }
            const engine::PropertyMap& properties = tileMap->getPropertiesForGID(gid);
            // Line and end tiles have to stay for walkPlatformLine, as the scan can pass them
            // before it meets their start: a line in column 3 comes before a start in column 8.
            // Other tiles with properties are removed, even if no branch below handles them.
            if (!keyExist(properties, "MovingPlatformLine") && !keyExist(properties, "MovingPlatformEnd")) {
                unitLayer->removeTileAt(cell);
            }
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            if (keyExist(properties, "Coin")) {
                Droppable* const coin = Droppable::createDroppable(4, 1, 0, "silverCoin0.png");
                batch->addChild(coin);
                coinBodies.pushBack(coin);
                coin->runAnimation("silverCoin", true);
                // Rows count down from the top while y grows upwards, so th * (mapRows - fy) is
                // the upper edge of the cell. With 16-unit tiles and 20 rows, cell (3, 5) puts the
                // coin at 57, 233.
                coin->setPosition(tw * fx + 9.0f, th * (mapRows - fy) - 7.0f);
            } else if (keyExist(properties, "Player")) {
                // Here 8 is added to the upper edge, so the hero starts above the marked cell: for
                // cell (3, 5) of a map with 20 rows and 16-unit tiles, at 56, 248.
                hero->setPosition(tw * fx + 8.0f, th * (mapRows - fy) + 8.0f);
                engine::log("Player pos: %f, %f", static_cast<double>(hero->getPositionX()),
                            static_cast<double>(hero->getPositionY()));
            } else if (keyExist(properties, "Spawn")) {
                spawnPoint = engine::Vec2{tw * fx + 8.0f, th * (mapRows - fy) - 8.0f};
                buildDoor();
            } else if (keyExist(properties, "Mark")) {
                const std::string value = properties.getString("Mark");
                if (value == "Start") {
                    trapAreaStart = cell;
                } else if (value == "End") {
                    trapAreaEnd = cell;
                }
            } else if (keyExist(properties, "Candle")) {
                engine::Sprite* const candle = engine::Sprite::createWithSpriteFrameName("doubleCandle0.png");
                batch->addChild(candle);
                candle->setPosition(tw * fx + 8.0f, th * (mapRows - fy) - 11.0f);
                runAnimationForever(*candle, "candle");
            } else if (keyExist(properties, "Enemy") || keyExist(properties, "Trap") ||
                       keyExist(properties, "Helper")) {
                // Markers of content this level does not have: only removed.
            } else if (keyExist(properties, "MovingPlatformStart") ||
                       keyExist(properties, "MovingPlatformTriggerStart")) {
                walkPlatformLine(cell, keyExist(properties, "MovingPlatformTriggerStart"), platformEnds);
            } else if (keyExist(properties, "Arrow")) {
                addFinger(cell, properties.getString("Arrow"));
            }
        }
    }
    engine::log("setStage map done");
    // End tiles go only after the whole scan, so several lines can share one end.
    for (const engine::Vec2& end : platformEnds) {
        unitLayer->removeTileAt(end);
    }
}

// Follows a path of line markers from the start to an end marker and puts a platform between the
// two. Each round takes the first usable cell in the order of kWalkOffsets, so at a fork that
// order decides. For a start at (2, 4), lines at (3, 4) and (4, 4), an end at (5, 4) and tiles 16
// wide, the platform's two ends are at x 42 and 90.
void HelloWorld::walkPlatformLine(const engine::Vec2& start, bool triggeredStart,
                                  std::vector<engine::Vec2>& platformEnds)
{
    const float tw = tileMap->getTileSize().width;
    const float th = tileMap->getTileSize().height;
    const float mapRows = tileMap->getMapSize().height;
    engine::Vec2 current = start;
    for (;;) {
        bool moved = false;
        for (const auto& offset : kWalkOffsets) {
            const engine::Vec2 cell{current.x + static_cast<float>(offset[0]), current.y + static_cast<float>(offset[1])};
            const uint32_t gid = unitLayer->getTileGIDAt(cell);
            if (gid == 0 || !tileMap->hasPropertiesForGID(gid)) {
                continue;
            }
            const engine::PropertyMap& properties = tileMap->getPropertiesForGID(gid);
            if (keyExist(properties, "MovingPlatformLine")) {
                current = cell;
                // Removing the tile keeps a later round from stepping back onto it, so the walk
                // cannot go in circles.
                unitLayer->removeTileAt(cell);
                moved = true;
                break;
            }
            if (keyExist(properties, "MovingPlatformEnd")) {
                const engine::Vec2 a{tw * start.x + 10.0f, th * (mapRows - start.y)};
                const engine::Vec2 b{tw * cell.x + 10.0f, th * (mapRows - cell.y)};
                MovingPlatform* const platform = MovingPlatform::create("movingPlatform0.png", a, b);
                movingPlatforms.pushBack(platform);
                batch->addChild(platform);
                platform->setPosition(a);
                // Taken after setPosition, so the rectangle describes the platform at its start.
                platform->nextRect = platform->getBoundingBox();
                platform->towardB = true;
                if (triggeredStart) {
                    platform->triggered = true;
                    platform->running = false;
                }
                platformEnds.push_back(cell);
                return;
            }
        }
        // The path broke off: no platform is made, and the line tiles walked so far are already
        // gone from the layer.
        if (!moved) {
            engine::log("Moving Platform Creation Failed, Platform line not complete");
            return;
        }
    }
}

// Builds the door in layers around the hero, who is drawn at order 10: the back at -1, the front
// at 100 and the animated door at 200, so he appears between back and front. The pieces wait 9
// seconds and fade for 8, so after 17 seconds they are invisible but still in the batch.
void HelloWorld::buildDoor()
{
    const engine::Vec2 position = spawnPoint + engine::Vec2{29.0f, 17.0f};
    engine::Sprite* const back = engine::Sprite::createWithSpriteFrameName("doorBack.png");
    batch->addChild(back, -1);
    engine::Sprite* const front = engine::Sprite::createWithSpriteFrameName("doorFront.png");
    batch->addChild(front, 100);
    door = Droppable::createDroppable(0, 0, 0, "door0.png");
    batch->addChild(door.get(), 200);
    door->runAnimation("door", false);
    for (engine::Node* piece : {static_cast<engine::Node*>(back), static_cast<engine::Node*>(front),
                                static_cast<engine::Node*>(door.get())}) {
        piece->setPosition(position);
        piece->runAction(engine::Sequence::create(engine::DelayTime::create(9.0f), engine::FadeOut::create(8.0f)));
    }
    GameManager::getInstance()->playSoundEffect(SoundCastleDoor);
}

void HelloWorld::addFinger(const engine::Vec2& cell, const std::string& direction)
{
    float dy = 0.0f;
    if (direction == "Up") {
        dy = 50.0f;
    } else if (direction == "Down") {
        dy = -50.0f;
    } else {
        return;
    }
    const float tw = tileMap->getTileSize().width;
    const float th = tileMap->getTileSize().height;
    const float mapRows = tileMap->getMapSize().height;
    engine::Sprite* const finger = engine::Sprite::createWithSpriteFrameName("finger.png");
    batch->addChild(finger);
    // Taking off one more row gives the lower edge of the cell: with 16-unit tiles and 20 rows,
    // cell (3, 5) puts the finger at 56, 224.
    finger->setPosition(tw * cell.x + tw / 2.0f, th * (mapRows - cell.y - 1.0f));
    // The last move takes 0 seconds and undoes the first, so the finger jumps back after 1.5
    // seconds and does not drift away over the repeats.
    finger->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(1.0f, engine::Vec2{0.0f, dy}), engine::DelayTime::create(0.5f),
                                 engine::MoveBy::create(0.0f, engine::Vec2{0.0f, -dy}))));
}

void HelloWorld::addTrapAreaBackdrop()
{
    const float mapHeight = 16.0f * tileMap->getMapSize().height;
    const float sx = trapAreaStart.x;
    const float ey = trapAreaEnd.y;
    engine::Sprite* const paper = engine::Sprite::createWithSpriteFrameName("whiteSquare.png");
    paper->setColor(engine::Color3B{254, 241, 216});
    const engine::Size paperSize = paper->getContentSize();
    // A picture of size 0 keeps its scale, which avoids dividing by zero. Otherwise the paper is
    // stretched to 176 by 208 units, or 11 by 13 cells of 16.
    if (paperSize.width > 0.0f && paperSize.height > 0.0f) {
        paper->setScale(176.0f / paperSize.width, 208.0f / paperSize.height);
    }
    paper->setAnchorPoint(engine::Vec2{0.0f, 0.0f});
    paper->setPosition(16.0f * sx, mapHeight - 176.0f);
    batch->addChild(paper, -250);

    engine::Sprite* const backdrop = engine::Sprite::createWithSpriteFrameName("background.png");
    backdrop->setAnchorPoint(engine::Vec2{0.0f, 0.0f});
    // This is the lower edge of the End cell: with 20 rows and End in row 10 it is 320 - 176 =
    // 144.
    backdrop->setPosition(16.0f * sx, mapHeight - 16.0f * (ey + 1.0f));
    batch->addChild(backdrop, -250);
}

// Takes a map cell, not a scene position. Column x lands in the middle of the window and the upper
// edge of row y on its bottom edge, so the rows above y are in view. With a map 320 high, y 11 and
// scale 2, the node's y becomes -(320 - 176) * 2 = -288.
void HelloWorld::setViewPoint(float x, float y)
{
    const float scale = getScale();
    const float mapHeight = tileMap ? tileMap->getMapSize().height * tileMap->getTileSize().height : 0.0f;
    setPosition(winSize.width / 2.0f - 16.0f * x * scale, -(mapHeight - 16.0f * y) * scale);
}

// A follow camera nothing uses: the battle's view never moves.
void HelloWorld::setViewPointCenter(const engine::Vec2& position)
{
    if (!tileMap) {
        return;
    }
    const float scale = getScale();
    const engine::Size mapSize = tileMap->getMapSize();
    const engine::Size tile = tileMap->getTileSize();
    int x = static_cast<int>(position.x * scale);
    int y = static_cast<int>(position.y * scale);
    // The lower limits stop the view at the map's left and bottom edges: in a window 480 wide, a
    // scaled x of 100 becomes 240 and the layer's x stays 0.
    x = std::max(x, static_cast<int>(winSize.width / 2.0f));
    y = std::max(y, static_cast<int>(winSize.height / 2.0f));
    const int rangeX = static_cast<int>(mapSize.width * tile.width * scale - winSize.width);
    const int rangeY = static_cast<int>(mapSize.height * tile.height * scale - winSize.height);
    for (size_t i = 0; i < parallaxLayers.size(); ++i) {
        engine::Sprite* const layer = parallaxLayers[i];
        // A range of 0 means the scaled map is just as large as the window, and skipping it avoids
        // dividing by zero below.
        if (layer == nullptr || rangeX == 0 || rangeY == 0) {
            continue;
        }
        const float bx = static_cast<float>(cameraBounds[i * 2]);
        const float by = static_cast<float>(cameraBounds[i * 2 + 1]);
        // A layer shifts in proportion to the camera's way across the map. With a map 1000 wide, a
        // window of 400, scale 1 and a bound of 700, x 500 gives 300 * 300 / 600 = 150.
        layer->setPosition((mapSize.width * tile.width - bx) * (static_cast<float>(x) - winSize.width / 2.0f) /
                               static_cast<float>(rangeX),
                           (mapSize.height * tile.height - by) * (static_cast<float>(y) - winSize.height / 2.0f) /
                               static_cast<float>(rangeY));
    }
    setPosition(winSize.width / 2.0f - static_cast<float>(x), winSize.height / 2.0f - static_cast<float>(y));
}

// Does not move the clouds along, but brings those past the left edge back on the right. The new
// place is half a cloud's width beyond the parent's right edge: with a parent 480 wide and a cloud
// of 60, x becomes 510. A cloud without a parent is left alone, as there is no width to use.
void HelloWorld::cloudSchedule(float)
{
    for (engine::Sprite* cloud : clouds) {
        if (cloud->getPositionX() < 0.0f && cloud->getParent() != nullptr) {
            const float width = cloud->getParent()->getContentSize().width;
            cloud->setPositionX(width + cloud->getContentSize().width / 2.0f);
        }
    }
}

void HelloWorld::blinkForeLayer(float) {}

// Off-screen arrows for indicatorTargets, which nothing fills; kept as the no-op it then is.
void HelloWorld::updateIndicators()
{
    // The arrows leave the scene before the list is emptied, since the list is what finds them. A
    // second call then has nothing to do.
    if (indicatorTargets.empty() && !indicatorSprites.empty()) {
        for (engine::Sprite* arrow : indicatorSprites) {
            arrow->removeFromParent();
        }
        indicatorSprites.clear();
    }
}

} // namespace game
