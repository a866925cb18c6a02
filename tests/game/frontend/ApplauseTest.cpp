/*
 * Checks the crowd's grid at three window widths and the music calls it makes. The width parameter
 * reaches the window before the base set-up runs, so the crowd is built against the width under
 * test, and the expected slots are worked out from that same parameter. The music suite keeps the
 * base width and reads the recorded audio calls instead.
 */
#include <vector>

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "game/frontend/Applause.h"
#include "tests/game/frontend/EffectFixture.h"

namespace {

struct Row {
    float feet;
    engine::Color3B tint;
};
// Ordered as the batch holds its children, back row first; feet is the highest y a person of that
// row may have.
constexpr Row kRows[] = {{150, {200, 200, 200}}, {98, {150, 150, 150}}, {45, {80, 80, 80}}, {-8, {0, 0, 0}}};

class ApplauseTest : public effect_test::EffectTest, public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override
    {
        // Must come before the base set-up, which sizes the window from this field.
        windowWidth_ = GetParam();
        EffectTest::SetUp();
    }
};

TEST_P(ApplauseTest, FourRowsOfEightInTheirSlotsBackRowFirstDarkerTowardsTheFront)
{
    game::Applause* const crowd = game::Applause::create();
    ASSERT_NE(crowd, nullptr);
    scene_->addChild(crowd);
    const int w = static_cast<int>(GetParam() / 8);
    const std::vector<engine::Node*>& people = crowd->crowdBatch->getChildren();
    ASSERT_EQ(people.size(), 32u);
    for (int row = 0; row < 4; ++row) {
        for (int i = 0; i < 8; ++i) {
            const auto* const person = dynamic_cast<engine::Sprite*>(people[row * 8 + i]);
            ASSERT_NE(person, nullptr);
            EXPECT_EQ(person->getColor(), kRows[row].tint);
            EXPECT_FLOAT_EQ(person->getScaleX(), 8.0f);
            EXPECT_EQ(person->getAnchorPoint(), (engine::Vec2{0.5f, 0.0f}));
            EXPECT_EQ(person->getNumberOfRunningActions(), 1u);
            // Integer arithmetic throughout: at 540, w is 67, so slot 0 starts at 33 - 16 = 17 and
            // x must lie in [17, 50).
            const float slot = static_cast<float>(w / 2 + i * w - w / 4);
            EXPECT_GE(person->getPositionX(), slot);
            EXPECT_LT(person->getPositionX(), slot + w / 2);
            EXPECT_LE(person->getPositionY(), kRows[row].feet);
            // At 640, w / 4 is 20, so a person in the back row must stand above 130 and no higher
            // than 150.
            EXPECT_GT(person->getPositionY(), kRows[row].feet - w / 4);
        }
    }
}

// 640 is the design width; 720 a wider screen with 90-point slots; 540 a narrower one.
INSTANTIATE_TEST_SUITE_P(Widths, ApplauseTest, ::testing::Values(640.0f, 720.0f, 540.0f));

class ApplauseMusicTest : public effect_test::EffectTest {};

TEST_F(ApplauseMusicTest, TheApplauseReplacesTheMusicOnceAndASecondCrowdRestartsIt)
{
    scene_->addChild(game::Applause::create());
    EXPECT_EQ(audio_->currentMusic(), "applause.wav");
    EXPECT_FALSE(audio_->isMusicLooping());
    scene_->addChild(game::Applause::create());
    EXPECT_EQ(calls("stopBackgroundMusic").size(), 2u);
    EXPECT_EQ(calls("playBackgroundMusic"), (std::vector<std::string>{"applause.wav", "applause.wav"}));
}

} // namespace
