// The HUD's screen as the battle's stage builds it: list, buttons, labels, panels.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "tests/game/hud/HudFixture.h"

namespace {

using hud_test::HudTest;

// List order is not kind order: kind 12 opens at 90 stars, after kind 6 and before kind 7, so it
// stands at index 7. Thirteen kinds and the spacer make 14 items.
TEST_F(HudTest, TrapListHoldsTheKindsInUnlockOrderThenASpacer)
{
    const engine::ui::ListView* const list = hud_->trapList;
    ASSERT_NE(list, nullptr);
    const std::vector<int> order{0, 1, 2, 3, 4, 5, 6, 12, 7, 8, 9, 10, 11};
    std::vector<int> tags;
    for (const engine::ui::Button* const button : hud_->trapButtons) {
        tags.push_back(button->getTag());
    }
    EXPECT_EQ(tags, order);
    ASSERT_EQ(list->getItems().size(), 14u);
    // Compares pointers: the list and trapButtons hold the same objects at the same index, so an
    // index into one is valid for the other.
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(list->getItem(i), hud_->trapButtons[i]);
    }
    // The spacer: no picture, not a trap button.
    EXPECT_EQ(list->getItem(13)->getName(), "spacer");
    EXPECT_EQ(dynamic_cast<engine::ui::Button*>(list->getItem(13))->getShownRenderer(), nullptr);
    EXPECT_TRUE(list->isClippingEnabled());
    EXPECT_TRUE(list->isBounceEnabled());
    // The 90-point column at the right edge, between the speed and pause buttons.
    EXPECT_FLOAT_EQ(list->getPositionX(), 640.0f - 90.0f);
    EXPECT_FLOAT_EQ(list->getContentSize().width, 90.0f);
    // The y axis points up. The list must start more than two and a half button heights above the
    // speed button's position and end below 1136 - 70 = 1066.
    const float speedTop = hud_->speedButton->getPositionY() + hud_->speedButton->getContentSize().height * 5 / 2;
    EXPECT_GT(list->getPositionY(), speedTop);
    EXPECT_LT(list->getPositionY() + list->getContentSize().height, 1136.0f - 70.0f);
}

TEST_F(HudTest, LabelsOpenAtWaveOneWithTheBattleCoinsAndTheStars)
{
    EXPECT_EQ(textOf(hud_->coinLabel), "200");
    EXPECT_EQ(textOf(hud_->starLabel), "0");
    EXPECT_NE(hud_->coinLabel->getChildByName("sptCoin"), nullptr);
    EXPECT_NE(hud_->starLabel->getChildByName("sptStar"), nullptr);
    EXPECT_FLOAT_EQ(hud_->coinLabel->getPositionX(), 320.0f);
    EXPECT_FLOAT_EQ(hud_->waveLabel->getPositionX(), 10.0f);
    // The panels wait hidden.
    for (const engine::Node* const panel : {hud_->pausePanel, hud_->revivePanel, hud_->upgradePanel,
                                            hud_->trapInfoPanel, static_cast<engine::Node*>(hud_->upgradeConnector),
                                            static_cast<engine::Node*>(hud_->upgradeTileMarker)}) {
        // Ends the test before a missing panel is read through a null pointer.
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->isVisible()) << panel->getName();
    }
    // The coin label reads 0 on a screen just built, before its battle writes its count.
    engine::RefPtr<game::HudLayer> fresh = game::HudLayer::create();
    // This HUD has no parent, so the RefPtr keeps it alive. It is built outside the fixture's
    // battle, which is why its label differs from the 200 above.
    fresh->initializeSreen(1);
    EXPECT_EQ(textOf(fresh->coinLabel), "0");
}

