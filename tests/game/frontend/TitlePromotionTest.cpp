/*
 * Drives the title screen's promotion popup, and the sprite that downloads its picture, against
 * HTTP servers on the loopback that give one fixed reply. The fixture permits plain http to the
 * loopback while a test runs, and pumpUntil steps frames until an answer has come back through the
 * main-thread queue. The tests go from choosing an app out of the JSON, through the download and
 * its failures, to the popup closing itself and the tap that opens the store page.
 */
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <thread>

#include "engine/base/Random.h"
#include "engine/net/FixedReplyHttpServer.h"
#include "game/frontend/Title.h"
#include "game/frontend/UrlSprite.h"
#include "tests/game/frontend/TitleFixture.h"

namespace {

// Reads the whole file in binary mode, so no byte of a picture is translated. A file that cannot
// be opened gives an empty string, not an error.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TitlePromotionTest : public testsupport::TitleFixture {
protected:
    void SetUp() override
    {
        TitleFixture::SetUp();
        // The switch is static and outlives the test object, so TearDown has to turn it off again.
        game::UrlSprite::setAllowPlainHttpLoopback(true);
    }
    void TearDown() override
    {
        game::UrlSprite::setAllowPlainHttpLoopback(false);
        TitleFixture::TearDown();
    }
    // Frames until `done` holds; the loopback answers come through the main-thread queue.
    static bool pumpUntil(const std::function<bool()>& done)
    {
        // At most 500 rounds with a 10 ms sleep, so a condition that stays false gives up after 5
        // seconds or a little more. One that already holds costs no frame.
        for (int i = 0; i < 500 && !done(); ++i) {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    static std::string png() { return readFile(std::string(BH_TEST_ASSET_DIR) + "/res/check.png"); }
};

TEST_F(TitlePromotionTest, ChoiceSkipsThePlaceholderAndThisGameAndRefusesMalformedDatabases)
{
    struct Case {
        const char* json;
        const char* why;  // "" when an app is chosen
    };
    // A top-level object is refused as "json" just like broken text, since a list is expected. An
    // empty list and one with just the placeholder and this game both end as nothing to promote.
    // The last row shows that a skipped first entry does not stop the search and that an unknown
    // field is tolerated.
    const Case cases[] = {
        {"not json", "json"},
        {R"({"androidID": "a", "picture": "b"})", "json"},
        {"[]", "no app to promote"},
        {R"([{"androidID": "org.brackenhold.placeholder", "picture": "p.png"},
             {"androidID": "org.brackenhold.game", "picture": "g.png"}])", "no app to promote"},
        {R"([{"androidID": "com.other", "picture": 3}])", "malformed entry"},
        {R"([{"androidID": "com.other&x=1", "picture": "p.png"}])", "entry with characters outside the allowed set"},
        {R"([{"androidID": "com.other", "picture": "../secret"}])", "entry with characters outside the allowed set"},
        {R"([{"androidID": "org.brackenhold.placeholder", "picture": "p.png"},
             {"androidID": "com.other_app", "picture": "other-app.png", "extra": 1}])", ""},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto chosen = game::Title::choosePromotion(c.json, why);
        EXPECT_EQ(chosen.has_value(), *c.why == '\0') << c.json;
        if (chosen) {
            EXPECT_EQ(chosen->androidId, "com.other_app");
            EXPECT_EQ(chosen->picture, "other-app.png");
        } else {
            EXPECT_EQ(why, c.why) << c.json;
        }
    }

    // Every other app can be drawn.
    const std::string three = R"([{"androidID": "a", "picture": "a.png"}, {"androidID": "org.brackenhold.game",
        "picture": "g.png"}, {"androidID": "b", "picture": "b.png"}, {"androidID": "c", "picture": "c.png"}])";
    std::set<std::string> seen;
    // A fixed seed makes the 60 draws repeatable. Three candidates remain once this game is
    // skipped, and an even draw would miss one of them with a chance of about 3 * (2/3)^60, below
    // one in a billion.
    engine::Random::instance().seed(7);
    for (int i = 0; i < 60; ++i) {
        std::string why;
        seen.insert(game::Title::choosePromotion(three, why)->androidId);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
}

TEST_F(TitlePromotionTest, UrlSpriteShowsTheDownloadedPicture)
{
    engine::FixedReplyHttpServer server(200, "Content-Type: image/png\r\n", png());
    ASSERT_TRUE(server.ok());
    game::UrlSprite* const sprite = game::UrlSprite::create((server.url() + "pic.png").c_str());
    runWith(sprite);
    // Waiting for either outcome lets a failed download end the wait early instead of using up the
    // whole limit.
    ASSERT_TRUE(pumpUntil([&] { return sprite->loaded || sprite->failed; }));
    EXPECT_TRUE(sprite->loaded);
    const engine::Node* const picture = sprite->getChildByName("spt");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getContentSize().width, 16);
}

TEST_F(TitlePromotionTest, UrlSpriteFailures)
{
    // An error status, bytes that are no picture, and an address that is not https.
    engine::FixedReplyHttpServer missing(404, "", "gone");
    engine::FixedReplyHttpServer garbage(200, "", "not a picture");
    const std::string urls[] = {missing.url() + "p.png", garbage.url() + "p.png", "ftp://example.org/p.png",
                                "file:///etc/passwd"};
    engine::Node* const holder = engine::Node::create();
    runWith(holder);
    for (const std::string& url : urls) {
        game::UrlSprite* const sprite = game::UrlSprite::create(url.c_str());
        holder->addChild(sprite);
        EXPECT_TRUE(pumpUntil([&] { return sprite->failed; })) << url;
        EXPECT_FALSE(sprite->loaded) << url;
        EXPECT_EQ(sprite->getChildByName("spt"), nullptr) << url;
    }
}

TEST_F(TitlePromotionTest, AnswerAfterTheTimeOutOrAfterTheSpriteIsGoneIsIgnored)
{
    engine::FixedReplyHttpServer server(200, "", png());
    engine::Node* const holder = engine::Node::create();
    runWith(holder);
    game::UrlSprite* const late = game::UrlSprite::create((server.url() + "a.png").c_str());
    holder->addChild(late);
    // Hands over the full time-out at once, so the sprite gives up before a frame could deliver
    // its answer.
    late->checkTimeOut(game::UrlSprite::kTimeOutSeconds);
    EXPECT_TRUE(late->failed);

    game::UrlSprite* const gone = game::UrlSprite::create((server.url() + "b.png").c_str());
    holder->addChild(gone);
    // The holder lets go of the sprite here, so gone must not be used again; its answer arrives
    // for a sprite that has left the tree.
    gone->removeFromParentAndCleanup(true);

    ASSERT_TRUE(pumpUntil([&] { return server.requestCount() >= 2; }));
    // A request seen by the server is not yet an answer delivered. These 30 frames, at least 150
    // ms, give the answers time to pass through the queue; without them the checks below could
    // hold merely because nothing had arrived.
    for (int i = 0; i < 30; ++i) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(late->loaded);
    EXPECT_EQ(late->getChildByName("spt"), nullptr);
}

TEST_F(TitlePromotionTest, FailedDatabaseClosesThePopupAndTheIndicator)
{
    engine::FixedReplyHttpServer server(200, "", "[{\"androidID\": 5}]");
    openTitle();
    title_->promoServerRoot = server.url();
    title_->showPromotion();
    // The popup, its dimmer and the indicator are up before a frame is stepped, so they show while
    // the database is still being fetched.
    EXPECT_EQ(uiState(), game::SCENE_PROMO);
    EXPECT_NE(title_->indicator, nullptr);
    ASSERT_NE(title_->promoDimmer, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return title_->promoDimmer == nullptr; }));
    EXPECT_EQ(title_->indicator, nullptr);
    EXPECT_EQ(title_->promoBackground, nullptr);
    EXPECT_EQ(title_->promoCloseButton, nullptr);
    EXPECT_EQ(uiState(), game::SCENE_TITLE);
}

TEST_F(TitlePromotionTest, ChosenAppsPictureThenATapOpensItsStorePage)
{
    // One server answers both: the database first, then its bytes as the picture, which is no
    // picture, so the sprite fails and the popup closes.
    engine::FixedReplyHttpServer server(200, "", R"([{"androidID": "com.other", "picture": "other.png"}])");
    openTitle();
    title_->promoServerRoot = server.url();
    title_->showPromotion();
    // The picture can fail within the same wait, so promoFailed counts as well as promoImage.
    ASSERT_TRUE(pumpUntil([&] { return title_->promoImage != nullptr || title_->promoFailed != 0; }));
    EXPECT_EQ(title_->promoPackage, "com.other");
    ASSERT_TRUE(pumpUntil([&] { return title_->promoDimmer == nullptr; }));
    EXPECT_EQ(title_->promoImage, nullptr);

    // A tap on the frame opens the store page of the chosen app and closes the popup.
    title_->promoServerRoot = "";
    // No frame is stepped between this opening and the tap, and the link expected below carries
    // the id chosen in the first round.
    title_->showPromotion();
    host_->clearCalls();
    title_->onAdsClick();
    const auto calls = host_->callsTo("openUrl");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<std::string>(calls[0].args[0]), "https://play.google.com/store/apps/details?id=com.other");
    EXPECT_EQ(title_->promoDimmer, nullptr);
    EXPECT_EQ(uiState(), game::SCENE_TITLE);
}

} // namespace
