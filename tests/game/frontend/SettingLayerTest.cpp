/*
 * Drives the settings popup through real touches and checks what reaches the store, the game
 * manager and the host. The sliders are dragged from end to end, with the stored value, the value
 * in memory and the click sounds compared on the way. The remaining tests press the page and close
 * buttons and call the cloud handlers directly, following the manager's uiState as boxes open and
 * close. Tests go through openSettings, which sets that state first.
 */
#include <cmath>

#include "engine/input/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/frontend/SettingLayer.h"
#include "tests/game/frontend/FrontendFixture.h"

namespace {

class SettingLayerTest : public testsupport::FrontendFixture {
protected:
    game::SettingLayer* openSettings()
    {
        // The state is set before the layer is created, as it would be when the popup is opened
        // from the title.
        game::GameManager::getInstance()->uiState = game::SCENE_SETTINGS;
        setting_ = game::SettingLayer::create();
        runWith(setting_);
        return setting_;
    }
    // World points of a slider's two ends along its middle.
    static std::pair<engine::Vec2, engine::Vec2> ends(const engine::ui::Slider& slider)
    {
        // Taken in the slider's own space and converted, so the two points match 0 and 100 percent
        // wherever the popup puts the slider.
        const engine::Size size = slider.getContentSize();
        return {slider.convertToWorldSpace(engine::Vec2{0.0f, size.height / 2}),
                slider.convertToWorldSpace(engine::Vec2{size.width, size.height / 2})};
    }
    // Counts every recorded effect, so tests clear the calls before measuring.
    size_t clicks() const { return audio_->callsNamed("playEffect").size(); }

    game::SettingLayer* setting_ = nullptr;
};

TEST_F(SettingLayerTest, SlidersOpenAtTheVolumesInForce)
{
    game::GameManager* const hub = game::GameManager::getInstance();
    // Set before opening, because the sliders take their positions from the volumes at creation;
    // 0.55 must show as 55.
    hub->setMusicVolumn(0.55f);
    hub->setSoundVolumn(0.2f);
    openSettings();
    ASSERT_NE(setting_->musicSlider, nullptr);
    ASSERT_NE(setting_->soundSlider, nullptr);
    EXPECT_EQ(setting_->musicSlider->getPercent(), 55);
    EXPECT_EQ(setting_->soundSlider->getPercent(), 20);
    // The layer registers itself with the manager, which later forwards sign-in changes to it.
    EXPECT_EQ(hub->settingLayer.get(), setting_);
}

TEST_F(SettingLayerTest, DraggingEachSliderEndToEndWritesItsVolume)
{
    struct Case {
        const char* name;
        const char* key;
        // A pointer to member lets one loop check either volume field of the manager.
        float game::GameManager::*field;
    };
    const Case cases[] = {{"music", "MusicVolumn", &game::GameManager::musicVolumn},
                          {"sound", "SoundVolumn", &game::GameManager::soundVolumn}};
    openSettings();
    engine::EventDispatcher& input = *engine::Director::getInstance()->getEventDispatcher();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ui::Slider* const slider =
            std::string(c.name) == "music" ? setting_->musicSlider : setting_->soundSlider;
        const auto [left, right] = ends(*slider);
        // Forgets the sounds of opening and of the slider before, so the counts belong to this
        // drag alone.
        audio_->clearCalls();
        input.dispatchTouchBegan(left);
        step();
        EXPECT_EQ(clicks(), 1u); // the click on touch down
        // Ten even moves from left to right, each adding a tenth of the slider's length.
        for (int i = 1; i <= 10; ++i) {
            input.dispatchTouchMoved(left + (right - left) * (static_cast<float>(i) / 10.0f));
            // The default of -1 lies outside the volume range, so a key that was not written
            // cannot pass for a stored zero.
            const float stored = store().getFloatForKey(c.key, -1.0f);
            // Whole hundredths while the thumb moves.
            EXPECT_NEAR(stored * 100.0f, std::round(stored * 100.0f), 1e-3);
        }
        input.dispatchTouchEnded(right);
        step();
        // Full volume must be both stored and held in memory, since one could be updated without
        // the other.
        EXPECT_FLOAT_EQ(store().getFloatForKey(c.key, -1.0f), 1.0f);
        EXPECT_FLOAT_EQ(game::GameManager::getInstance()->*c.field, 1.0f);

        audio_->clearCalls();
        // The way back is a single jump with no frames in between, so the value must follow the
        // touch events themselves.
        input.dispatchTouchBegan(right);
        input.dispatchTouchMoved(left);
        input.dispatchTouchEnded(left);
        step();
        EXPECT_FLOAT_EQ(store().getFloatForKey(c.key, -1.0f), 0.0f);
        // Down and release both click, but the effects slider's release at 0 is silent.
        EXPECT_EQ(clicks(), std::string(c.name) == "music" ? 2u : 1u);
    }
}

TEST_F(SettingLayerTest, PagesHiddenButtonsAndClosing)
{
    openSettings();
    engine::Node* const popup = setting_->settingPopup;
    ASSERT_NE(popup, nullptr);
    // These buttons exist in the layout but must stay hidden; the cloud test therefore calls their
    // handlers directly.
    for (const char* hidden : {"btnPlayServiceLogIn", "btnSave", "btnLoad"}) {
        EXPECT_FALSE(engine::ui::findByPath(popup, hidden)->isVisible()) << hidden;
    }
    click(popup, "btnLike");
    click(popup, "btnPrivacy");
    const std::vector<engine::HostCall> pages = host_->callsTo("openUrl");
    ASSERT_EQ(pages.size(), 2u);
    // The pages come in click order, and each address is taken from the game's configuration
    // instead of being repeated here.
    EXPECT_EQ(pages[0].args, std::vector<engine::HostArg>{game::GameConfig::get().socialUrl});
    EXPECT_EQ(pages[1].args, std::vector<engine::HostArg>{game::GameConfig::get().privacyUrl});

    // A Play Games change while open only stores the flag.
    game::GameManager::getInstance()->onPlayServiceLogin(true);
    EXPECT_TRUE(setting_->isSignedIn());
    // Frames pass before the check, so a change of visibility made in an update would show up.
    runSeconds(0.2f);
    EXPECT_FALSE(setting_->playServiceButton->isVisible());

    for (const char* closer : {"btnOk", "close"}) {
        SCOPED_TRACE(closer);
        // A parent outside the running scene, held here so that its child count can be read after
        // the layer has gone.
        engine::RefPtr<engine::Node> parent = engine::Node::create();
        game::SettingLayer* const setting = game::SettingLayer::create();
        parent->addChild(setting);
        game::GameManager::getInstance()->uiState = game::SCENE_SETTINGS;
        setting->CloseSettingPopup();
        EXPECT_EQ(parent->getChildrenCount(), 0u);
        EXPECT_EQ(game::GameManager::getInstance()->settingLayer.get(), nullptr);
        // Closing clears the manager's reference to the layer and hands the state back to the
        // title.
        EXPECT_EQ(game::GameManager::getInstance()->uiState, game::SCENE_TITLE);
    }
    // Keeps the layer alive through its own removal, so its parent can still be read after the
    // click.
    const engine::RefPtr<game::SettingLayer> kept(setting_);
    click(popup, "btnOk");
    EXPECT_EQ(kept->getParent(), nullptr);
}

TEST_F(SettingLayerTest, CloudBoxesBehindTheHiddenButtons)
{
    openSettings();
    game::GameManager* const hub = game::GameManager::getInstance();
    // Called directly because click refuses a widget that is not visible.
    setting_->onSaveClick();
    EXPECT_EQ(hub->uiState, game::SettingLayer::kSaveWarnState);
    ASSERT_NE(setting_->warnBox, nullptr);
    // The save box offers only ok, while the load box below also has a close button that can be
    // pressed.
    EXPECT_FALSE(engine::ui::findByPath(setting_->warnBox, "panel/close")->isVisible());
    const auto* const label = dynamic_cast<engine::ui::Text*>(engine::ui::findByPath(setting_->warnBox, "panel/label"));
    EXPECT_EQ(label->getString(), game::LanguageManager::getInstance()->getStringForKey(56));
    click(setting_->warnBox, "panel/ok");
    // The box must be gone and the state back at settings, with one save sent to the host.
    EXPECT_EQ(setting_->warnBox, nullptr);
    EXPECT_EQ(hub->uiState, game::SCENE_SETTINGS);
    EXPECT_EQ(host_->callsTo("saveGame").size(), 1u);

    setting_->onLoadClick();
    EXPECT_EQ(hub->uiState, game::SettingLayer::kLoadWarnState);
    // Closing the load box is the way to decline, so no load may reach the host.
    click(setting_->warnBox, "panel/close");
    EXPECT_EQ(setting_->warnBox, nullptr);
    EXPECT_TRUE(host_->callsTo("loadGame").empty());
    // Opening it a second time shows that declining left nothing behind; this time ok sends
    // exactly one load.
    setting_->onLoadClick();
    click(setting_->warnBox, "panel/ok");
    EXPECT_EQ(host_->callsTo("loadGame").size(), 1u);
    EXPECT_EQ(hub->uiState, game::SCENE_SETTINGS);
}

} // namespace
