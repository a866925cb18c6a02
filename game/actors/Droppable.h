#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"

namespace game {

class MovingPlatform;

// The battle's moving body: a sprite-sheet picture plus the physics state the
// battle's tick works on, hit points with an optional energy bar, the boxes
// for tiles, hits and pick-up, and small effects. A body never moves itself:
// a motion step proposes `desiredPosition`, the battle resolves and places it.
class Droppable : public engine::Sprite {
public:
    static Droppable* createDroppable(int tag, int energy, float speed, const char* frameName);
    // Also runs `animationName` once.
    static Droppable* createDroppable(int tag, int energy, float speed, const char* frameName,
                                      const char* animationName);
    static Droppable* createDroppable(int tag, int energy, float speed, const char* frameName,
                                      const char* animationName, bool loop);

    // Picture from the sheet, energy and maxEnergy, node tag, speed (truncated),
    // gravityScale 1, bulletSource -1.
    bool init(int tag, int energy, float speed, const char* frameName);

    // ---- hooks (in this order after the sprite's) -------------------------
    // Mirrors by the sign of the x scale; the energy bar is mirrored back.
    virtual void setFlippedX(bool left);
    // The land step: gravity, walking, jumping, limits, the 2x game speed.
    virtual void updatePosition(float dt);
    virtual float getCurrentY() const;
    virtual void onLanded();
    virtual void onJumped();
    virtual void encounteredWall();
    virtual void encounteredCliff();
    virtual engine::Rect demageBoundingBox() const;
    virtual engine::Rect collisionBoundingBox() const;
    virtual engine::Rect collectBoundingBox() const;
    virtual engine::Vec2 getGravityPosition() const;
    virtual void runSchedule();

    // ---- other motion steps -----------------------------------------------
    void updatePositionForStraight(float dt);
    void updatePositionWithoutAccel(float dt);
    void updatePositionToFlyToFollowTarget(float dt);
    void updatePositionForBouncing(float dt);

    // ---- energy, targets, animation ---------------------------------------
    void showEnergy();
    void setTarget(Droppable* body);
    void findTarget(Droppable* body, float range);
    // Stops the tag-0 action and runs the cached animation as the new tag-0 action.
    void runAnimation(const char* name, bool loop);
    void jumpAnimation();
    void fireAnimationDone(engine::Node* node);
    // End-of-action callback: removes `node` from its parent with clean-up.
    void spriteMoveDone(engine::Node* node);

    // ---- hit blinking and dust --------------------------------------------
    void blinkForAWhile();
    void blinking(float dt);
    void addDirt();
    void addJumpingDirt();
    void addLandingDirt();
    void setInWater(bool water);

    static engine::Rect RectOffset(const engine::Rect& rect, float dx, float dy);
    static engine::Rect RectInset(const engine::Rect& rect, float dx, float dy);

    const char* getDescription() const override { return "Droppable"; }

    // ---- members, in this order -------------------------------------------
    float waterAcceleration = 100.0f;
    float waterMaxSpeedX = 50.0f;
    float waterGravity = 100.0f;
    float waterJumpSpeed = 90.0f;
    float waterMaxSpeedY = 60.0f;
    engine::Vec2 velocity{0.0f, -100.0f};
    engine::Vec2 desiredPosition{0.0f, 0.0f};
    // Not owned: weak so a body that outlives its target reads null.
    engine::WeakPtr<Droppable> target;
    engine::WeakPtr<MovingPlatform> ridingPlatform;
    int dropThroughRow = 0;
    int energy = 0;
    int maxEnergy = 0;
    int animState = 0;
    bool noControl = false;
    int speed = 0;
    int extraVerticalLimit = 0;
    int trailKind = 0;
    int angleDeg = 0;
    float gravityScale = 1.0f;
    float blinkTime = 0.0f;
    bool flipped = false;
    bool inWater = false;
    bool dying = false;
    bool invulnerable = false;
    bool jumpRequest = false;
    bool moveLeft = false;
    bool moveRight = false;
    bool stopX = false;
    bool playerMissile = false;
    bool skipPhysics = false;
    bool rolling = false;
    bool onGround = false;
    bool jumpConsumed = false;
    bool targetInRange = false;
    int bulletSource = -1;
    // Children of the body (the fill a child of the bar); made by the first showEnergy.
    engine::Sprite* energyBar = nullptr;
    engine::Sprite* energyFill = nullptr;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Droppable();
    ~Droppable() override;

    // Shared start of the walking steps; false when the step ends at once.
    bool beginWalkStep();
};

} // namespace game
