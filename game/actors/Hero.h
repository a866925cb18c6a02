#pragma once

#include "engine/base/Geometry.h"
#include "game/actors/Droppable.h"

namespace game {

// The player's hero and every friend hero: a body holding a weapon picture,
// with its own boxes, footsteps and landing dust; hero 4 cycles its weapon picture.
class Hero : public Droppable {
public:
    // Node tag = the HeroId; picture "hero15_0.png" until the battle sets the hero's own.
    static Hero* createHero(int hero, int energy, float speed);
    bool init(int hero, int energy, float speed);

    void setWeapon(int weapon);
    void setWeaponPos();
    void changeWeapon(float dt);

    void setFlippedX(bool flipped) override;
    void updatePosition(float dt) override;
    float getCurrentY() const override;
    void onLanded() override;
    void onJumped() override;
    engine::Rect demageBoundingBox() const override;
    engine::Rect collisionBoundingBox() const override;
    engine::Vec2 getGravityPosition() const override;

    void runHatCheck();
    void hatCheck(float dt);
    void setRestOfBodyPart() {}
    void setColorTo(const engine::Color3B&) {}

    void setShield();
    void demageShield();

    void startFootStep();
    void stopFootStep();
    void stepSound(float dt);

    void startWalkingAnimation();
    void stopAnimationAndStand();
    void stopAndStand();

    // Reached by nothing in the battle.
    void tumbleAnimation();
    void runFireAnimation();
    void updatePositionForSuperBoard(float dt, bool jump, bool left, bool right);
    void getInTheVehicle(int vehicle, engine::Sprite* sprite);
    void getOutTheVehicle() {}
    void setGun() {}
    void setAppleWorm() {}
    void appleWormBlink() {}
    void appleWormDone() {}
    void goLeft();
    void goRight();
    void jump();

    const char* getDescription() const override { return "Hero"; }

    engine::Vec2 weaponOffsetFlipped{15.0f, 5.0f};
    engine::Vec2 weaponOffset{3.0f, 5.0f};
    // Children of the hero.
    Droppable* weapon = nullptr;
    float fireInterval = 0.0f;
    engine::Sprite* shadow = nullptr;
    bool hatFlag = false;
    int shieldPoints = 0;
    engine::Sprite* shieldSprite = nullptr;
    bool footstepsRunning = false;
    int weaponCycle = 0;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Hero() = default;
    ~Hero() override = default;
};

} // namespace game
