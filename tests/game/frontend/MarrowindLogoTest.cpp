/*
 * Walks the splash screen through its timeline and checks its layout at different window widths.
 * Each test opens the splash as the running scene and then moves time by hand, reading positions,
 * opacities and recorded music calls at chosen moments. The splash ends by changing to the title
 * scene, which shows up as a director transition and a title layer registered with the game
 * manager.
 */
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/frontend/MarrowindLogo.h"
#include "tests/game/frontend/FrontendFixture.h"

namespace {

class MarrowindLogoTest : public testsupport::FrontendFixture {
protected:
    // The scene owns the splash; logo_ is a borrowed pointer that is replaced at the next opening.
    game::MarrowindLogo* openSplash()
    {
        logo_ = game::MarrowindLogo::create();
        runWith(logo_);
        return logo_;
    }
    engine::Node* child(const char* name) const { return logo_->getChildByName(name); }
    // Looks on the music channel but keeps only the bell's file, so other music, such as any the
    // title starts, does not disturb the count.
    std::vector<engine::AudioCall> bells() const
    {
        std::vector<engine::AudioCall> found;
        for (const engine::AudioCall& call : audio_->callsNamed("playBackgroundMusic")) {
            if (call.file == game::MarrowindLogo::kBellFile) {
                found.push_back(call);
            }
        }
        return found;
    }

    game::MarrowindLogo* logo_ = nullptr;
};

TEST_F(MarrowindLogoTest, TimelinePlacesFadesBlinksRingsAndHandsOver)
{
    openSplash();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Opening the splash already leaves a request for the network time pending.
    EXPECT_TRUE(game::TimeManager::getInstance()->requestPending);
    // The times noted below add up the runSeconds calls from here; the single frame stepped by
    // runWith is not included.
    runSeconds(0.04f);
    engine::Node* const logo = child("logo");
    engine::Node* const dragon = child("dragon");
    engine::Node* const blink = child("dragonBlink");
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(dragon, nullptr);
    ASSERT_NE(blink, nullptr);
    EXPECT_FLOAT_EQ(logo->getPositionX(), win.width / 2);
    EXPECT_FLOAT_EQ(logo->getPositionY(), win.height / 2 - 59);
    EXPECT_FLOAT_EQ(dragon->getPositionX(), win.width / 2 - 1);
    EXPECT_FLOAT_EQ(dragon->getPositionY(), win.height / 2 + 107);
    // The second pose lies exactly over the first, so changing its opacity alone makes the blink.
    EXPECT_EQ(blink->getPosition(), dragon->getPosition());
    EXPECT_LT(logo->getOpacity(), 100);
    EXPECT_EQ(blink->getOpacity(), 0);
    // Checked before and just after the bell is due, so both an early and a late bell would fail.
    EXPECT_TRUE(bells().empty());

    runSeconds(0.44f); // 0.48 s
    EXPECT_EQ(logo->getOpacity(), 255);
    EXPECT_EQ(dragon->getOpacity(), 255);
    EXPECT_TRUE(bells().empty());
    runSeconds(0.06f); // 0.54 s: the bell, once, on the music channel
    ASSERT_EQ(bells().size(), 1u);
    EXPECT_FALSE(bells()[0].loop);
    EXPECT_EQ(blink->getOpacity(), 0);
    runSeconds(0.4f); // 0.94 s: the second pose shows
    EXPECT_EQ(blink->getOpacity(), 255);
    runSeconds(0.3f); // 1.24 s: gone again
    EXPECT_EQ(blink->getOpacity(), 0);

    // Touches change nothing on the way.
    engine::EventDispatcher& input = *engine::Director::getInstance()->getEventDispatcher();
    // The middle of a 640 by 1136 window, where a tap meant to skip the splash would land.
    input.dispatchTouchBegan(engine::Vec2{320, 568});
    input.dispatchTouchEnded(engine::Vec2{320, 568});
    runSeconds(1.0f); // 2.24 s
    // At 2.24 s the hand-over must not have begun; at 2.38 s it must be under way, which pins its
    // start to a window of 0.14 s.
    EXPECT_FALSE(engine::Director::getInstance()->isInTransition());
    EXPECT_EQ(game::GameManager::getInstance()->getTitleLayer(), nullptr);
    runSeconds(0.14f); // 2.38 s
    EXPECT_TRUE(engine::Director::getInstance()->isInTransition());
    // Long enough for the transition to finish and the title layer to register.
    runSeconds(1.1f);
    EXPECT_FALSE(engine::Director::getInstance()->isInTransition());
    EXPECT_NE(game::GameManager::getInstance()->getTitleLayer(), nullptr);
    // Still one, so neither the touches nor the hand-over rang the bell again.
    EXPECT_EQ(bells().size(), 1u);
}

TEST_F(MarrowindLogoTest, WarningSitsHalfItsHeightAboveTheBottomAndWrapsAtTheWindow)
{
    for (const float width : {640.0f, 800.0f}) {
        // Must come before the splash is built, which takes its positions from the window size.
        setWindowWidth(width);
        openSplash();
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        // Stops here if the window did not take the width, since the checks below would then prove
        // nothing.
        ASSERT_FLOAT_EQ(win.width, width);
        auto* const warning = dynamic_cast<engine::Label*>(child("dataWarning"));
        ASSERT_NE(warning, nullptr);
        EXPECT_EQ(warning->getString(), game::LanguageManager::getInstance()->getStringForKey(57));
        EXPECT_FLOAT_EQ(warning->getMaxLineWidth(), width);
        const float height = warning->getContentSize().height;
        EXPECT_GT(height, 0.0f);
        // With the anchor in the middle, a label 60 high has its centre at 60 and its lower edge
        // at 30, half its height above the bottom.
        EXPECT_FLOAT_EQ(warning->getPositionY(), height);
        EXPECT_FLOAT_EQ(warning->getPositionX(), width / 2);
        EXPECT_LE(warning->getContentSize().width, width);
        // The warning is drawn over the pictures.
        EXPECT_EQ(logo_->getChildren().back(), warning);

        // The background fills the window whatever its proportions; logo and dragon stay centred.
        const engine::Node* const background = child("logoBackground");
        // Compares the scaled size in each direction on its own, so the picture may be stretched
        // but must leave no gap.
        EXPECT_FLOAT_EQ(background->getContentSize().width * background->getScaleX(), width);
        EXPECT_FLOAT_EQ(background->getContentSize().height * background->getScaleY(), 1136.0f);
        // The logo and dragon are placed by the timeline, so a few frames must pass before they
        // are looked up.
        runSeconds(0.05f);
        EXPECT_FLOAT_EQ(child("logo")->getPositionX(), width / 2);
        EXPECT_FLOAT_EQ(child("dragon")->getPositionX(), width / 2 - 1);
        // Drops this round's scene so that the next width starts on a new director.
        engine::Director::resetInstance();
        // No frame ends after the reset to empty the pool, so it is cleared by hand and nothing
        // from this round lingers into the next.
        engine::AutoreleasePool::current().clear();
    }
}

TEST_F(MarrowindLogoTest, BellIgnoresTheEffectsVolume)
{
    // The effects volume is zero before the splash opens; the bell still sounds because it is
    // played as music.
    game::GameManager::getInstance()->setSoundVolumn(0.0f);
    openSplash();
    runSeconds(0.6f);
    EXPECT_EQ(bells().size(), 1u);
}

} // namespace
