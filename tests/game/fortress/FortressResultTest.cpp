/*
 * Drives an opened fortress through its endings and its shop, then checks the totals, payouts and
 * purchases that come out. Fields of the layer are set by hand and its handlers called directly,
 * so no wave has to be played. Outcomes are read from the layout's labels, the stored keys, and
 * the calls recorded by the host and audio doubles. Those records and the scratch store last for a
 * whole test, so loops over cases reset what they compare before acting.
 */
#include <functional>
#include <variant>

#include "engine/ui/Widget.h"
#include "tests/game/fortress/FortressFixture.h"

namespace {

namespace keys = game::keys;
using fortresstest::FortressFixture;

class FortressResultTest : public FortressFixture {
protected:
    // The base SetUp() has to run first: it installs the recorders and the title scene that open()
    // pushes over.
    void SetUp() override
    {
        FortressFixture::SetUp();
        open();
    }

    // Returns the scores in call order and checks the leaderboard id of each call on the way, so a
    // caller that looks just at the size still covers the id. at() and std::get throw on a missing
    // or differently typed argument, which fails the test.
    std::vector<int> postedScores() const
    {
        std::vector<int> scores;
        for (const engine::HostCall& call : host_->callsTo("updateTopScoreLeaderboard")) {
            scores.push_back(std::get<int>(call.args.at(0)));
            EXPECT_EQ(std::get<std::string>(call.args.at(1)), "brackenhold.leaderboard.fortress");
        }
        return scores;
    }
};

TEST_F(FortressResultTest, TotalsWithAndWithoutTheTimeBonus)
{
    struct Case {
        int wave;
        float bonusTime;
        int kills;
        int coins;
        int timeBonus;
        int total;
    };
    // The time bonus is twice the whole seconds left: 3000.6 is cut to 3000 before doubling,
    // giving 6000, where doubling first would give 6001. The total is then 730 + 730 + 6000 =
    // 7460. Wave 21, one past the last, marks a cleared game; at wave 7 the 3500 seconds left earn
    // nothing.
    const Case cases[] = {
        {21, 3000.6f, 730, 730, 6000, 7460},  // all twenty cleared
        {21, 0.0f, 730, 731, 0, 1461},        // cleared after the bonus ran out
        {7, 3500.0f, 40, 40, 0, 80},           // quit or lost mid-game: no bonus
        {1, 3600.0f, 0, 0, 0, 0},              // quit at once
    };
    for (const Case& c : cases) {
        fortress_ = nullptr;
        fortressScene_ = nullptr;
        open();
        game::writeInt(keys::CoinLeft, 50);
        // The recorder keeps calls from earlier cases; without this the one-element comparison
        // below would also see their scores.
        host_->clearCalls();
        fortress_->wave = c.wave;
        fortress_->bonusTime = c.bonusTime;
        fortress_->killCount = c.kills;
        fortress_->coinCount = c.coins;
        fortress_->showResult();
        // No frame has run since showResult(), so the texts must be written at once, well before
        // the lines become visible.
        EXPECT_EQ(text("imgResult/lblKill"), "KILL: " + std::to_string(c.kills));
        EXPECT_EQ(text("imgResult/lblCoin"), "COIN: " + std::to_string(c.coins));
        EXPECT_EQ(text("imgResult/lblTime"), "TIME BONUS: " + std::to_string(c.timeBonus));
        EXPECT_EQ(text("imgResult/lblScore"), "TOTAL SCORE: " + std::to_string(c.total));
        EXPECT_EQ(game::readInt(keys::CoinLeft), 50 + c.coins);
        EXPECT_EQ(postedScores(), std::vector<int>{c.total});
    }
}

TEST_F(FortressResultTest, LinesAreRevealedInOrderAndTheTimeLineOnlyAfterAClearedGame)
{
    const char* const lines[] = {"imgResult/lblResult", "imgResult/lblKill", "imgResult/lblCoin",
                                 "imgResult/lblTime",   "imgResult/lblScore", "imgResult/btnOk"};
    const auto shown = [&] {
        std::vector<std::string> names;
        for (const char* line : lines) {
            if (visible(line)) {
                names.push_back(std::string(line).substr(10));
            }
        }
        return names;
    };
    for (const bool cleared : {true, false}) {
        fortress_ = nullptr;
        fortressScene_ = nullptr;
        open();
        fortress_->wave = cleared ? 21 : 3;
        fortress_->showResult();
        EXPECT_TRUE(shown().empty());
        EXPECT_TRUE(visible("imgResult/btnBlock"));
        std::vector<std::vector<std::string>> steps;
        // No line is out after 0.9 s. From then on one appears in each 0.3 s window: lblResult by
        // 1.2 s, lblKill by 1.5 s, and so on to btnOk by 2.7 s in a cleared game. A lost game
        // leaves no gap for the missing time line, so lblScore is out by 2.1 s and btnOk by 2.4 s.
        runSeconds(0.9f);
        steps.push_back(shown());
        for (int i = 0; i < 7; ++i) {
            runSeconds(0.3f);
            steps.push_back(shown());
        }
        using Names = std::vector<std::string>;
        const std::vector<Names> expected =
            cleared ? std::vector<Names>{{},
                                         {"lblResult"},
                                         {"lblResult", "lblKill"},
                                         {"lblResult", "lblKill", "lblCoin"},
                                         {"lblResult", "lblKill", "lblCoin", "lblTime"},
                                         {"lblResult", "lblKill", "lblCoin", "lblTime", "lblScore"},
                                         {"lblResult", "lblKill", "lblCoin", "lblTime", "lblScore", "btnOk"},
                                         {"lblResult", "lblKill", "lblCoin", "lblTime", "lblScore", "btnOk"}}
                    : std::vector<Names>{{},
                                         {"lblResult"},
                                         {"lblResult", "lblKill"},
                                         {"lblResult", "lblKill", "lblCoin"},
                                         {"lblResult", "lblKill", "lblCoin", "lblScore"},
                                         {"lblResult", "lblKill", "lblCoin", "lblScore", "btnOk"},
                                         {"lblResult", "lblKill", "lblCoin", "lblScore", "btnOk"},
                                         {"lblResult", "lblKill", "lblCoin", "lblScore", "btnOk"}};
        EXPECT_EQ(steps, expected) << (cleared ? "cleared" : "lost");
        // The reveal job has to be off the scheduler once btnOk is out, in both kinds of ending.
        EXPECT_FALSE(fortress_->isScheduled("updateResult"));
        // The panel settled in the middle of the screen.
        EXPECT_NEAR(node("imgResult")->getPositionY(), 594.0f, 0.5f);
        EXPECT_NEAR(node("imgResult")->getPositionX(), 320.0f, 0.5f);
    }
}

TEST_F(FortressResultTest, QuitLossAndShopCloseInAnyOrderPayAndPostOnce)
{
    using Step = std::function<void(game::Fortress&)>;
    const Step quit = [](game::Fortress& f) { f.onQuitClick(); };
    const Step loss = [](game::Fortress& f) { f.gameOver(); };
    const Step shop = [](game::Fortress& f) { f.onUpgradeClick(); };
    const Step close = [](game::Fortress& f) { f.onCloseShopClick(); };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int coinsPaid;
    };
    // The first ending decides the payout: quitting pays the full 9 coins, losing pays 4, half of
    // 9 rounded down. A later quit, loss or shop close adds nothing.
    const Case cases[] = {
        {"quit, loss, quit", {quit, loss, quit}, 9},
        {"loss, quit", {loss, quit}, 4},
        {"shop, quit, close", {shop, quit, close}, 9},
        {"loss, close, shop, close", {loss, close, shop, close}, 4},
    };
    for (const Case& c : cases) {
        fortress_ = nullptr;
        fortressScene_ = nullptr;
        open();
        game::writeInt(keys::CoinLeft, 10);
        host_->clearCalls();
        fortress_->coinCount = 9;
        for (const Step& step : c.steps) {
            step(*fortress_);
            frame(0.02f);
        }
        runSeconds(0.5f);
        EXPECT_EQ(game::readInt(keys::CoinLeft), 10 + c.coinsPaid) << c.name;
        EXPECT_EQ(postedScores().size(), 1u) << c.name;
        EXPECT_TRUE(fortress_->paused) << c.name << ": nothing resumes an ended game";
        const float time = fortress_->bonusTime;
        // Half a second of frames would lower bonusTime if the game had resumed, so an unchanged
        // value backs up the paused flag.
        runSeconds(0.5f);
        EXPECT_FLOAT_EQ(fortress_->bonusTime, time) << c.name;
    }
}

TEST_F(FortressResultTest, ShopPricesRiseByTenStarsALevel)
{
    // getUpgradePrice() takes the level being bought, not the one held, hence level + 1. The price
    // is 10 * (level + 1) + 10, so going from level 9 to 10 costs 110.
    const int prices[][2] = {{0, 20}, {1, 30}, {2, 40}, {9, 110}};
    for (const auto& [level, price] : prices) {
        EXPECT_EQ(game::Fortress::getUpgradePrice(level + 1), price) << "level " << level;
        EXPECT_EQ(game::Fortress::getPlayerPower(level), level + 10);
    }
}

TEST_F(FortressResultTest, APurchaseStoresStarsAndLevelAndRaisesTheAttackAtOnce)
{
    game::GameManager* const hub = game::GameManager::getInstance();
    // Twenty stars are exactly the price of level 1, so the purchase must succeed with nothing
    // left over.
    hub->SetStarCount(20);
    fortress_->updateShop();
    fortress_->onUpgradeClick();
    fortress_->onUpgradeInShopClick();
    EXPECT_EQ(hub->GetStarCount(), 0);
    EXPECT_EQ(game::readInt(keys::StarCount), 0);
    EXPECT_EQ(game::readInt(keys::FortressLevel), 1);
    EXPECT_EQ(fortress_->power, 11);
    EXPECT_EQ(text("imgShop/lblCurrentStar"), "0");
    EXPECT_EQ(text("imgShop/lblPower"), "ATT: 11 -> 12");
    EXPECT_EQ(text("imgShop/btnUpgrade/lblPrice"), "-30");
    EXPECT_EQ(playedEffects("powerUp45.wav"), 1);

    // 29 stars for a 30-star level: refused, nothing changes.
    hub->SetStarCount(29);
    // Hub and store both start at 29, so a charge made to either one would show.
    game::writeInt(keys::StarCount, 29);
    fortress_->onUpgradeInShopClick();
    EXPECT_EQ(playedEffects("rocketLaunch.wav"), 1);
    EXPECT_EQ(hub->GetStarCount(), 29);
    EXPECT_EQ(game::readInt(keys::StarCount), 29);
    EXPECT_EQ(game::readInt(keys::FortressLevel), 1);
    EXPECT_EQ(fortress_->power, 11);
    EXPECT_EQ(playedEffects("powerUp45.wav"), 1);
}

TEST_F(FortressResultTest, TheShopButtonsReachTheHost)
{
    auto* const video = dynamic_cast<engine::ui::Widget*>(node("imgShop/btnVideo"));
    ASSERT_NE(video, nullptr);
    fortress_->onUpgradeClick();
    fortress_->onVideoClick(video);
    EXPECT_FALSE(video->isEnabled()) << "one video per visit";
    EXPECT_EQ(host_->callsTo("showUnityAdsVideo").size(), 1u);
    fortress_->onRankingClick();
    const std::vector<engine::HostCall> shown = host_->callsTo("showLeaderboards");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(std::get<std::string>(shown[0].args.at(0)), "brackenhold.leaderboard.fortress");

    // The hub credits a finished video and asks for a late refresh; the shop still holds the game.
    game::GameManager* const hub = game::GameManager::getInstance();
    hub->SetStarCount(hub->GetStarCount() + 10);
    // The refresh is delayed: the label still reads 0 after 0.06 s and reads 10 by 0.16 s. It has
    // to run even though the shop keeps the game paused.
    fortress_->updateShopLater();
    EXPECT_EQ(text("imgShop/lblCurrentStar"), "0");
    runSeconds(0.06f);
    EXPECT_EQ(text("imgShop/lblCurrentStar"), "0");
    runSeconds(0.1f);
    EXPECT_EQ(text("imgShop/lblCurrentStar"), "10");
    EXPECT_TRUE(fortress_->paused);
}

} // namespace
