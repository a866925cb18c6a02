#pragma once

namespace game {

// Which screen or popup has the focus (the hub's uiState).
enum UiState : int {
    SCENE_TITLE = 0,
    SCENE_TITLE_SHOP = 1,
    SCENE_SETTINGS = 2,
    SCENE_START_POPUP = 3,
    SCENE_PLAY_MENU = 4,
    SCENE_HERO_SELECT = 5,
    SCENE_RANKING = 6,
    SCENE_LOADING = 7,
    SCENE_PAUSE = 8,
    SCENE_BATTLE = 9,
    SCENE_GAME_OVER = 10,
    SCENE_ENDING = 12,
    SCENE_UPGRADE = 13,
    SCENE_TRAP_PLACING = 14,
    SCENE_GAME_OVER_SHOP = 16,
    SCENE_NEW_GAME_CONFIRM = 17,
    SCENE_TUTORIAL = 18,
    SCENE_DAILY_REWARD = 20,
    SCENE_ACHIEVEMENTS = 21,
    SCENE_MINE = 24,
    SCENE_FRIENDS = 25,
    SCENE_REVIVE = 26,
    SCENE_PROMO = 27,
    SCENE_FORTRESS = 28,
};

// Trap kinds: node tag, HUD button tag, price-table index and stored value.
enum TrapKind : int {
    Spike = 0,
    Freezer = 1,
    Wall = 2,
    WallSpike = 3,
    Flask = 4,
    GasBurner = 5,
    TopSpike = 6,
    Bomb = 7,
    IceBall = 8,
    MaceBall = 9,
    Fire = 10,
    Hand = 11,
    Cactus = 12,
};
inline constexpr int kTrapKindCount = 13;
inline constexpr bool isValidTrapKind(int kind) { return kind >= 0 && kind < kTrapKindCount; }

// Monster kinds 0..32; 32 is the boss of every hundredth wave.
inline constexpr int kMonsterKindCount = 33;
inline constexpr int kBossMonsterKind = 32;

enum SpecialSkill : int {
    NORMAL = 0,
    SLIM = 1,
    HARD = 2,
    STURDY = 3,
    HEAVY = 4,
    FLAME = 5,
    LIGHT = 6,
    ICE = 7,
    SKY = 8,
    BOSS = 9,
};

// Heroes 0..4 are selectable (the number also picks the weapon); 5..9 are the friends.
enum HeroId : int {
    HeroPlain = 0,
    HeroSpike = 1,
    Fravik = 2,
    Lunet = 3,
    Tobble = 4,
    Olsa = 5,
    Wendo = 6,
    Minet = 7,
    Dorv = 8,
    Tamsk = 9,
};
inline constexpr int kSelectableHeroCount = 5;

// Sound numbers of GameManager::playSoundEffect.
enum SoundId : int {
    SoundTitleMusic = 0,
    SoundCoin = 2,
    SoundMachineGun1 = 5,
    SoundMachineGun2 = 6,
    SoundMedicine = 7,
    SoundClick = 9,
    SoundPowerUp = 11,
    SoundRefused = 12,
    SoundBattleMusic = 14,
    SoundCountUp = 16,
    SoundGameOverMusic = 18,
    SoundWinMusic = 19,
    SoundReviveMusic = 20,
    SoundFootStep = 21,
    SoundEndingMusic = 24,
    SoundCastleDoor = 25,
};
inline constexpr int kSoundIdCount = 26;

} // namespace game
