/*
 * Checks the thirteen trap kinds: their power, starting values, timers, animations and boxes. Two
 * clocks are at work and the cases step them separately: Update(dt) counts down cooldownTimer and
 * activeTimer, while director frames run actions and schedules. OnFire starts a new cool-down or
 * fuse and plays the effect, and some kinds clear ready later through an action, so a case may
 * need both clocks or just one. Timers start with a random stagger, which the cases overwrite,
 * wait out or bound. The fixture swaps the asset root for the test assets and restores it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/actors/Bomb.h"
#include "game/actors/Cactus.h"
#include "game/actors/Fire.h"
#include "game/actors/Flask.h"
#include "game/actors/Freezer.h"
#include "game/actors/GasBurner.h"
#include "game/actors/Hand.h"
#include "game/actors/IceBall.h"
#include "game/actors/MaceBall.h"
#include "game/actors/Spike.h"
#include "game/actors/TopSpike.h"
#include "game/actors/Trap.h"
#include "game/actors/TrapFactory.h"
#include "game/actors/Wall.h"
#include "game/actors/WallSpike.h"

namespace {

using engine::Rect;
using engine::RefPtr;
using engine::Vec2;
using game::Trap;
using game::TrapFactory;

// The physics tick's step.
constexpr float kTick = 0.023f;

// Traps on their own in a running scene, with the real atlas and animation set,
// a seeded random source and the director stepped by hand.
class TrapTest : public ::testing::Test {
protected:
    // The caches must hold frames and animations before a trap is made, since traps look their
    // pictures up by name. The old root and search paths are saved first, because the next lines
    // replace them.
    void SetUp() override
    {
        engine::Director::resetInstance();
        engine::FileUtils& files = *engine::FileUtils::getInstance();
        savedRoot_ = files.getAssetRoot();
        savedPaths_ = files.getSearchPaths();
        files.resetSearchPaths();
        files.setAssetRoot(BH_TEST_ASSET_DIR);
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bhImages.plist"));
        ASSERT_TRUE(engine::AnimationCache::getInstance()->addAnimationsWithFile("animations.plist"));
        // A set seed makes staggers and scattered positions the same on each run of a test.
        engine::Random::instance().seed(7);
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_.get());
        // A frame of zero length lets the director take up the scene without moving any action
        // forward.
        frame(0.0f);
    }
    void TearDown() override
    {
        // The scene and director let go of their nodes first, then the pool, and after that the
        // caches are emptied, so the next test loads from scratch.
        scene_ = nullptr;
        engine::Director::resetInstance();
        engine::AutoreleasePool::current().clear();
        engine::AnimationCache::getInstance()->removeAll();
        engine::SpriteFrameCache::getInstance()->removeAll();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::FileUtils& files = *engine::FileUtils::getInstance();
        files.resetSearchPaths();
        files.setAssetRoot(savedRoot_);
        for (const std::string& path : savedPaths_) {
            files.addSearchPath(path);
        }
    }

    static void frame(float dt) { engine::Director::getInstance()->stepFrame(dt, false); }
    // Frames only: actions and the traps' own schedules run, nobody calls Update.
    static void wait(float seconds)
    {
        // Runs whole ticks and so may overshoot by up to one: wait(1.4f) makes 61 frames, or 1.403
        // s. The cases choose their times with that margin.
        for (float t = 0.0f; t < seconds; t += kTick) {
            frame(kTick);
        }
    }
    // Adds a trap to the scene and keeps it alive past the frame's pool.
    template <class T>
    T* place(T* trap, const Vec2& position = Vec2{100.0f, 100.0f})
    {
        // Traps from create otherwise belong to the autorelease pool, so a case that steps frames
        // has to place the trap it goes on using.
        held_.emplace_back(trap);
        trap->setPosition(position);
        scene_->addChild(trap);
        return trap;
    }
    // Compares with the cached frame of that name, so it tells which picture is on show and not
    // merely that there is one.
    static bool shows(const engine::Sprite& sprite, const char* frameName)
    {
        return sprite.isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
    }

    RefPtr<engine::Scene> scene_;
    std::vector<RefPtr<Trap>> held_;

private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

// ---- powers ----------------------------------------------------------------

TEST_F(TrapTest, PowerByKindAndLevelIncludingSinglePrecisionTruncation)
{
    // The columns of the table below stand for these levels, in this order.
    const int levels[] = {0, 1, 2, 3, 4, 5, 10};
    // The formulas multiply level + 1 and cut off the fraction. MaceBall at level 0 is 2.3 x 1 + 3
    // = 5.3, read as 5; at level 10 it is 2.3 x 11 + 3 = 28.3, read as 28.
    const std::vector<std::vector<int>> table = {
        {3, 5, 8, 10, 13, 15, 28},                 // Spike
        {1, 3, 5, 7, 9, 11, 21},                   // Freezer
        {1, 2, 3, 4, 5, 6, 11},                    // Wall
        {8, 11, 14, 17, 21, 24, 41},               // WallSpike
        {19, 182, 345, 508, 671, 834, 1649},       // Flask: 163 more per level
        {2, 3, 4, 5, 6, 7, 12},                    // GasBurner
        {2, 3, 5, 6, 8, 9, 17},                    // TopSpike
        {9, 15, 21, 28, 34, 40, 72},               // Bomb
        {1, 2, 3, 4, 5, 6, 11},                    // IceBall
        {5, 7, 9, 12, 14, 16, 28},                 // MaceBall
        {3, 4, 6, 7, 9, 10, 18},                   // Fire
        {4, 5, 6, 8, 9, 10, 17},                   // Hand
        {10, 11, 12, 13, 14, 15, 20},              // Cactus
    };
    for (int kind = 0; kind < 13; ++kind) {
        for (size_t i = 0; i < std::size(levels); ++i) {
            Trap* const trap = TrapFactory::createTrap(kind, levels[i]);
            ASSERT_NE(trap, nullptr) << kind;
            EXPECT_EQ(trap->GetPower(), table[static_cast<size_t>(kind)][i])
                << "kind " << kind << " level " << levels[i];
        }
    }

    // Levels where single precision and double precision truncate differently,
    // and the ones a float slip would break.
    struct Case {
        int kind;
        int level;
        int power;
    };
    // At level 999 the flask gives 163 x 1000 - 144 = 162856, the same line that gives 19 at level
    // 0.
    const Case cases[] = {
        {9, 49, 118},  // 2.3f x 50 + 3 is exactly 118 in floats; 117.99999... in doubles
        {9, 99, 233},  // likewise
        {11, 89, 119}, // 1.3f x 90 + 3 = 119.99999 in floats; 120 in doubles
        {11, 9, 16},   // 1.3f x 10 rounds to 13 exactly
        {3, 4, 21},    // 3.3f x 4 + 8 = 21.19999
        {7, 3, 28},    // 6.3f x 4 + 3 = 28.19999
        {4, 999, 162856},
        {0, 999, 2500},
    };
    for (const Case& c : cases) {
        Trap* const trap = TrapFactory::createTrap(c.kind);
        // Written straight to the field, so GetPower is tested apart from the level handling in
        // createTrap.
        trap->level = c.level;
        EXPECT_EQ(trap->GetPower(), c.power) << "kind " << c.kind << " level " << c.level;
    }
}

TEST_F(TrapTest, LevelsOutsideTheRangeNeverReachAFormula)
{
    for (int kind = 0; kind < 13; ++kind) {
        // The results at both ends of the range serve as the reference for out-of-range levels.
        const int atZero = TrapFactory::createTrap(kind, 0)->GetPower();
        const int atMax = TrapFactory::createTrap(kind, Trap::kMaxLevel)->GetPower();

        // createTrap stores the clamped level itself, so the field is in range from the start.
        EXPECT_EQ(TrapFactory::createTrap(kind, -5)->level, 0) << kind;
        EXPECT_EQ(TrapFactory::createTrap(kind, 5000)->level, Trap::kMaxLevel) << kind;

        // The battle writes `level` itself (upgrades); a wild value still reads as clamped.
        Trap* const trap = TrapFactory::createTrap(kind);
        // INT_MAX is the sharpest value: the formulas use level + 1, which would overflow if the
        // clamp came after the addition.
        for (const int wild : {INT_MAX, 1000, INT_MIN, -1}) {
            trap->level = wild;
            EXPECT_EQ(trap->GetPower(), wild > 0 ? atMax : atZero) << "kind " << kind << " level " << wild;
        }
    }
}

// ---- factory and starting state -------------------------------------------

TEST_F(TrapTest, FactoryRefusesKindsOutsideTheTable)
{
    // The values just outside 0 to 12 and the int extremes. Refusal means a null trap, an empty
    // but non-null picture name and a zero cool-down.
    for (const int kind : {-1, 13, 100, INT_MIN, INT_MAX}) {
        EXPECT_EQ(TrapFactory::createTrap(kind), nullptr) << kind;
        EXPECT_STREQ(TrapFactory::pictureOf(kind), "") << kind;
        EXPECT_EQ(TrapFactory::cooldownOf(kind), 0.0f) << kind;
    }
}

TEST_F(TrapTest, EveryKindStartsAsItsRowSays)
{
    // A row's place in the table is its kind, so the order must match the factory's numbering.
    struct Row {
        const char* description;
        const char* picture;
        float cooldown;
        int mount;
        bool ready;
        float activeDuration;
        int energy;
    };
    const Row rows[] = {
        {"Spike", "spike.png", 1.0f, 1, true, 0.0f, 0},
        {"Freezer", "fridge.png", 2.3f, 1, false, 1.5f, 0},
        {"Wall", "wall.png", 1.0f, 1, false, 0.0f, 30},
        {"WallSpike", "spike.png", 2.5f, 3, false, 0.5f, 0},
        {"Flask", "flask.png", 1.0f, 2, false, 0.0f, 19},
        {"GasBurner", "gasBurner.png", 0.3f, 0, false, 0.0f, 0},
        {"TopSpike", "topSpike.png", 2.0f, 2, false, 0.0f, 0},
        {"Bomb", "bomb2.png", 1.0f, 1, true, 1.2f, 0},
        {"IceBall", "iceBall.png", 1.5f, 2, false, 0.0f, 0},
        {"MaceBall", "maceBall.png", 1.0f, 3, true, 0.0f, 0},
        {"Fire", "fire0_0.png", 0.3f, 1, false, 0.0f, 0},
        {"Hand", "hand4.png", 3.3f, 1, false, 0.3f, 0},
        {"Cactus", "heroWeapon18_0.png", 0.5f, 1, true, 0.0f, 0},
    };
    for (int kind = 0; kind < 13; ++kind) {
        const Row& row = rows[kind];
        SCOPED_TRACE(row.description);
        // Checked first, because a trap is made even without its picture and the later comparison
        // would then say little.
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame(row.picture));
        Trap* const trap = TrapFactory::createTrap(kind);
        ASSERT_NE(trap, nullptr);
        EXPECT_STREQ(trap->getDescription(), row.description);
        EXPECT_STREQ(TrapFactory::pictureOf(kind), row.picture);
        EXPECT_TRUE(shows(*trap, row.picture));
        EXPECT_EQ(trap->kind, kind);
        EXPECT_EQ(trap->getTag(), kind);
        EXPECT_EQ(trap->mount, row.mount);
        EXPECT_EQ(trap->cooldown, row.cooldown);
        EXPECT_EQ(trap->ready, row.ready);
        EXPECT_EQ(trap->activeDuration, row.activeDuration);
        EXPECT_EQ(trap->energy, row.energy);
        EXPECT_EQ(trap->level, 0);
        EXPECT_EQ(trap->trapValue, 0);
        EXPECT_FALSE(trap->rolling);
        EXPECT_EQ(trap->GetTargetRect(), Rect());
        // Body defaults come from the constructor, traps included.
        EXPECT_EQ(trap->gravityScale, 1.0f);
        EXPECT_EQ(trap->velocity, (Vec2{0.0f, -100.0f}));
        EXPECT_EQ(trap->bulletSource, -1);
        // Fire, kind 10, stands on its lower edge, so its stretched picture grows upward from the
        // ground.
        EXPECT_EQ(trap->getAnchorPoint(), kind == 10 ? (Vec2{0.5f, 0.0f}) : (Vec2{0.5f, 0.5f}));
    }
    // Only the bomb's cool-down is out of play from the start; its fuse is the long timer.
    Trap* const bomb = TrapFactory::createTrap(7);
    // Update makes a trap ready just when a positive cool-down runs out, so -1 keeps this timer
    // from doing anything; the bomb is ready from the start.
    EXPECT_EQ(bomb->cooldownTimer, -1.0f);
    EXPECT_EQ(bomb->activeTimer, 1000.2f);
}

TEST_F(TrapTest, StartStaggerIsZeroToNineTenthsInTenths)
{
    std::set<int> tenths;
    for (int i = 0; i < 200; ++i) {
        Trap* const trap = game::Freezer::create("fridge.png", 2.3f);
        // Takes off the cool-down of 2.3 and scales by ten, so a start of 2.7 reads as 4.
        const float stagger = (trap->cooldownTimer - 2.3f) * 10.0f;
        const float rounded = std::round(stagger);
        // The stagger must fall on whole tenths, apart from float noise, before it is rounded and
        // collected.
        EXPECT_NEAR(stagger, rounded, 1e-4f);
        tenths.insert(static_cast<int>(rounded));
    }
    EXPECT_EQ(*tenths.begin(), 0);
    EXPECT_EQ(*tenths.rbegin(), 9);
    // Ten different values between 0 and 9 mean that each tenth turned up; 200 draws make a gap
    // very unlikely.
    EXPECT_EQ(tenths.size(), 10u);
}

TEST_F(TrapTest, MissingPictureStillMakesATrapThatRunsItsTimers)
{
    Trap* const trap = game::Wall::create("noSuchPicture.png", 0.1f);
    ASSERT_NE(trap, nullptr);
    EXPECT_EQ(trap->getContentSize(), engine::Size());
    // The longest start is 0.1 + 0.9 = 1 s, or 44 ticks, so 100 leave room while still ending the
    // loop if ready never comes.
    for (int i = 0; i < 100 && !trap->ready; ++i) {
        trap->Update(kTick);
    }
    EXPECT_TRUE(trap->ready);
}

// ---- the cool-down cycle ---------------------------------------------------

TEST_F(TrapTest, FirstReadyComesBetweenOneCooldownAndNineTenthsLater)
{
    // Repeated, because each new trap draws its own stagger.
    for (int i = 0; i < 20; ++i) {
        Trap* const trap = TrapFactory::createTrap(6); // TopSpike, 2 s
        float elapsed = 0.0f;
        // The limit of 10 s keeps a trap that never gets ready from hanging the test.
        while (!trap->ready && elapsed < 10.0f) {
            trap->Update(kTick);
            elapsed += kTick;
        }
        EXPECT_GE(elapsed, 2.0f);
        // The upper bound is 2 s plus the largest stagger of 0.9, plus one tick because ready is
        // noticed at the end of a step.
        EXPECT_LE(elapsed, 2.9f + kTick);
    }
}

TEST_F(TrapTest, UpdateAndOnFireDriveTheBaseCycle)
{
    Trap* const trap = TrapFactory::createTrap(8); // IceBall: base OnFire
    // Set by hand to remove the random stagger; 0.01 - 0.03 then gives -0.02 in both timers.
    trap->cooldownTimer = 0.01f;
    trap->activeTimer = 0.01f;

    // A step longer than what is left: ready at once, both timers overshoot.
    trap->Update(0.03f);
    EXPECT_TRUE(trap->ready);
    EXPECT_FLOAT_EQ(trap->cooldownTimer, -0.02f);
    EXPECT_FLOAT_EQ(trap->activeTimer, -0.02f);

    // Spent timers stay put and ready is never cleared by Update.
    trap->Update(0.5f);
    EXPECT_TRUE(trap->ready);
    EXPECT_FLOAT_EQ(trap->cooldownTimer, -0.02f);
    EXPECT_FLOAT_EQ(trap->activeTimer, -0.02f);

    // The full cool-down again, nothing carried over; the active timer untouched.
    trap->OnFire();
    EXPECT_FALSE(trap->ready);
    // Exactly 1.5 and not 1.48: the overshoot of 0.02 is thrown away, so long steps make the cycle
    // a little longer.
    EXPECT_EQ(trap->cooldownTimer, 1.5f);
    EXPECT_FLOAT_EQ(trap->activeTimer, -0.02f);

    // A cool-down that starts at or below zero never makes a trap ready.
    trap->cooldownTimer = 0.0f;
    for (int i = 0; i < 100; ++i) {
        trap->Update(kTick);
    }
    EXPECT_FALSE(trap->ready);
}

// Kinds that the battle makes act whenever their cool-down is out.
TEST_F(TrapTest, WindowKindsOpenOnTheTickTheCooldownRunsOutAndStayReady)
{
    struct Case {
        int kind;
        float cooldown;
        float window;
    };
    for (const Case c : {Case{1, 2.3f, 1.5f}, Case{11, 3.3f, 0.3f}, Case{3, 2.5f, 0.5f}}) {
        SCOPED_TRACE(c.kind);
        // Placed in the scene, since firing starts actions and frames are stepped along with
        // Update.
        Trap* const trap = place(TrapFactory::createTrap(c.kind));
        std::vector<float> openings;
        float elapsed = 0.0f;
        while (elapsed < 12.0f) {
            trap->Update(kTick);
            elapsed += kTick;
            // Tests the timer and not ready: these kinds keep ready set through OnFire, so ready
            // would let them fire again on the next tick.
            if (trap->cooldownTimer <= 0.0f) {
                trap->OnFire();
                openings.push_back(elapsed);
                EXPECT_EQ(trap->activeTimer, c.window);
                EXPECT_EQ(trap->cooldownTimer, c.cooldown);
                EXPECT_TRUE(trap->ready);
            }
            frame(kTick);
        }
        // The slowest, the hand, opens by 3.3 + 0.9 = 4.2 s at the latest, then near 7.5 and 10.8,
        // so 12 s holds three openings.
        ASSERT_GE(openings.size(), 3u);
        for (size_t i = 1; i < openings.size(); ++i) {
            // The cool-down restarts in full at each opening, so the gap is the cool-down rounded
            // up to whole ticks, at most one tick off.
            EXPECT_NEAR(openings[i] - openings[i - 1], c.cooldown, kTick);
        }
    }
}

TEST_F(TrapTest, FreezerIsOpenAndReadyForItsWindowThenClosedUntilTheNextOpening)
{
    auto* const freezer = place(game::Freezer::create("fridge.png", 2.3f));
    // Half a tick remains, so the single Update below makes it ready whatever stagger it drew.
    freezer->cooldownTimer = kTick / 2.0f;
    freezer->Update(kTick);
    ASSERT_TRUE(freezer->ready);
    freezer->OnFire();
    EXPECT_TRUE(shows(*freezer, "fridgeOpen.png"));

    // Frames alone run the one-shot close; nothing calls Update here.
    wait(1.4f);
    EXPECT_TRUE(freezer->ready);
    EXPECT_TRUE(shows(*freezer, "fridgeOpen.png"));
    // The two waits come to about 1.61 s, past the window of 1.5 s. The closing action, not
    // Update, puts back the picture and clears ready.
    wait(0.2f);
    EXPECT_FALSE(freezer->ready);
    EXPECT_TRUE(shows(*freezer, "fridge.png"));
}

TEST_F(TrapTest, FreezerReleasesTenFrostPuffsThatRemoveThemselves)
{
    auto* const freezer = place(game::Freezer::create("fridge.png", 2.3f));
    const size_t before = scene_->getChildrenCount();
    freezer->OnFire();
    // The puffs become children of the scene, not of the freezer, so the count is taken there.
    ASSERT_EQ(scene_->getChildrenCount(), before + 10);
    const float halfWidth = freezer->getContentSize().width / 2.0f;
    for (engine::Node* const node : scene_->getChildren()) {
        if (node == freezer) {
            continue;
        }
        auto* const puff = dynamic_cast<engine::Sprite*>(node);
        ASSERT_NE(puff, nullptr);
        // The puff picture belongs to the battle's effect set.
        if (engine::SpriteFrameCache::getInstance()->hasSpriteFrame("whiteExplode.png")) {
            EXPECT_TRUE(shows(*puff, "whiteExplode.png"));
        }
        EXPECT_EQ(puff->getColor(), (engine::Color3B{237, 234, 255}));
        EXPECT_EQ(puff->getOpacity(), 50);
        EXPECT_EQ(puff->getScale(), 0.3f);
        // Measured from the freezer's centre: the puffs start 8 to 14 units left of its right
        // edge, slightly above the middle.
        const Vec2 offset = puff->getPosition() - freezer->getPosition();
        EXPECT_GE(offset.x, halfWidth - 14.0f);
        EXPECT_LE(offset.x, halfWidth - 8.0f);
        EXPECT_GE(offset.y, 1.0f);
        EXPECT_LE(offset.y, 3.0f);
    }
    // Each goes after its 2 s of scale and fade; the last starts 0.72 s late.
    wait(1.9f);
    // After about 1.91 s even the first puff is still fading.
    EXPECT_EQ(scene_->getChildrenCount(), before + 10);
    wait(0.9f);
    // About 2.83 s have now passed, beyond the 2.72 s at which the last puff ends, so the scene is
    // back to its old count.
    EXPECT_EQ(scene_->getChildrenCount(), before);
}

TEST_F(TrapTest, TopSpikeHidesForSixTenthsAndClearsReady)
{
    auto* const spike = place(game::TopSpike::create("topSpike.png", 2.0f));
    // Ends because a TopSpike starts with a positive cool-down; the time it takes depends on the
    // stagger.
    while (!spike->ready) {
        spike->Update(kTick);
    }
    spike->OnFire();
    EXPECT_FALSE(spike->ready);
    EXPECT_EQ(spike->cooldownTimer, 2.0f);
    // Hidden at once by OnFire; an action shows it again, so the waits below need frames but no
    // Update.
    EXPECT_FALSE(spike->isVisible());
    wait(0.55f);
    EXPECT_FALSE(spike->isVisible());
    wait(0.1f);
    // 0.55 s and 0.1 s, in whole ticks, make about 0.67 s, just past the 0.6 s of hiding.
    EXPECT_TRUE(spike->isVisible());
}

TEST_F(TrapTest, CactusShootsAtOnceThenEveryCooldown)
{
    // Not placed: this case steps no frames, so the pool does not let go of the trap while it
    // runs.
    Trap* const cactus = TrapFactory::createTrap(12);
    std::vector<float> shots;
    float elapsed = 0.0f;
    for (int i = 0; i < 200; ++i) {
        cactus->Update(kTick);
        if (cactus->ready) {
            cactus->OnFire();
            shots.push_back(elapsed);
        }
        elapsed += kTick;
    }
    ASSERT_GE(shots.size(), 3u);
    // Exactly zero, because a cactus starts ready and elapsed grows after the check.
    EXPECT_EQ(shots[0], 0.0f);
    EXPECT_NEAR(shots[2] - shots[1], 0.5f, kTick);
}

TEST_F(TrapTest, BombFuseIsLitOnceAndBurnsForItsDuration)
{
    auto* const bomb = place(game::Bomb::create("bomb2.png", 1.0f));
    // Untouched: the unlit fuse runs out after 1000.2 s of ticks.
    float elapsed = 0.0f;
    // About 43,500 ticks. The guard of 2000 s ends the loop if the timer stops falling.
    while (bomb->activeTimer > 0.0f && elapsed < 2000.0f) {
        bomb->Update(kTick);
        elapsed += kTick;
    }
    // The allowance covers rounding, which builds up in both the timer and the sum over so many
    // steps.
    EXPECT_NEAR(elapsed, 1000.2f, 0.1f);
    EXPECT_TRUE(bomb->ready);
    EXPECT_EQ(bomb->cooldownTimer, -1.0f);

    // Touched: the battle lights it while the timer is above the fuse length.
    auto* const touched = place(game::Bomb::create("bomb2.png", 1.0f));
    touched->Update(kTick);
    // The condition for lighting: an unlit fuse stands near 1000 s, far above the 1.2 s it burns
    // once lit. That gap tells a lit bomb from an unlit one without a separate flag.
    ASSERT_GT(touched->activeTimer, touched->activeDuration);
    touched->OnFire();
    EXPECT_EQ(touched->activeTimer, 1.2f);
    EXPECT_NE(touched->getActionByTag(0), nullptr);
    // A second contact at once no longer passes the battle's test.
    EXPECT_FALSE(touched->activeTimer > touched->activeDuration);
    elapsed = 0.0f;
    while (touched->activeTimer > 0.0f) {
        touched->Update(kTick);
        elapsed += kTick;
    }
    EXPECT_NEAR(elapsed, 1.2f, kTick);
    EXPECT_TRUE(touched->ready);
}

TEST_F(TrapTest, HandSwellsGrabsAndKeepsReady)
{
    auto* const hand = place(game::Hand::create("hand4.png", 3.3f));
    // Set by hand, so the check after OnFire shows that firing leaves it alone.
    hand->ready = true;
    hand->OnFire();
    EXPECT_TRUE(hand->ready);
    EXPECT_EQ(hand->activeTimer, 0.3f);
    EXPECT_EQ(hand->cooldownTimer, 3.3f);
    wait(0.12f);
    // The swelling has reached its peak after six ticks, 0.138 s, and stays there for the grab.
    EXPECT_NEAR(hand->getScaleX(), 1.3f, 1e-4f);
    EXPECT_NEAR(hand->getScaleY(), 1.3f, 1e-4f);
    wait(1.6f);
    EXPECT_EQ(hand->getScale(), 1.0f);
    // The grab animation plays once and rests on the hand's own picture.
    EXPECT_TRUE(shows(*hand, "hand4.png"));
}

// ---- placement animations --------------------------------------------------

TEST_F(TrapTest, OnPlacedPopsInAndLandsWithDust)
{
    Trap* const spike = place(TrapFactory::createTrap(0));
    // Counted after the trap joined the scene, so the difference at the end is the dust alone.
    const size_t before = scene_->getChildrenCount();
    spike->OnPlaced();
    wait(0.2f);
    // The pop-in overshoots to 1.3 before it settles.
    EXPECT_NEAR(spike->getScaleX(), 1.3f, 0.01f);
    wait(0.55f);
    // Compared exactly: the last action has to end on the trap's own scale, or placed traps would
    // stay slightly off size.
    EXPECT_EQ(spike->getScaleX(), 1.0f);
    EXPECT_EQ(spike->getScaleY(), 1.0f);
    EXPECT_EQ(scene_->getChildrenCount(), before + 4); // the landing dust
}

TEST_F(TrapTest, FlaskHasNoPopInAndNoDust)
{
    Trap* const flask = place(TrapFactory::createTrap(4));
    const size_t before = scene_->getChildrenCount();
    flask->OnPlaced();
    // Checked straight after OnPlaced, so even an action that ends quickly would be noticed.
    EXPECT_EQ(flask->getNumberOfRunningActions(), 0u);
    wait(1.0f);
    EXPECT_EQ(flask->getScale(), 1.0f);
    EXPECT_EQ(scene_->getChildrenCount(), before);
}

TEST_F(TrapTest, FireStandsStretchedPopsFromThatScaleAndDropsTen)
{
    auto* const fire = place(game::Fire::create("fire0_0.png", 0.3f), Vec2{100.0f, 100.0f});
    // The stretch belongs to the fire from creation on, so any later scaling has to start from 1.2
    // by 2 and come back to it.
    EXPECT_EQ(fire->getScaleX(), 1.2f);
    EXPECT_EQ(fire->getScaleY(), 2.0f);
    fire->OnPlaced();
    // Placing lowers the fire by ten, from 100 to 90, at once and not through an action.
    EXPECT_EQ(fire->getPositionY(), 90.0f);
    const float halfWidth = fire->getContentSize().width / 2.0f;
    EXPECT_EQ(fire->flameLeft->getPosition(), (Vec2{halfWidth - 3.0f, -1.0f}));
    EXPECT_EQ(fire->flameRight->getPosition(), (Vec2{halfWidth + 3.0f, -1.0f}));
    EXPECT_EQ(fire->flameLeft->getAnchorPoint(), (Vec2{0.5f, 0.0f}));
    EXPECT_NE(fire->getActionByTag(0), nullptr);
    EXPECT_NE(fire->flameLeft->getActionByTag(0), nullptr);
    EXPECT_NE(fire->flameRight->getActionByTag(0), nullptr);
    wait(0.2f);
    // The pop multiplies the fire's own scale: 1.2 x 1.3 = 1.56 and 2 x 1.3 = 2.6. A pop to a
    // plain 1.3 would lose the stretch.
    EXPECT_NEAR(fire->getScaleX(), 1.56f, 0.01f);
    EXPECT_NEAR(fire->getScaleY(), 2.6f, 0.02f);
    wait(0.55f);
    EXPECT_EQ(fire->getScaleX(), 1.2f);
    EXPECT_EQ(fire->getScaleY(), 2.0f);
}

TEST_F(TrapTest, GasBurnerCarriesThreeBurningFlamesAboveItsMiddle)
{
    auto* const burner = place(game::GasBurner::create("gasBurner.png", 0.3f));
    const engine::Size size = burner->getContentSize();
    // In the burner's own coordinates: the feet of the flames stand 4 units above its middle, at
    // -5, 0 and 5 from the centre line.
    const float y = size.height / 2.0f + 4.0f;
    const std::pair<game::Droppable*, float> flames[] = {
        {burner->flameCentre, 0.0f}, {burner->flameLeft, -5.0f}, {burner->flameRight, 5.0f}};
    for (const auto& [flame, dx] : flames) {
        ASSERT_NE(flame, nullptr);
        EXPECT_EQ(flame->getParent(), burner);
        EXPECT_EQ(flame->getPosition(), (Vec2{size.width / 2.0f + dx, y}));
        EXPECT_EQ(flame->getAnchorPoint(), (Vec2{0.5f, 0.0f}));
        EXPECT_NE(flame->getActionByTag(0), nullptr);
    }
    // Placing starts animations on the burner, and the flames must still be burning afterwards.
    burner->OnPlaced();
    for (const auto& [flame, dx] : flames) {
        EXPECT_NE(flame->getActionByTag(0), nullptr);
    }
}

TEST_F(TrapTest, IceBallsFloatInClosedLoopsAroundTheirStart)
{
    auto* const ice = place(game::IceBall::create("iceBall.png", 1.5f));
    const engine::Size size = ice->getContentSize();
    // Fatal, because the loop below looks the balls up by index.
    ASSERT_EQ(ice->getChildrenCount(), 10u);
    std::vector<Vec2> starts;
    for (engine::Node* const ball : ice->getChildren()) {
        const Vec2 p = ball->getPosition();
        EXPECT_GE(p.x, size.width / 2.0f - 4.0f);
        EXPECT_LE(p.x, size.width / 2.0f + 5.0f);
        EXPECT_GE(p.y, size.height / 2.0f);
        EXPECT_LE(p.y, size.height / 2.0f + 9.0f);
        EXPECT_EQ(ball->getOpacity(), 200);
        // Kept in the order of the children, so starts[b] belongs to child b later on.
        starts.push_back(p);
    }
    // Ten seconds of bobbing never drifts away: each loop sums to nothing.
    for (int i = 0; i < 430; ++i) {
        // 430 ticks make about 9.9 s, long enough for a loop that did not close to drift out of
        // its bounds.
        frame(kTick);
        for (size_t b = 0; b < starts.size(); ++b) {
            const Vec2 d = ice->getChildren()[b]->getPosition() - starts[b];
            // Balls sway up to 4 units to either side and sink up to 8 below their start without
            // rising above it; the extra 0.01 is for rounding.
            ASSERT_LE(std::fabs(d.x), 4.01f) << b;
            ASSERT_LE(d.y, 0.01f) << b;
            ASSERT_GE(d.y, -8.01f) << b;
            // Early in the first step (every step lasts at least 0.5 s): even balls
            // sway right and odd ones left, and all of them sink first.
            if (i == 3) {
                EXPECT_EQ(d.x > 0.0f, b % 2 == 0) << b << " dx " << d.x;
                // Needed as well, because an odd ball that stood still would pass the check above.
                EXPECT_NE(d.x, 0.0f) << b;
                EXPECT_LT(d.y, 0.0f) << b;
            }
        }
    }
}

// ---- boxes -----------------------------------------------------------------

TEST_F(TrapTest, TargetRectIsTheAttackRectUnlessAMaceRolls)
{
    Trap* const wall = TrapFactory::createTrap(2);
    // The numbers are x, y, width and height, and they come back unchanged for a trap that does
    // not roll.
    wall->SetAttackRect(92, -8, 16, 16);
    EXPECT_EQ(wall->GetTargetRect(), (Rect{92.0f, -8.0f, 16.0f, 16.0f}));

    auto* const mace = place(game::MaceBall::create("maceBall.png", 1.0f));
    mace->SetAttackRect(92, 92, 16, 16);
    // A proposal away from the attack rectangle: it must be ignored until rolling is set.
    mace->desiredPosition = Vec2{130.0f, 60.0f};
    EXPECT_EQ(mace->GetTargetRect(), (Rect{92.0f, 92.0f, 16.0f, 16.0f}));
    mace->rolling = true;
    const float half = mace->getContentSize().height / 2.0f;
    // The box now follows the proposed position, 8 to either side of x: 130 - 8 = 122, with a
    // width of 16. Its bottom lies half the picture's height below y = 60.
    EXPECT_EQ(mace->GetTargetRect(), (Rect{122.0f, 60.0f - half, 16.0f, 32.0f}));
}

// Frame sizes decide whether a placed picture fits the rectangle it attacks in.
TEST_F(TrapTest, PlacedPicturesSitOnTheirCell)
{
    const Vec2 c{200.0f, 88.0f}; // a cell centre: the cell runs from c.y - 8 to c.y + 8
    struct Case {
        int kind;
        const char* name;
        float bottom; // relative to c.y; the top when `hanging`
        bool hanging;
    };
    for (const Case k : {Case{2, "Wall", -8.0f, false}, Case{7, "Bomb", -8.0f, false},
                         Case{6, "TopSpike", 8.0f, true}}) {
        SCOPED_TRACE(k.name);
        Trap* const trap = TrapFactory::createTrap(k.kind);
        const float h = trap->getContentSize().height;
        // A missing picture would have no height, and the placing below would then prove nothing.
        ASSERT_GT(h, 0.0f);
        // Positions are centres, so a standing trap goes half its height above the cell's floor,
        // 80 here, and a hanging one half its height below the ceiling at 96.
        trap->setPosition(c + Vec2{0.0f, k.hanging ? 8.0f - h / 2.0f : h / 2.0f - 8.0f});
        const Rect box = trap->getBoundingBox();
        if (k.hanging) {
            EXPECT_FLOAT_EQ(box.origin.y + box.size.height, c.y + k.bottom);
        } else {
            EXPECT_FLOAT_EQ(box.origin.y, c.y + k.bottom);
        }
        EXPECT_LE(box.size.width, 16.0f);
    }

    // The burner's plate stays inside its cell and its flames rise into the cell above,
    // where its attack rectangle lies.
    auto* const burner = place(game::GasBurner::create("gasBurner.png", 0.3f), c + Vec2{0.0f, 3.0f});
    const Rect plate = burner->getBoundingBox();
    // The plate's top may not pass 96, the upper edge of its own cell.
    EXPECT_LE(plate.origin.y + plate.size.height, c.y + 8.0f);
    const Rect flame = burner->flameCentre->getBoundingBox();
    // The flame's box is in the burner's coordinates, so the plate's corner is added to bring it
    // into the scene's.
    const float flameTop = plate.origin.y + flame.origin.y + flame.size.height;
    // The cell above runs from 96 to 112; the flames have to reach at least its middle, 104.
    EXPECT_GE(flameTop, c.y + 16.0f);
}

TEST_F(TrapTest, WallSpikeBladeThrustsTheLegsWidthAndComesBack)
{
    const Vec2 c{200.0f, 88.0f};
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "thrust right" : "thrust left");
        auto* const trap = place(game::WallSpike::create("spike.png", 2.5f), c);
        trap->SetDirection(right);
        const engine::Size size = trap->getContentSize();
        const float legsWidth = trap->legsSprite->getContentSize().width;
        // The edge of the cell on the wall's side, in the trap's own coordinates: 8 left of the
        // middle for a thrust to the right, 8 right of it otherwise.
        const float base = size.width / 2.0f + (right ? -8.0f : 8.0f);
        const float side = right ? 1.0f : -1.0f;

        EXPECT_EQ(trap->thrustRight, right);
        // Anchored on the wall's side, so stretching the legs makes them grow away from the wall
        // instead of both ways.
        EXPECT_EQ(trap->legsSprite->getAnchorPoint(), (Vec2{right ? 0.0f : 1.0f, 0.5f}));
        EXPECT_EQ(trap->spikeSprite->getAnchorPoint(), (Vec2{right ? 0.0f : 1.0f, 0.5f}));
        EXPECT_EQ(trap->legsSprite->getPosition(), (Vec2{base, size.height / 2.0f}));
        // At rest the legs are squeezed to 3 units, and the blade sits 3 from the base, at their
        // end.
        EXPECT_FLOAT_EQ(trap->legsSprite->getScaleX(), 3.0f / legsWidth);
        EXPECT_EQ(trap->spikeSprite->getPosition(), (Vec2{base + side * 3.0f, size.height / 2.0f}));
        EXPECT_EQ(trap->spikeSprite->isFlippedX(), right);

        trap->OnFire();
        EXPECT_EQ(trap->activeTimer, 0.5f);
        EXPECT_EQ(trap->cooldownTimer, 2.5f);
        wait(0.3f);
        // Fully out, the legs have their natural width and the blade has moved to their far end,
        // so the two stay joined.
        EXPECT_EQ(trap->spikeSprite->getPosition(), (Vec2{base + side * legsWidth, size.height / 2.0f}));
        EXPECT_EQ(trap->legsSprite->getScaleX(), 1.0f);

        // Thrust right from the wall on the left, the blade's tip reaches the right
        // edge of its attack rectangle (c.x - 12 .. c.x + 20).
        if (right) {
            const Rect blade = trap->spikeSprite->getBoundingBox();
            // c.x less half the trap's width is its left edge in the scene; the blade's box is
            // measured from there.
            const float tip = c.x - size.width / 2.0f + blade.origin.x + blade.size.width;
            EXPECT_FLOAT_EQ(tip, c.x + 20.0f);
        }

        wait(2.0f);
        // Back at the resting offset of 3 and the same squeezed legs, so the next thrust starts
        // from the same pose.
        EXPECT_EQ(trap->spikeSprite->getPosition(), (Vec2{base + side * 3.0f, size.height / 2.0f}));
        EXPECT_FLOAT_EQ(trap->legsSprite->getScaleX(), 3.0f / legsWidth);
    }
}

} // namespace
