/*
 * Checks what a pause holds still and how the hero's rebirth unfolds over time. The pause test
 * sets bodies sliding and compares their positions before and after a second of frames. The
 * rebirth tests call reviveHero and then sample the scene at chosen moments. Successive run calls
 * add up, so changing one duration shifts each later check in the same test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/time/Actions.h"
#include "engine/ui/Button.h"
#include "game/actors/BlueWorm.h"
#include "game/actors/Droppable.h"
#include "game/actors/Trap.h"
#include "game/actors/TrapFactory.h"
#include "game/battle/LifecycleFixture.h"

namespace battle_lifecycle {
namespace {

using engine::Vec2;

class PauseReviveTest : public LifecycleTest {
protected:
    // A body in the batch that slides right by 10 per second while it runs.
    template <class T>
    T* sliding(T* node)
    {
        // The shared start is x 100, so a body that runs for one second ends near 110 and a held
        // one stays at 100.
        node->setPosition(100.0f, 50.0f);
        // The hero and the trap already have a parent, from SetUp and placeTrap, and must not be
        // added a second time.
        if (node->getParent() == nullptr) {
            layer_->batch->addChild(node);
        }
        // Repeated without end, so the slide outlasts both the paused second and the second after
        // the resume.
        node->runAction(engine::RepeatForever::create(engine::MoveBy::create(1.0f, Vec2{10.0f, 0.0f})));
        return node;
    }

    // Puts a trap both in the batch and in the layer's trap list, whose size the rebirth test
    // counts. Column 1 gives x 24, the middle of a 16-wide tile; the row goes into tileCoord only,
    // as y is 40 for any row.
    game::Trap* placeTrap(int column, int row)
    {
        game::Trap* const trap = game::TrapFactory::createTrap(game::Spike);
        trap->tileCoord = Vec2{static_cast<float>(column), static_cast<float>(row)};
        trap->setPosition(column * 16.0f + 8.0f, 40.0f);
        layer_->batch->addChild(trap);
        layer_->traps.pushBack(trap);
        return trap;
    }
};

TEST_F(PauseReviveTest, PauseStopsTheFieldsBodiesOnlyAndDoesNotCount)
{
    struct Watched {
        const char* what;
        engine::Node* node;
        bool stops;
    };
    game::EnemyBase* const monster = game::BlueWorm::create(0, 10, 0.0f, "monster0_0.png", 0, 1, 1, 1, 100);
    layer_->enemies.pushBack(monster);
    // The two shots and the coin are all Droppables, yet the shots are expected to stop and the
    // coin to go on, so the class of a body does not settle it.
    game::Droppable* const shot = game::Droppable::createDroppable(3, 1, 0.0f, "heroWeapon0_0.png");
    layer_->heroMissiles.pushBack(shot);
    game::Droppable* const enemyShot = game::Droppable::createDroppable(3, 1, 0.0f, "heroWeapon0_0.png");
    layer_->enemyMissiles.pushBack(enemyShot);
    game::Trap* const trap = placeTrap(1, 1);
    game::Hero* const buddy = game::Hero::createHero(5, 1, 10.0f);
    layer_->friends.pushBack(buddy);
    game::Droppable* const coin = game::Droppable::createDroppable(4, 1, 0.0f, "coin0.png");
    layer_->coinBodies.pushBack(coin);
    // The effect is put in the batch but on none of the layer's lists.
    engine::Sprite* const effect = engine::Sprite::createWithSpriteFrameName("particle.png");
    engine::Sprite* const marker = engine::Sprite::createWithSpriteFrameName("targeting.png");
    layer_->aimMarker = marker;

    const Watched watched[] = {
        {"monster", sliding(monster), true},  {"hero shot", sliding(shot), true},
        {"enemy shot", sliding(enemyShot), true}, {"trap", sliding(trap), true},
        {"hero", sliding(layer_->hero.get()), true}, {"friend", sliding(buddy), false},
        {"coin", sliding(coin), false},       {"effect", sliding(effect), false},
        {"aim marker", sliding(marker), false},
    };
    int layerTicks = 0;
    // A tick each 0.1 s makes about ten in the paused second; the check for at least nine leaves
    // room for one lost to rounding.
    layer_->schedule([&layerTicks](float) { ++layerTicks; }, 0.1f, "probe");

    layer_->pauseLayer();
    layer_->pauseLayer();  // a second pause changes nothing
    EXPECT_TRUE(layer_->paused);
    std::vector<float> before;
    for (const Watched& w : watched) {
        before.push_back(w.node->getPositionX());
    }
    run(1.0f);
    for (size_t i = 0; i < std::size(watched); ++i) {
        // The limit of 5 is half the distance covered in a second, well clear of rounding on
        // either side.
        const bool moved = watched[i].node->getPositionX() > before[i] + 5.0f;
        EXPECT_EQ(moved, !watched[i].stops) << watched[i].what;
    }
    EXPECT_GE(layerTicks, 9) << "the layer's own schedules go on";

    // One resume ends both pauses.
    layer_->resumeLayer();
    EXPECT_FALSE(layer_->paused);
    // Measured afresh, because the bodies that were not stopped have already moved on by about 10.
    for (size_t i = 0; i < std::size(watched); ++i) {
        before[i] = watched[i].node->getPositionX();
    }
    run(1.0f);
    for (size_t i = 0; i < std::size(watched); ++i) {
        EXPECT_GT(watched[i].node->getPositionX(), before[i] + 5.0f) << watched[i].what << " after the resume";
    }
}

// Follows one rebirth along a single timeline, with samples at 0.3, 2, 2.96, 3.02 and 3.62 s after
// reviveHero.
TEST_F(PauseReviveTest, RebirthWithoutTrapsStillRisesFlashesAndShowsTheResultAtThreeSeconds)
{
    layer_->pauseLayer();  // the rebirth panel paused the battle
    const float startY = layer_->hero->getPositionY();
    // Opened before the rebirth starts and kept to the end of the test, so the result message is
    // caught whenever it is logged.
    engine::ScopedLogCapture log;
    layer_->reviveHero();

    const auto songs = played();
    EXPECT_NE(std::find(songs.begin(), songs.end(), "Revive_Music.mp3"), songs.end());

    // The catcher: an invisible, huge button over the HUD and the field.
    const auto catchers = hudChildrenAt(1000);
    // Must be fatal: the next line reads the first element, which an empty list does not have.
    ASSERT_EQ(catchers.size(), 1u);
    auto* const catcher = dynamic_cast<engine::ui::Button*>(catchers[0]);
    ASSERT_NE(catcher, nullptr);
    EXPECT_FLOAT_EQ(catcher->getScaleX(), 2000.0f);
    EXPECT_EQ(catcher->getOpacity(), 0);
    const auto stars = hudChildrenAt(3000);
    ASSERT_EQ(stars.size(), 1u);
    engine::Node* const star = stars[0];
    EXPECT_FLOAT_EQ(star->getPositionX(), layer_->winSize.width / 2.0f);
    EXPECT_FLOAT_EQ(star->getPositionY(), layer_->winSize.height * 0.9f);

    run(0.3f);
    EXPECT_FALSE(layer_->isScheduled("refunding")) << "no trap: the trap-to-coin schedule stops at its first step";

    run(1.7f);  // 2 s
    EXPECT_NEAR(layer_->hero->getPositionY(), startY + 20.0f, 0.01f);
    EXPECT_EQ(star->getOpacity(), 255);
    // The baseline for the result popup, taken after the catcher and the star have joined the HUD,
    // so that only later additions raise the count.
    const size_t hudChildren = hud_->getChildrenCount();
    run(0.96f);  // just before 3 s
    EXPECT_FALSE(log.contains("rebirth result"));
    EXPECT_EQ(hud_->getChildrenCount(), hudChildren);
    // Three frames take the clock from 2.96 to 3.02 s, just across the three-second mark.
    run(0.06f);
    EXPECT_NEAR(star->getScaleX(), 1000.0f, 0.01f);
    // The HUD's result is up: logged by a stand-in or added as a popup.
    EXPECT_TRUE(log.contains("rebirth result") || hud_->getChildrenCount() > hudChildren);
    run(0.6f);  // 3.6 s: the hero has faded
    EXPECT_EQ(layer_->hero->getOpacity(), 0);
    EXPECT_TRUE(layer_->paused) << "the rebirth never resumes the battle";
}

TEST_F(PauseReviveTest, RebirthCatcherTakesEveryTouchOfTheField)
{
    layer_->pauseLayer();
    layer_->reviveHero();
    step(kFrame);
    // A tap on the field would otherwise resume the battle.
    for (const Vec2& point : {Vec2{320.0f, 400.0f}, Vec2{5.0f, 5.0f}, Vec2{630.0f, 1130.0f}}) {
        dispatcher().dispatchTouchBegan(point);
        dispatcher().dispatchTouchEnded(point);
        EXPECT_TRUE(layer_->paused) << point.x << "," << point.y;
    }
}

TEST_F(PauseReviveTest, RebirthTurnsSevenTrapsIntoCoinsByOnePointFourSeconds)
{
    // Both corners of the area count: columns 0 to 6 of row 1 hold exactly the seven traps placed
    // below.
    layer_->trapAreaStart = Vec2{0.0f, 1.0f};
    layer_->trapAreaEnd = Vec2{6.0f, 1.0f};
    for (int column = 0; column < 7; ++column) {
        placeTrap(column, 1);
    }
    layer_->pauseLayer();
    layer_->reviveHero();
    // Traps go one by one at 0.2 s intervals: the first at 0.2 s, the sixth at 1.2 s, the seventh
    // at 1.4 s. Each sample falls one frame after such a moment, so the count has already changed.
    run(0.22f);
    EXPECT_EQ(layer_->traps.size(), 6u);
    run(1.0f);  // 1.22 s
    EXPECT_EQ(layer_->traps.size(), 1u);
    run(0.2f);  // 1.42 s: the last coin, before the flash reaches full size
    EXPECT_TRUE(layer_->traps.empty());
    run(0.2f);  // the next step finds nothing and stops
    EXPECT_FALSE(layer_->isScheduled("refunding"));
}

TEST_F(PauseReviveTest, RebirthGlowsTurnBehindTheHeroAndFade)
{
    layer_->reviveHero();
    std::vector<engine::Node*> glows;
    for (engine::Node* child : layer_->hero->getChildren()) {
        // The z and the scale together single out the glows from whatever other children the hero
        // has.
        if (child->getLocalZOrder() == -1 && child->getScaleX() > 1.4f) {
            glows.push_back(child);
        }
    }
    ASSERT_EQ(glows.size(), 2u);
    EXPECT_FLOAT_EQ(glows[0]->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(glows[1]->getScaleX(), 1.9f);
    for (engine::Node* glow : glows) {
        EXPECT_EQ(glow->getOpacity(), 50);
        EXPECT_EQ(glow->getColor(), (engine::Color3B{255, 255, 0}));
    }
    run(0.5f);
    // Half a second gives 180 degrees one way and 90 the other, so the smaller glow turns at 360
    // degrees a second and the larger at 180 in the opposite direction.
    EXPECT_NEAR(glows[0]->getRotation(), 180.0f, 1.0f);
    EXPECT_NEAR(glows[1]->getRotation(), -90.0f, 1.0f);
    // Brings the clock to 6.1 s. The stored pointers are read again afterwards, so the glows have
    // to fade in place and stay children of the hero.
    run(5.6f);
    for (engine::Node* glow : glows) {
        EXPECT_EQ(glow->getOpacity(), 0);
    }
}

} // namespace
} // namespace battle_lifecycle
