/*
 * Tests the drawing and text helpers reached through GameManager: time and number texts, digit
 * sprites, endless and one-shot animations, popups, scrolling, line breaks and picture rewrites.
 * The fixture fills the sprite frame cache with plain squares of known size, so expected positions
 * and scales can be worked out by hand. Nodes are never put into a running scene; a test calls a
 * helper, resumes the node's actions and steps the action manager itself. Random helpers are
 * checked by seeding the generator and repeating the same draws.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/ImageCodec.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "engine/time/ActionManager.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextBMFont.h"
#include "game/services/GameManager.h"

namespace {

using engine::Node;
using engine::RefPtr;
using engine::Sprite;
using engine::Vec2;
using game::GameManager;

// Frames the utilities name, each with its own width so a test can tell them apart.
class VisualsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::resetInstance();
        // Fetched after the reset, since the manager comes from the Director and a pointer from
        // the earlier one must not be kept.
        actions_ = engine::Director::getInstance()->getActionManager();
        engine::SpriteFrameCache& cache = *engine::SpriteFrameCache::getInstance();
        cache.removeAll();
        for (int digit = 0; digit < 10; ++digit) {
            // Digit d is 10 + d wide and 20 high, so "3" is 13 wide and "5" is 15.
            addFrame(std::to_string(digit) + ".png", 10.0f + static_cast<float>(digit), 20.0f);
        }
        addFrame("whiteSquare.png", 8.0f, 8.0f);
        addFrame("blackSquare.png", 8.0f, 8.0f);
        addFrame("coin0.png", 32.0f, 32.0f);
        hub_ = GameManager::getInstance();
    }
    void TearDown() override
    {
        // Actions are removed while actions_ still refers to the current Director's manager,
        // before the reset at the end.
        actions_->removeAllActions();
        engine::SpriteFrameCache::getInstance()->removeAll();
        GameManager::destroyInstanceForTests();
        engine::AutoreleasePool::current().clear();
        engine::Director::resetInstance();
    }

    void addFrame(const std::string& name, float width, float height)
    {
        const int w = static_cast<int>(width);
        const int h = static_cast<int>(height);
        // Opaque white pixels; the frame's rectangle covers the whole texture, so a sprite showing
        // it has exactly the given size.
        engine::Texture* texture =
            engine::Texture::createFromPixels(w, h, std::vector<uint32_t>(static_cast<size_t>(w * h), 0xFFFFFFFFu));
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::create(texture, engine::Rect{0, 0, width, height}), name);
    }
    bool shows(const Node* node, const std::string& frame) const
    {
        // The cast gives null for a null node or one that is not a Sprite, so both count as not
        // showing the frame.
        const auto* sprite = dynamic_cast<const Sprite*>(node);
        return sprite != nullptr &&
               sprite->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }
    // Nodes outside a running scene hold their actions paused; step them by hand.
    void advance(Node& node, float seconds, int steps = 10)
    {
        actions_->resumeTarget(&node);
        for (int i = 0; i < steps; ++i) {
            actions_->update(seconds / static_cast<float>(steps));
        }
    }

    engine::ActionManager* actions_ = nullptr;
    GameManager* hub_ = nullptr;
};

TEST(VisualsTimeTest, RemainingTimeText)
{
    // The form changes with the size: minutes and seconds below an hour, hours and minutes below a
    // day, days and hours below two days, then days alone. A zero second part is left out, so 3600
    // is "1H", and 90000 = 86400 + 3600 gives "1D 1H". Smaller parts are cut off, not rounded:
    // 259199 is one second short of three days and still reads "2D".
    const std::pair<long, const char*> cases[] = {
        {0, "00:00"},      {59, "00:59"},      {61, "01:01"},    {3599, "59:59"},     {3600, "1H"},
        {3660, "1H 1M"},   {7199, "1H 59M"},   {86399, "23H 59M"}, {86400, "1D"},     {90000, "1D 1H"},
        {172799, "1D 23H"}, {172800, "2D"},    {259199, "2D"},   {864000, "10D"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(GameManager::getTimeLeftInString(seconds), text) << seconds;
    }
}

TEST(VisualsMathTest, AngleUsesPiAsThreePointOneFour)
{
    EXPECT_NEAR(GameManager::getAngle(Vec2{1, 1}, Vec2{0, 0}), 45.02, 0.005);
    // The angle is that of the first point seen from the second, in degrees. Converting with 3.14
    // stretches it slightly, so 45 becomes about 45.02; the tight tolerance would fail if a more
    // exact pi were used.
    EXPECT_NEAR(GameManager::getAngle(Vec2{1, 1}, Vec2{0, 0}), 45.0 * 3.14159265358979 / 3.14, 1e-9);
    EXPECT_NEAR(GameManager::getAngle(Vec2{10, 5}, Vec2{10, 15}), -90.0 * 3.14159265358979 / 3.14, 1e-9);
    EXPECT_DOUBLE_EQ(GameManager::getAngle(Vec2{7, 3}, Vec2{2, 3}), 0.0);
    EXPECT_EQ(GameManager::strToLong("305"), 305L);
    // Reading stops at the first character that is not part of the number; empty and null input
    // both give 0.
    EXPECT_EQ(GameManager::strToLong("-42x"), -42L);
    EXPECT_EQ(GameManager::strToLong(""), 0L);
    EXPECT_EQ(GameManager::strToLong(nullptr), 0L);
}

TEST_F(VisualsTest, NumberSpriteIsTheFirstDigitWithOverlappingDigitChildren)
{
    // A negative number has no sprite, so callers have to expect a null result.
    EXPECT_EQ(hub_->CreateNumberSprite(-1), nullptr);

    // Zero still has one digit to show, and being a single digit it needs no children.
    const Sprite* zero = hub_->CreateNumberSprite(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(shows(zero, "0.png"));
    EXPECT_EQ(zero->getChildrenCount(), 0u);

    const Sprite* number = hub_->CreateNumberSprite(305);
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(shows(number, "3.png"));
    ASSERT_EQ(number->getChildrenCount(), 2u);
    const Node* second = number->getChildren()[0];
    const Node* third = number->getChildren()[1];
    EXPECT_TRUE(shows(second, "0.png"));
    EXPECT_TRUE(shows(third, "5.png"));
    // "3" is 13 wide, "0" 10 wide: the "5" (15 wide) starts one point inside the "0".
    EXPECT_FLOAT_EQ(second->getPositionX(), 13.0f + 5.0f);
    EXPECT_FLOAT_EQ(second->getPositionY(), 10.0f);
    EXPECT_FLOAT_EQ(third->getPositionX(), 22.0f + 7.5f);
}

TEST_F(VisualsTest, WobbleAmplitudeFollowsTheWidth)
{
    struct Case {
        float width, height, scaleX, scaleY, k;
    };
    // The amplitude is 5 % times the smaller side divided by the width: 0.05 * 100 / 200 = 0.025
    // in the first case. It is applied to the node's own scale, so x swings from 2 to 2.05 while y
    // goes from 1 to 0.975.
    const Case cases[] = {
        {200, 100, 2.0f, 1.0f, 0.025f},  // twice as wide as high: 2.5 %
        {100, 100, 1.0f, 1.0f, 0.05f},   // square: 5 %
        {50, 100, 1.0f, 3.0f, 0.05f},    // the width is the smaller side
    };
    for (const Case& c : cases) {
        RefPtr<Node> node = Node::create();
        node->setContentSize(engine::Size{c.width, c.height});
        node->setScale(c.scaleX, c.scaleY);
        hub_->makeItSiluk(node.get());
        advance(*node, 0.3f);
        EXPECT_NEAR(node->getScaleX(), c.scaleX * (1 + c.k), 1e-4) << c.width << "x" << c.height;
        EXPECT_NEAR(node->getScaleY(), c.scaleY * (1 - c.k), 1e-4) << c.width << "x" << c.height;
        advance(*node, 0.3f);
        EXPECT_NEAR(node->getScaleX(), c.scaleX * (1 - c.k), 1e-4);
        EXPECT_NEAR(node->getScaleY(), c.scaleY * (1 + c.k), 1e-4);
        advance(*node, 0.3f);
        EXPECT_NEAR(node->getScaleX(), c.scaleX * (1 + c.k), 1e-4) << "keeps wobbling";
        // The wobble repeats without end, so it is taken off before the node is released at the
        // end of this pass.
        actions_->removeAllActionsFromTarget(node.get());
    }
}

TEST_F(VisualsTest, RandomColourKeepsOneFullChannelPattern)
{
    for (uint32_t seed = 0; seed < 40; ++seed) {
        engine::Random::instance().seed(seed);
        // Repeats the helper's draws in the same order: pattern first, then two channel values.
        // The remainder by 255 gives 0 to 254, so a drawn channel never reaches full strength
        // itself. Patterns 0 to 2 have one full channel, 3 to 5 have two.
        const int r = engine::randomInt() % 6;
        const uint8_t a = static_cast<uint8_t>(engine::randomInt() % 255);
        const uint8_t b = static_cast<uint8_t>(engine::randomInt() % 255);
        const engine::Color3B expected[6] = {{255, a, b},   {a, 255, b},   {a, b, 255},
                                             {255, 255, a}, {a, 255, 255}, {255, a, 255}};
        engine::Random::instance().seed(seed);
        EXPECT_EQ(hub_->getRandomColor(), expected[r]) << "seed " << seed;
    }
}

TEST_F(VisualsTest, ParticleBurstDrawsThreeNumbersPerSpriteAndCleansUp)
{
    RefPtr<Node> parent = Node::create();
    engine::Random::instance().seed(9);
    hub_->showParticleExplosion(parent.get(), "coin0.png", Vec2{100, 200}, 16, 123.0f, 1);
    // The next draw shows how far the burst moved the generator: it must match the one that
    // follows 60 draws from the same seed.
    const int next = engine::randomInt();
    engine::Random::instance().seed(9);
    for (int i = 0; i < 60; ++i) {
        engine::randomInt();
    }
    EXPECT_EQ(next, engine::randomInt()) << "20 sprites x 3 draws";

    ASSERT_EQ(parent->getChildrenCount(), 20u);
    for (const Node* child : parent->getChildren()) {
        EXPECT_TRUE(shows(child, "coin0.png"));
        EXPECT_EQ(child->getPosition(), (Vec2{100, 200}));
    }
    // The longest flight is 0.09 s of delay and 0.48 s of flight.
    for (Node* child : parent->getChildren()) {
        actions_->resumeTarget(child);
    }
    // Thirty steps of 0.02 make 0.6 s, just past the longest flight of 0.57 s. The sprites are
    // resumed in a loop of their own because updating removes them from the child list being
    // walked.
    for (int i = 0; i < 30; ++i) {
        actions_->update(0.02f);
    }
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(VisualsTest, TurningGlowSitsBehindTheNodeAtItsCentre)
{
    RefPtr<Node> star = Node::create();
    star->setContentSize(engine::Size{100, 60});
    hub_->addYellowTurningBackground(star.get(), 64);
    ASSERT_EQ(star->getChildrenCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto* glow = dynamic_cast<const Sprite*>(star->getChildren()[i]);
        ASSERT_NE(glow, nullptr);
        EXPECT_TRUE(shows(glow, "whiteSquare.png"));
        EXPECT_EQ(glow->getLocalZOrder(), -1);
        // The requested size of 64 over the 8-wide frame gives a scale of 8.
        EXPECT_FLOAT_EQ(glow->getScaleX(), 8.0f);
        EXPECT_FLOAT_EQ(glow->getScaleY(), 8.0f);
        // The second square is turned by 45 degrees against the first, so together they form an
        // eight-pointed shape.
        EXPECT_FLOAT_EQ(glow->getRotation(), 45.0f * static_cast<float>(i));
        EXPECT_EQ(glow->getOpacity(), 100);
        EXPECT_EQ(glow->getColor(), (engine::Color3B{255, 236, 79}));
        EXPECT_EQ(glow->getBlendMode(), engine::BlendMode::PremultipliedAlpha);
        // Half of the 100 by 60 content size, in the star's own coordinates.
        EXPECT_EQ(glow->getPosition(), (Vec2{50, 30}));
    }
}

TEST_F(VisualsTest, FadeInAddsTheBackdropAndFadeOutTakesBothAway)
{
    RefPtr<Node> parent = Node::create();
    RefPtr<Node> popup = Node::create();
    hub_->animateFadeIn(popup.get(), parent.get());
    ASSERT_EQ(parent->getChildrenCount(), 2u);
    EXPECT_EQ(popup->getParent(), parent.get());
    EXPECT_EQ(popup->getLocalZOrder(), 1000);
    EXPECT_FLOAT_EQ(popup->getScale(), 0.1f);
    // The backdrop is found by its tag and sits one level below the popup, so it covers the
    // parent's lower children but not the popup.
    const Node* backdrop = parent->getChildByTag(7899);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->getLocalZOrder(), 999);
    EXPECT_TRUE(shows(backdrop, "blackSquare.png"));
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // The 8 by 8 square is stretched to the window, so its scale is the window size divided by 8.
    EXPECT_FLOAT_EQ(backdrop->getScaleX(), window.width / 8.0f);
    EXPECT_FLOAT_EQ(backdrop->getScaleY(), window.height / 8.0f);
    advance(*popup, 0.3f);
    EXPECT_NEAR(popup->getScale(), 1.0f, 1e-5);

    engine::ScopedLogCapture log;
    hub_->animateFadeOut(popup.get());
    // Only the popup is resumed here, so the backdrop's removal must not wait on actions of its
    // own. The RefPtr keeps the popup alive after it has left its parent.
    advance(*popup, 0.3f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_TRUE(log.contains("layer removed"));
}

TEST_F(VisualsTest, ShortenedKoreanTextCutsOnCharacterSteps)
{
    const std::string korean = "\uAC00\uB098\uB2E4\uB77C";  // 4 syllables, 12 bytes
    struct Case {
        std::string text;
        int n;
        std::string expected;
        const char* logLine;
    };
    // Lengths are in bytes, with three for each syllable. In the log, last is n - 1 and
    // normalIndex is the position of the last single-byte character up to there, or -1 if there is
    // none. With "ab" in front and n = 8, last is 7 and "b" sits at 1, leaving six bytes, which
    // are two whole syllables. A five-byte text with n = 5 gives an empty string and logs nothing.
    const Case cases[] = {
        {"short", 5, "", nullptr},
        {korean, 7, korean.substr(0, 7) + "...", "all korean: normalIndex: -1"},
        {"ab" + korean, 8, "ab" + korean.substr(0, 6) + "...", "ugly/ last: 7, normalIndex: 1"},
        {"abcdefghij", 6, "abcdef...", "ugly/ last: 5, normalIndex: 5"},
    };
    for (const Case& c : cases) {
        engine::ScopedLogCapture log;
        EXPECT_EQ(hub_->getShortenedKoreanString(c.text, c.n), c.expected) << c.n;
        if (c.logLine != nullptr) {
            EXPECT_TRUE(log.contains("original: " + c.text));
            EXPECT_TRUE(log.contains(c.logLine)) << c.logLine;
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST_F(VisualsTest, ScrollMovesWholePagesInsideTheContainer)
{
    struct Case {
        float startX;
        bool forward, enabled;
        int pages;
        float endX;
    };
    // One page is the view's width of 100, and forward raises x. The container is 350 wide, so x
    // stays between 100 - 350 = -250 and 0: two pages back from -100 would be -300 and stops at
    // -250, and one forward from -50 stops at 0. With enabled false nothing moves.
    const Case cases[] = {
        {0, false, true, 1, -100},  {-100, false, true, 2, -250}, {-250, true, true, 1, -150},
        {-50, true, true, 1, 0},    {-100, true, false, 1, -100},
    };
    for (const Case& c : cases) {
        RefPtr<engine::ui::ScrollView> view = engine::ui::ScrollView::create();
        view->setContentSize(engine::Size{100, 50});
        view->setInnerContainerSize(engine::Size{350, 50});
        view->setInnerContainerPosition(Vec2{c.startX, 0});
        hub_->scrollTheLayer(view.get(), c.forward, c.enabled, c.pages);
        // The inner container is what moves, so its actions are the ones to step, not the view's.
        advance(*view->getInnerContainer(), 0.35f);
        EXPECT_NEAR(view->getInnerContainerPosition().x, c.endX, 1e-3) << c.startX << " " << c.forward;
        EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0.0f);
    }
}

TEST_F(VisualsTest, LineBreaksReplaceTheLastSpaceOfAnOverlongLine)
{
    // Where lines break depends on the glyph widths in this fixture font, so changing the font
    // changes the expected texts.
    RefPtr<engine::ui::TextBMFont> label =
        engine::ui::TextBMFont::create("", std::string(BH_TEST_FIXTURE_DIR) + "/fonts/tiny.fnt");
    hub_->SetStringWithAutoLineBreak(label.get(), "AA AA AA AA", 30.0f);
    // A line feed overwrites a character instead of being inserted, so the text keeps its length
    // of 11. In the second text the fourth A is overwritten and five remain.
    EXPECT_EQ(label->getString(), "AA\nAA AA\nAA");
    // No space on the line: the character before the overflow gives way.
    hub_->SetStringWithAutoLineBreak(label.get(), "AAAAAA", 30.0f);
    EXPECT_EQ(label->getString(), "AAA\nAA");
}

TEST_F(VisualsTest, PictureRewritesKeepAlphaAndSizes)
{
    // The process id in the name keeps test processes running side by side from sharing one file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("bh-visuals-picture-" + std::to_string(::getpid()) + ".png");
    engine::Image image;
    image.width = 2;
    image.height = 1;
    // (30, 60, 91, 200) and opaque (10, 20, 30)
    image.pixels = {0xC85B3C1Eu, 0xFF1E140Au};
    std::string error;
    ASSERT_TRUE(engine::encodePngFile(file.string(), image, error)) << error;

    const Sprite* gray = hub_->getGrayScaleImage(file.string().c_str());
    ASSERT_NE(gray->getTexture(), nullptr);
    // Gray is the plain mean of the three channels with the fraction dropped: (30 + 60 + 91) / 3
    // gives 60, or 0x3C, and (10 + 20 + 30) / 3 gives 20, or 0x14. The alpha byte is kept.
    EXPECT_EQ(gray->getTexture()->getPixels(), (std::vector<uint32_t>{0xC83C3C3Cu, 0xFF141414u}));

    const Sprite* solid = hub_->getSpriteShapeSolidColorSprite(file.string().c_str(), engine::Color3B{1, 2, 3});
    // The pixel with alpha 200 keeps its colour, while the opaque one takes the new colour (1, 2,
    // 3).
    EXPECT_EQ(solid->getTexture()->getPixels(), (std::vector<uint32_t>{0xC85B3C1Eu, 0xFF030201u}));
    std::filesystem::remove(file);

    engine::ScopedLogCapture log;
    // A picture that cannot be loaded still gives a sprite, with zero width and one log line, so
    // callers need not test for null here.
    const Sprite* missing = hub_->getGrayScaleImage("no-such-picture.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getContentSize().width, 0.0f);
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace
