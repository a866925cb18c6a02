// The rankings popup: the total kills and the three leaderboards of the platform.
#include <string>

#include "engine/base/Log.h"
#include "engine/ui/TextBMFont.h"
#include "game/bridge/NativeInterface.h"
#include "game/frontend/Title.h"
#include "game/services/GameConfig.h"
#include "game/services/GameManager.h"
#include "game/services/LayoutLookup.h"
#include "game/services/StoredKeys.h"

namespace game {

// uiState has to be written last, because showPlaySubMenus sets it to SCENE_START_POPUP on its
// way. The kill total is read from storage at each opening, so it is current whenever the popup
// appears.
void Title::ShowRanking()
{
    GameManager::getInstance()->playSoundEffect(SoundClick);
    showPlaySubMenus(false);
    game::setVisible(rankingPopup, true);
    game::setText(findWidget<engine::ui::TextBMFont>(rankingPopup, "totalEnemyKill", kLayoutFile),
            std::to_string(readInt(keys::TotalEnemyKill)));
    GameManager::getInstance()->uiState = SCENE_RANKING;
}

// Goes back to the start popup, where the play buttons remain hidden since ShowRanking hid them.
void Title::CloseRanking()
{
    GameManager::getInstance()->playSoundEffect(SoundClick);
    game::setVisible(rankingPopup, false);
    GameManager::getInstance()->uiState = SCENE_START_POPUP;
}

// The three leaderboard handlers differ in the configured board they pass to the platform. None of
// them touches uiState or the popup, so the rankings popup is still the current screen afterwards.
void Title::ShowLeaderboard()
{
    GameManager::getInstance()->playSoundEffect(SoundClick);
    const std::string& board = GameConfig::get().mainLeaderboard;
    engine::log("ShowStandardRankning: %s", board.c_str());
    NativeInterface::showLeaderboard(board.c_str());
}

void Title::ShowWaveRanking()
{
    GameManager::getInstance()->playSoundEffect(SoundClick);
    const std::string& board = GameConfig::get().waveLeaderboard;
    engine::log("ShowWaveRankning: %s", board.c_str());
    NativeInterface::showLeaderboard(board.c_str());
}

void Title::ShowEnemyKillRanking()
{
    GameManager::getInstance()->playSoundEffect(SoundClick);
    const std::string& board = GameConfig::get().killLeaderboard;
    engine::log("ShowStandardRankning: %s", board.c_str());
    NativeInterface::showLeaderboard(board.c_str());
}

} // namespace game