TEST_F(HudTest, RailsRunFromTheTopEdgeAndStopAtThePieceThatReachesTheBottom)
{
    struct Rail {
        const char* name;
        float step;  // the left rail's piece height times the piece's scale
    };
    // Both steps come from the height of one left rail piece, at scale 3 for the rail and 5 for
    // the wood. A piece 20 points high would give steps of 60 and 100.
    const float piece = 3.0f * hudChildrenNamed("rail").front()->getContentSize().height;
    for (const Rail& rail : {Rail{"rail", piece}, Rail{"woodRail", piece / 3.0f * 5.0f}}) {
        SCOPED_TRACE(rail.name);
        const std::vector<engine::Node*> pieces = hudChildrenNamed(rail.name);
        ASSERT_FALSE(pieces.empty());
        // A piece's position is its top edge, so the first one sits exactly at the screen's
        // height.
        EXPECT_FLOAT_EQ(pieces.front()->getPositionY(), 1136.0f);
        // No gap between pieces, and only the last one reaches the bottom edge.
        for (size_t i = 1; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i - 1]->getPositionY() - pieces[i]->getPositionY(), rail.step, 1.0f);
        }
        // The last piece must reach the bottom and still be needed. With a step of 100 the tops
        // run 1136, 1036 and so on to 136 and 36: the piece at 136 ends at 36, short of the edge,
        // and the one at 36 ends at -64, so the rail stops after 12 pieces.
        EXPECT_LE(pieces.back()->getPositionY() - rail.step, 0.0f);
        EXPECT_GT(pieces.back()->getPositionY(), 0.0f);
    }
}

class WideHudTest : public HudTest {
protected:
    // Set in the constructor, which gtest runs before SetUp.
    WideHudTest() { windowWidth_ = 800.0f; }
};

// Three kinds of placement are told apart: the list keeps its distance from the right edge (800 -
// 90 = 710), the coin label and pause panel follow the centre (400), and the wave label stays 10
// points from the left.
TEST_F(WideHudTest, AWiderScreenMovesOnlyWhatFollowsTheWidth)
{
    EXPECT_FLOAT_EQ(hud_->winSize.width, 800.0f);
    EXPECT_FLOAT_EQ(hud_->trapList->getPositionX(), 800.0f - 90.0f);
    EXPECT_FLOAT_EQ(hud_->trapList->getContentSize().width, 90.0f);
    EXPECT_FLOAT_EQ(hud_->waveLabel->getPositionX(), 10.0f);
    EXPECT_FLOAT_EQ(hud_->coinLabel->getPositionX(), 400.0f);
    EXPECT_FLOAT_EQ(hud_->pausePanel->getPositionX(), 400.0f - hud_->pausePanel->getContentSize().width / 2);

    // The open pause panel's block covers the whole wider screen: no tap at its edges reaches the field.
    hud_->showPauseLayer();
    // A block still 640 wide would miss one of these points: placed at the left edge it ends
    // before x = 700, and centred it starts at x = 80, beyond x = 5.
    for (const engine::Vec2 point : {engine::Vec2{5.0f, 600.0f}, engine::Vec2{700.0f, 600.0f}}) {
        engine::ScopedLogCapture log;
        tapAt(point);
        EXPECT_FALSE(log.contains("touch"));
        // The tap on the block has just resumed the battle, so the panel is opened again for the
        // next point. After the last point this leaves the battle paused, as the check below the
        // loop expects.
        hud_->showPauseLayer();
    }
    EXPECT_TRUE(layer_->paused);
}

class ChargedHudTest : public HudTest {
protected:
    // The HUD takes these values from the store while it is built, so they have to be written
    // before the battle exists.
    void beforeBattle() override
    {
        // More than the 100 kills a full charge needs, so only the wave can be holding the button
        // back.
        game::writeInt(game::keys::ShadowKillCount, 150);
        game::writeInt("ReviveItem3", 3);
        game::writeInt("ReviveItem12", 1);
    }
};

