/*
 * Checks the hero on top of the plain body: its weapon and where it sits on each side, its boxes,
 * its landing and footstep sounds, its hat flag and its shield. A recording audio engine takes the
 * place of the real one, so sounds are counted from its call list. Timed behaviour is driven by
 * stepping frames by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/storage/KeyValueStore.h"
#include "game/actors/Hero.h"
#include "game/services/GameManager.h"
#include "tests/game/actors/ActorFixture.h"
#include "tests/support/ScratchStore.h"

namespace {

using engine::Vec2;
using game::Hero;

class HeroTest : public actortest::ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(store_.open("bh-hero"));
        auto recording = std::make_unique<engine::RecordingAudioEngine>();
        // Kept before ownership moves to AudioEngine; the pointer is good until TearDown installs
        // null.
        audio_ = recording.get();
        engine::AudioEngine::install(std::move(recording));
        game::GameManager::getInstance()->setSoundVolumn(1.0f);
        // Drops whatever the setup itself recorded, so counts start from zero in each test.
        audio_->clearCalls();
    }
    void TearDown() override
    {
        // The scene and its actors go first, while the game manager, audio engine and store they
        // may call are still there.
        ActorFixture::TearDown();
        game::GameManager::destroyInstanceForTests();
        engine::AutoreleasePool::current().clear();
        engine::AudioEngine::install(nullptr);
        store_.close();
    }

    Hero* hero(int id)
    {
        Hero* const h = Hero::createHero(id, 1, 10.0f);
        scene->addChild(h);
        h->setPosition(100.0f, 50.0f);
        return h;
    }

    int footsteps() const
    {
        int n = 0;
        for (const engine::AudioCall& call : audio_->calls()) {
            // rfind with position 0 tests for a prefix, so any effect file whose name starts with
            // footStep counts.
            n += call.name == "playEffect" && call.file.rfind("footStep", 0) == 0 ? 1 : 0;
        }
        return n;
    }

    testsupport::ScratchStore store_;
    engine::RecordingAudioEngine* audio_ = nullptr;
};

TEST_F(HeroTest, CreateGivesTheHeroItsDefaults)
{
    Hero* const h = hero(2);
    EXPECT_EQ(h->getTag(), 2);
    EXPECT_EQ(h->energy, 1);
    EXPECT_EQ(h->speed, 10);
    EXPECT_TRUE(shows(*h, "hero15_0.png"));
    // Anchored at the bottom centre, so the hero's position marks its feet.
    EXPECT_EQ(h->getAnchorPoint(), (Vec2{0.5f, 0.0f}));
    EXPECT_EQ(h->weapon, nullptr);
    EXPECT_EQ(h->shieldPoints, 0);
    EXPECT_FALSE(h->isScheduled("changeWeapon"));
    EXPECT_TRUE(hero(4)->isScheduled("changeWeapon"));
}

TEST_F(HeroTest, EachHeroHoldsItsWeaponAtItsOffsets)
{
    struct Case {
        int weapon;
        const char* picture;
        Vec2 left;
        Vec2 right;
    };
    // Each row gives the weapon position facing left, then right. The last id, 42, stands for an
    // unlisted weapon: it gets the picture of weapon 0 with the offsets (15, 5) and (3, 5).
    const Case cases[] = {
        {0, "heroWeapon0_0.png", {16, 4}, {4, 4}},  {1, "spike.png", {12, 4}, {5, 4}},
        {2, "iceBall.png", {18, 4}, {6, 4}},        {3, "fire0_0.png", {13, 7}, {8, 7}},
        {4, "heroWeapon0_0.png", {15, 5}, {3, 5}},  {5, "heroWeapon2_0.png", {15, 5}, {3, 5}},
        {6, "heroWeapon13_0.png", {15, 5}, {3, 5}}, {7, "heroWeapon0_0.png", {15, 5}, {3, 5}},
        {8, "heroWeapon3_0.png", {15, 5}, {3, 5}},  {9, "heroWeapon11_0.png", {15, 5}, {3, 5}},
        {42, "heroWeapon0_0.png", {15, 5}, {3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        // Hero 4 has the changeWeapon schedule, so weapon 4 is tried on hero 0, where nothing
        // cycles it.
        Hero* const h = hero(c.weapon == 4 ? 0 : c.weapon);
        h->setWeapon(c.weapon);
        ASSERT_NE(h->weapon, nullptr);
        EXPECT_EQ(h->weapon->getParent(), h);
        EXPECT_EQ(h->weapon->getTag(), c.weapon);
        EXPECT_TRUE(shows(*h->weapon, c.picture));
        // Until the first turn the weapon sits at the hero's origin.
        EXPECT_EQ(h->weapon->getPosition(), (Vec2{0.0f, 0.0f}));
        // Only weapon 3 is animated, by an action with tag 0.
        EXPECT_EQ(h->weapon->getActionByTag(0) != nullptr, c.weapon == 3);
        h->setFlippedX(true);
        EXPECT_EQ(h->weapon->getPosition(), c.left);
        // The weapon is held by its right edge when the hero faces left and by its left edge when
        // it faces right.
        EXPECT_EQ(h->weapon->getAnchorPoint(), (Vec2{1.0f, 0.5f}));
        h->setFlippedX(false);
        EXPECT_EQ(h->weapon->getPosition(), c.right);
        EXPECT_EQ(h->weapon->getAnchorPoint(), (Vec2{0.0f, 0.5f}));
        EXPECT_GT(h->getScaleX(), 0.0f);
    }
}

TEST_F(HeroTest, TheMascotCyclesItsWeaponPictureEveryFifthOfASecond)
{
    Hero* const h = hero(4);
    h->setWeapon(4);
    struct Step {
        const char* picture;
        bool animated;
        Vec2 left;
        Vec2 right;
    };
    // Index 4 keeps the fire picture's offsets; index 0 brings back the plain ones.
    const Step steps[] = {
        {"spike.png", false, {12, 4}, {5, 4}},         {"iceBall.png", false, {18, 4}, {6, 4}},
        {"fire0_0.png", true, {13, 7}, {8, 7}},        {"heroWeapon0_0.png", false, {13, 7}, {8, 7}},
        {"heroWeapon0_0.png", false, {16, 4}, {4, 4}}, {"spike.png", false, {12, 4}, {5, 4}},
    };
    // The first tick moves the cycle on to 1; six ticks then give 1, 2, 3, 4, 0, 1, wrapping after
    // 4.
    int index = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(index);
        frame(0.2f);
        EXPECT_EQ(h->weaponCycle, index % 5);
        EXPECT_EQ(h->weapon->getTag(), index % 5);
        // While animated, the picture depends on how far the animation has run, so only the
        // running action is checked.
        if (!s.animated) {
            EXPECT_TRUE(shows(*h->weapon, s.picture));
        }
        EXPECT_EQ(h->weapon->getActionByTag(0) != nullptr, s.animated);
        EXPECT_EQ(h->weaponOffsetFlipped, s.left);
        EXPECT_EQ(h->weaponOffset, s.right);
        ++index;
    }
    // The weapon moves only at the next turn.
    const Vec2 before = h->weapon->getPosition();
    // This tick selects weapon 2 with new offsets, but the sprite stays put until setFlippedX
    // applies them.
    frame(0.2f);
    EXPECT_EQ(h->weapon->getPosition(), before);
    h->setFlippedX(true);
    EXPECT_EQ(h->weapon->getPosition(), h->weaponOffsetFlipped);
}

TEST_F(HeroTest, BoxesStartAtTheCentreLine)
{
    Hero* const h = hero(0);
    h->desiredPosition = Vec2{40.0f, 60.0f};
    const engine::Rect hit = h->demageBoundingBox();
    // The hit box begins at the hero's own x and runs right to 110; nothing left of 100 belongs to
    // it.
    EXPECT_EQ(hit.origin, (Vec2{100.0f, 50.0f}));
    EXPECT_EQ(hit.size, (engine::Size{10.0f, 20.0f}));
    const engine::Rect tile = h->collisionBoundingBox();
    // The tile box follows the proposal and starts 4 to its left: 40 - 4 = 36.
    EXPECT_EQ(tile.origin, (Vec2{36.0f, 60.0f}));
    EXPECT_EQ(tile.size, (engine::Size{10.0f, 24.0f}));
    // A monster box touching only the left half misses.
    const engine::Rect leftHalf{94.0f, 50.0f, 5.0f, 10.0f};
    // The box ends at 94 + 5 = 99, short of the hit box's edge at 100.
    EXPECT_FALSE(hit.intersectsRect(leftHalf));
    // 9 is half of the 18 point picture height, taken off although the position marks the feet.
    EXPECT_EQ(h->getGravityPosition(), (Vec2{100.0f, 50.0f - 9.0f + 8.0f}));
}

TEST_F(HeroTest, LandingPlaysTwoFootstepsAtOnceAndOneALittleLater)
{
    Hero* const h = hero(0);
    h->velocity = Vec2{0.0f, -50.0f};
    const size_t puffsBefore = scene->getChildrenCount();
    h->onLanded();
    EXPECT_TRUE(h->onGround);
    EXPECT_EQ(h->animState, 0);
    EXPECT_EQ(footsteps(), 2);
    EXPECT_EQ(scene->getChildrenCount(), puffsBefore + 4);
    frame(0.02f);
    EXPECT_EQ(footsteps(), 2);
    // The third step falls between 0.02 and 0.05 seconds after landing, and the long frame below
    // shows that it does not repeat.
    frame(0.03f);
    EXPECT_EQ(footsteps(), 3);
    frame(0.5f);
    EXPECT_EQ(footsteps(), 3);

    // Sideways speed at the moment of landing selects state 1 instead of 0.
    h->velocity.x = 3.0f;
    h->onLanded();
    EXPECT_EQ(h->animState, 1);
}

TEST_F(HeroTest, TheHatFlagFollowsTheFallAndTheFootstepsStopOnRequest)
{
    Hero* const h = hero(0);
    h->runHatCheck();
    // A fall of 1 is too slow to raise the flag and one of 2 is enough, so the limit lies between
    // them.
    h->velocity.y = -1.0f;
    frame(0.1f);
    EXPECT_FALSE(h->hatFlag);
    h->velocity.y = -2.0f;
    frame(0.1f);
    EXPECT_TRUE(h->hatFlag);
    h->onJumped();
    EXPECT_FALSE(h->hatFlag);

    h->startFootStep();
    EXPECT_TRUE(h->footstepsRunning);
    // Cleared after the start, so only the sound of the next tick is counted.
    audio_->clearCalls();
    frame(0.1f);
    EXPECT_EQ(footsteps(), 1);
    h->stopFootStep();
    EXPECT_FALSE(h->footstepsRunning);
    frame(0.5f);
    EXPECT_EQ(footsteps(), 1);
}

TEST_F(HeroTest, TheShieldBlinksAtOnePointAndGoesAtZero)
{
    Hero* const h = hero(0);
    h->setShield();
    ASSERT_NE(h->shieldSprite, nullptr);
    EXPECT_EQ(h->shieldPoints, 2);
    EXPECT_EQ(h->shieldSprite->getLocalZOrder(), 100);
    EXPECT_EQ(h->shieldSprite->getPosition(), (Vec2{5.0f, 13.0f}));
    const size_t actions = h->shieldSprite->getNumberOfRunningActions();
    h->demageShield();
    EXPECT_EQ(h->shieldPoints, 1);
    // At one point left the blink is added to the actions already running on the shield.
    EXPECT_EQ(h->shieldSprite->getNumberOfRunningActions(), actions + 1);
    h->demageShield();
    // At zero the sprite is removed from the hero and the pointer cleared, so it can't be used
    // after that.
    EXPECT_EQ(h->shieldSprite, nullptr);
    EXPECT_EQ(h->getChildrenCount(), 0u);
}

} // namespace
