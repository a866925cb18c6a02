#pragma once

#include "game/actors/Droppable.h"

namespace game {

// A monster: the body plus its special skill, the status timers the battle
// counts down (burn, freeze, squash, trap cool-downs), a fire effect and the reward.
class EnemyBase : public Droppable {
public:
    // Plain monsters; nothing in the game makes one. The short form stores 0, 0 where BlueWorm stores 3, 3.
    static EnemyBase* createEnemy(int tag, int energy, float speed, const char* frameName, int rewardCoins,
                                  int stored1, int movingType, int stored2, int stored3);
    static EnemyBase* createEnemy(int tag, int energy, float speed, const char* frameName, int rewardCoins,
                                  int stored1, int movingType, int stored2, int stored3, int stored4, int stored5);

    // Body init, reward and moving type, faces and walks right, hidden fire effect, then runSchedule().
    bool initEnemy(int tag, int energy, float speed, const char* frameName, int rewardCoins, int stored1,
                   int movingType, int stored2, int stored3, int stored4, int stored5);

    using Droppable::init;
    // The bare init the plain createEnemy runs before initEnemy.
    using engine::Sprite::init;

    void runSchedule() override;
    // Walks on the way the monster faces.
    virtual void resumeWalking(float dt);
    virtual void movingSchedule(float dt);
    void stopSchedule();

    // Brings the look in line with burnPoints, noControl and squashTime.
    void UpdateSideEffect();
    // Tag of the hand's swell, which the end of a squash cuts short.
    static constexpr int kSwellActionTag = 0x5E11;

    const char* getDescription() const override { return "EnemyBase"; }

    int specialSkill = 0;
    int movingType = 0;
    int burnPoints = 0;
    float burnTick = 0.0f;
    float freezeTime = 0.0f;
    float squashTime = 0.0f;
    float spikeHitCooldown = 0.0f;
    float handHitCooldown = 0.0f;
    float wallHitCooldown = 0.0f;
    // Child of the monster.
    Droppable* burnEffect = nullptr;
    int rewardCoins = 0;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    static constexpr const char* kMovingScheduleKey = "movingSchedule";

    EnemyBase() = default;
    ~EnemyBase() override;

    // Turns the way it did not face (by the sign of the x scale) and walks that way.
    void turnAround();

    // Read by nothing; kept as given.
    int storedValues_[5] = {};
};

} // namespace game
