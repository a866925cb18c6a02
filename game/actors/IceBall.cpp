/*
 * Fills the trap with ten ice balls that bob without end. Each ball gets a random place and pace,
 * then two endless moves, one sideways and one up and down. Both take four equal parts, so
 * together they close into a loop round a point below the start.
 */
#include "game/actors/IceBall.h"

#include "engine/base/Random.h"
#include "engine/time/Actions.h"
#include "game/services/GameTypes.h"

namespace game {

namespace {

constexpr float kRate = 2.0f;
constexpr float kStep = 4.0f;

engine::ActionInterval* easedMove(float seconds, float dx, float dy, bool easeOut)
{
    engine::MoveBy* const move = engine::MoveBy::create(seconds, engine::Vec2{dx, dy});
    if (easeOut) {
        return engine::EaseOut::create(move, kRate);
    }
    return engine::EaseIn::create(move, kRate);
}

// Each ball bobs in a small closed loop; even and odd balls sway opposite ways.
void startFloating(engine::Sprite& ball, float seconds, bool even)
{
    const float s = even ? kStep : -kStep;
    // Sideways an even ball goes 0, 4, 0, -4, 0, slowing towards each edge and speeding up towards
    // the middle.
    ball.runAction(engine::RepeatForever::create(engine::Sequence::create(
        easedMove(seconds, s, 0.0f, true), easedMove(seconds, -s, 0.0f, false), easedMove(seconds, -s, 0.0f, true),
        easedMove(seconds, s, 0.0f, false))));
    // Up and down it goes 0, -4, -8, -4, 0, slow at both ends. With the sway this makes a near
    // circle, clockwise for even balls and the other way for odd ones.
    ball.runAction(engine::RepeatForever::create(engine::Sequence::create(
        easedMove(seconds, 0.0f, -kStep, false), easedMove(seconds, 0.0f, -kStep, true),
        easedMove(seconds, 0.0f, kStep, false), easedMove(seconds, 0.0f, kStep, true))));
}

} // namespace

auto IceBall::create(const char* frame, float cooldown) -> IceBall*
{
    return engine::createAutoreleased<IceBall>(frame, cooldown);
}

bool IceBall::init(const char* frame, float cooldown)
{
    Trap::init(frame, cooldown, TrapKind::IceBall, 2);
    const engine::Size size = getContentSize();
    for (int i = 0; i < 10; ++i) {
        engine::Sprite* const ball = engine::Sprite::createWithSpriteFrameName("iceBall.png");
        const float x = size.width / 2.0f + static_cast<float>(engine::randomInt() % 10) - 4.0f;
        const float y = size.height / 2.0f + static_cast<float>(engine::randomInt() % 10);
        ball->setPosition(x, y);
        ball->setOpacity(200);
        // With 0.5 s per part a loop lasts 2 s, with 1.4 s it lasts 5.6 s.
        const float seconds = static_cast<float>(engine::randomInt() % 10) * 0.1f + 0.5f;
        startFloating(*ball, seconds, i % 2 == 0);
        addChild(ball);
    }
    return true;
}

int IceBall::GetPower() const
{
    return powerLevel() + 1;
}

} // namespace game
