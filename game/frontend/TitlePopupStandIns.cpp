// Handlers of the rankings, heroes, friends, achievements, mine and daily
// reward, whose screens are not built yet: each says so in the log and
// changes nothing, so their buttons are safe to tap.
#include "engine/base/Log.h"
#include "game/frontend/Title.h"

namespace game {

namespace {

void notBuilt(const char* what)
{
    engine::log("%s: not built yet", what);
}

} // namespace

void Title::ShowRanking() { notBuilt("rankings"); }
void Title::CloseRanking() { notBuilt("rankings"); }
void Title::ShowLeaderboard() { notBuilt("rankings"); }
void Title::ShowWaveRanking() { notBuilt("rankings"); }
void Title::ShowEnemyKillRanking() { notBuilt("rankings"); }
void Title::OnHeroClick() { notBuilt("heroes"); }
void Title::OnHeroButtonClick(engine::Ref*) { notBuilt("heroes"); }
void Title::OnHeroPopupClose() { notBuilt("heroes"); }
void Title::OnFriendsClick() { notBuilt("friends"); }
void Title::OnFriendsButtonClick(engine::Ref*) { notBuilt("friends"); }
void Title::OnFriendsClose() { notBuilt("friends"); }
void Title::OnAchievementClick() { notBuilt("achievements"); }
void Title::OnAchievementButtonClick(engine::Ref*) { notBuilt("achievements"); }
void Title::OnAchievementPopupClose() { notBuilt("achievements"); }
void Title::showMine() { notBuilt("mine"); }
// Checked every half second; the reward itself is not built.
void Title::onDailyRewardCheck(float) {}

} // namespace game