TEST_F(ChargedHudTest, AFullShadowChargeWaitsForWave101AndTheGridShowsWhatWasWon)
{
    ASSERT_NE(hud_->shadowButton, nullptr);
    EXPECT_FALSE(hud_->shadowButton->isEnabled());
    EXPECT_EQ(textOf(hud_->shadowLabel), "WAVE\n101");
    // The stored count is loaded as it is, not cut to 100.
    EXPECT_EQ(hud_->shadowKillCount, 150);

    engine::Node* const panel = at<engine::Node>(hud_->revivePanel, "panel");
    ASSERT_NE(panel, nullptr);
    struct Tile {
        int item;
        const char* label;
        bool picture;
    };
    // Items 3 and 12 were stored by beforeBattle and show their counts; 0 and 22 were not and show
    // the question mark.
    for (const Tile& tile : {Tile{0, "?", false}, Tile{3, "+3", true}, Tile{12, "+1", true}, Tile{22, "?", false}}) {
        SCOPED_TRACE(tile.item);
        const std::string name = "tile_" + std::to_string(tile.item);
        EXPECT_EQ(textOf(at<engine::Node>(panel, name + "/label")), tile.label);
        engine::Node* const hero = at<engine::Node>(panel, name + "/hero");
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->isVisible(), tile.picture);
        if (tile.picture) {
            EXPECT_TRUE(shows(hero, game::HudLayer::reviveImageName(tile.item)));
        } else {
            // "?" takes the picture's place.
            EXPECT_EQ(at<engine::Node>(panel, name + "/label")->getPosition(), hero->getPosition());
        }
    }
    // The layout does have this tile, and it must stay hidden.
    EXPECT_FALSE(at<engine::Node>(panel, "tile_23")->isVisible());
}

// A visible panel's full-screen block keeps the touch from the field; hidden, it lets it through.
TEST_F(HudTest, AVisiblePanelSwallowsTheTouchAndAHiddenOnePassesIt)
{
    // Left of the trap list, which starts at x = 550, so the list cannot take the tap.
    const engine::Vec2 field{300.0f, 600.0f};
    {
        // The field gets nothing; the pause panel's block takes the tap and resumes.
        engine::ScopedLogCapture log;
        hud_->showPauseLayer();
        tapAt(field);
        EXPECT_FALSE(log.contains("touch"));
        EXPECT_FALSE(hud_->pausePanel->isVisible());
        EXPECT_FALSE(layer_->paused);
    }
    {
        // A new capture for the same tap, so a logged touch can come only from the time after the
        // panel was hidden.
        engine::ScopedLogCapture log;
        tapAt(field);
        EXPECT_TRUE(log.contains("touch"));
    }
    EXPECT_EQ(hub().uiState, game::SCENE_BATTLE);
}

// A layout that lacks a widget the code looks up: one line naming both, and the HUD goes on.
class BrokenLayoutHudTest : public HudTest {
protected:
    // Puts a cut-down pause layout, without the home and close buttons, ahead of the normal one.
    // This must happen before the battle is built, since that is when the HUD loads its layouts
    // and looks up the widgets.
    void beforeBattle() override
    {
        const std::filesystem::path dir = store_.dir() / "broken";
        std::filesystem::create_directories(dir);
        // The stream is a temporary: it is closed, and the file complete, at the end of this
        // statement.
        std::ofstream(dir / "PauseScene.csb")
            << R"({"name": "PauseScene", "size": [640, 1136], "children": [
                  {"kind": "Button", "name": "block", "percentWidth": 1, "percentHeight": 1},
                  {"kind": "Layout", "name": "panel", "size": [300, 300], "children": [
                      {"kind": "Button", "name": "resume", "size": [100, 60]}]}]})";
        engine::FileUtils& files = *engine::FileUtils::getInstance();
        // Copied before the reset below, so the normal paths can be added again behind the new
        // directory. All other layouts are still found through them.
        std::vector<std::string> paths = files.getSearchPaths();
        paths.insert(paths.begin(), dir.string());
        files.resetSearchPaths();
        for (const std::string& path : paths) {
            files.addSearchPath(path);
        }
        // Started last, so it records what the HUD logs while it is being built.
        capture_ = std::make_unique<engine::ScopedLogCapture>();
    }
    // A pointer, because the capture starts in beforeBattle and the test ends it with reset() once
    // the lines are checked.
    std::unique_ptr<engine::ScopedLogCapture> capture_;
};

