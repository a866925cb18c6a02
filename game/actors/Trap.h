#pragma once

#include "engine/base/Geometry.h"
#include "game/actors/Droppable.h"

namespace game {

// Common base of the thirteen trap kinds: the tile it stands on, the rectangle
// in which it touches monsters, its level and invested coins, and the cool-down
// and active-window timers the battle reads to decide when it acts.
// Only the kinds' create functions make one.
// The kind classes share their names with TrapKind's enumerators, which hide
// them outside their own scope: hold a kind as `Trap*`, `auto*` or
// `class Spike*`; `Spike::create` works as it is.
class Trap : public Droppable {
public:
    // Levels outside this range never reach a power formula.
    static constexpr int kMaxLevel = 999;
    static int clampLevel(int level);

    // The sprite's own no-argument hook; trap creation does not go through it.
    bool init() override;
    // Picture, tag and kind, timers with a start stagger of 0..0.9 s, level 0.
    void init(const char* frame, float cooldown, int kind, int mount);

    void SetAttackRect(int x, int y, int width, int height);

    // ---- hooks (in this order after the body's) ----------------------------
    virtual engine::Rect GetTargetRect() const;
    // Restarts the cool-down and clears `ready`.
    virtual void OnFire();
    // Pop-in to 1.3 times the scale and back, then landing dust.
    virtual void OnPlaced();
    // Counts both timers down; sets `ready` when the cool-down runs out.
    virtual void Update(float dt);
    virtual int GetPower() const;

    const char* getDescription() const override { return "Trap"; }

    // ---- members, in this order -------------------------------------------
    engine::Vec2 tileCoord{0.0f, 0.0f};
    engine::Rect attackRect;
    int level = 0;
    int trapValue = 0;
    float cooldown = 0.0f;
    float cooldownTimer = 0.0f;
    float activeDuration = 0.0f;
    float activeTimer = 0.0f;
    bool ready = false;
    int kind = 0;
    int mount = 0;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Trap();
    ~Trap() override;

    // `level` as the power formulas see it.
    int powerLevel() const { return clampLevel(level); }
    // trunc(factor x bracket + offset), multiplied and added in single precision.
    static int singlePrecisionPower(float factor, int bracket, float offset);
};

} // namespace game