TEST_F(BrokenLayoutHudTest, AMissingWidgetIsOneLineAndThePanelStillWorks)
{
    // Counted rather than just searched for, because a repeated report would also be wrong.
    int lines = 0;
    for (const std::string& line : capture_->lines()) {
        lines += line.find("PauseScene.csb: no widget panel/home") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(capture_->contains("PauseScene.csb: no widget panel/close"));
    capture_.reset();
    hud_->showPauseLayer();
    tap(*at(hud_->pausePanel, "panel/resume"));
    EXPECT_FALSE(hud_->pausePanel->isVisible());
    EXPECT_EQ(hub().uiState, game::SCENE_BATTLE);
}

// The horizontal extent, in HUD space, of a top label together with its icon.
std::pair<float, float> groupSpan(const engine::Node* label, const char* icon)
{
    // Taken from the label's own corners in world space, so a scale set by fitTopLabels counts in
    // the result.
    float low = label->convertToWorldSpace(engine::Vec2{0.0f, 0.0f}).x;
    float high = label->convertToWorldSpace(engine::Vec2{label->getContentSize().width, 0.0f}).x;
    // A null icon name skips the lookup, and a child that is not found leaves the label's own
    // span. Only the low end can move: a label from 300 to 360 with an icon starting at 270 gives
    // 270 to 360.
    if (const engine::Node* const picture = icon != nullptr ? label->getChildByName(icon) : nullptr) {
        low = std::min(low, picture->convertToWorldSpace(engine::Vec2{0.0f, 0.0f}).x);
    }
    return {low, high};
}

class NarrowHudTest : public HudTest {
protected:
    NarrowHudTest() { windowWidth_ = 480.0f; }
};

TEST_F(NarrowHudTest, LateWaveCountsStayApartOnANarrowScreen)
{
    hud_->waveLabel->setString("WAVE 300");
    hud_->coinLabel->setString("998800");
    hud_->starLabel->setString("1000");
    // The texts were set directly on the labels, so the fit has to be run by hand before
    // measuring.
    hud_->fitTopLabels();
    const auto wave = groupSpan(hud_->waveLabel, nullptr);
    const auto coin = groupSpan(hud_->coinLabel, "sptCoin");
    const auto star = groupSpan(hud_->starLabel, "sptStar");
    EXPECT_GE(wave.first, 0.0f);
    EXPECT_LT(wave.second, coin.first);
    EXPECT_LT(coin.second, star.first);
    // The right limit is the edge of the trap list's column, 480 - 90 = 390.
    EXPECT_LE(star.second, 480.0f - 90.0f);

    // Short counts go back to full size at the usual centre.
    hud_->waveLabel->setString("WAVE 1");
    hud_->coinLabel->setString("0");
    hud_->starLabel->setString("0");
    hud_->fitTopLabels();
    // The fit must undo an earlier shrink, not only apply one.
    EXPECT_FLOAT_EQ(hud_->coinLabel->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(hud_->coinLabel->getPositionX(), 240.0f);
}

// The same long texts as in the narrow test: at 640 points they fit, so neither scale nor position
// may change.
TEST_F(HudTest, LateWaveCountsKeepTheirPlacesAtFullWidth)
{
    hud_->waveLabel->setString("WAVE 300");
    hud_->coinLabel->setString("998800");
    hud_->starLabel->setString("1000");
    hud_->fitTopLabels();
    EXPECT_FLOAT_EQ(hud_->waveLabel->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(hud_->coinLabel->getPositionX(), 320.0f);
    EXPECT_FLOAT_EQ(hud_->waveLabel->getPositionX(), 10.0f);
}

} // namespace
