/*
 * Compares the sizes of loaded atlas frames with a fixed table. frameSizeCheck packs the
 * comparison into a check object; when that runs, it expands each table row through frameNames and
 * looks up the resulting names in the sprite frame cache. The atlas must be in the cache by then,
 * or the listed frames are reported as missing. The check changes nothing and hands back its
 * findings as text.
 */
#include "game/app/FrameSizes.h"

#include <cstdio>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/scene/SpriteFrame.h"

namespace game {

namespace {

// Runs are numbered from 0 upwards, so -1 cannot be mistaken for the start of one.
constexpr int kOne = -1;  // first == last == kOne: a single frame, no number

// Battle pictures are drawn inside the battle layer (x 4.8): a 16-pixel monster is 77 points.
const std::vector<FrameSize> kTable = {
    // bodies and their marks
    {"monster%d_0.png", 0, 31, 16, 16},
    {"monster%d_1.png", 0, 31, 16, 16},
    {"monster32_0.png", kOne, kOne, 32, 32},
    {"monster32_1.png", kOne, kOne, 32, 32},
    {"hero0_0.png", kOne, kOne, 14, 18},
    {"hero2_0.png", kOne, kOne, 14, 18},
    {"hero3_0.png", kOne, kOne, 14, 18},
    {"hero6_0.png", kOne, kOne, 14, 18},
    {"hero11_0.png", kOne, kOne, 14, 18},
    {"hero13_0.png", kOne, kOne, 14, 18},
    {"hero15_0.png", kOne, kOne, 14, 18},
    {"hero18_0.png", kOne, kOne, 14, 18},
    {"hero20_0.png", kOne, kOne, 14, 18},
    {"hero21_0.png", kOne, kOne, 14, 18},
    {"energyBar.png", kOne, kOne, 10, 4},
    {"energyBarGreen.png", kOne, kOne, 1, 2},
    {"energyBarYellow.png", kOne, kOne, 1, 2},
    {"energyBarRed.png", kOne, kOne, 1, 2},
    {"fire0_%d.png", 0, 3, 10, 14},
    {"dirt0.png", kOne, kOne, 4, 4},
    {"dirt1.png", kOne, kOne, 3, 3},
    {"dirt2.png", kOne, kOne, 5, 3},
    {"jumpEffect.png", kOne, kOne, 12, 6},
    {"shield_circle%d.png", 0, 1, 24, 24},
    // shots
    {"heroWeapon0_0.png", kOne, kOne, 8, 4},
    {"heroWeapon2_0.png", kOne, kOne, 8, 4},
    {"heroWeapon3_0.png", kOne, kOne, 8, 4},
    {"heroWeapon11_0.png", kOne, kOne, 8, 4},
    {"heroWeapon13_0.png", kOne, kOne, 8, 4},
    {"heroWeapon16_1.png", kOne, kOne, 6, 2},
    {"spike.png", kOne, kOne, 16, 16},
    {"iceBall.png", kOne, kOne, 8, 8},
    // traps
    {"topSpike.png", kOne, kOne, 8, 12},
    {"fridge.png", kOne, kOne, 16, 16},
    {"fridgeOpen.png", kOne, kOne, 16, 16},
    {"wall.png", kOne, kOne, 16, 24},
    {"wallSpike.png", kOne, kOne, 12, 6},
    {"wallSpikeLegs.png", kOne, kOne, 16, 4},
    {"flask.png", kOne, kOne, 10, 12},
    {"gasBurner.png", kOne, kOne, 16, 6},
    {"bomb%d.png", 0, 2, 14, 16},
    {"maceBall.png", kOne, kOne, 16, 16},
    {"hand%d.png", 0, 4, 12, 16},
    {"heroWeapon18_0.png", kOne, kOne, 14, 8},
    // the stage
    {"background.png", kOne, kOne, 128, 40},
    {"door%d.png", 0, 3, 48, 40},
    {"doorBack.png", kOne, kOne, 48, 40},
    {"doorFront.png", kOne, kOne, 48, 40},
    {"doubleCandle%d.png", 0, 1, 12, 10},
    {"finger.png", kOne, kOne, 10, 14},
    {"movingPlatform0.png", kOne, kOne, 24, 6},
    {"silverCoin%d.png", 0, 1, 12, 12},
    {"targeting.png", kOne, kOne, 12, 12},
    // coins, stars, digits and bursts
    {"coin%d.png", 0, 1, 12, 12},
    {"blueStar.png", kOne, kOne, 10, 10},
    {"%d.png", 0, 9, 8, 12},
    {"whiteExplode.png", kOne, kOne, 10, 10},
    {"particle.png", kOne, kOne, 6, 6},
    {"explosion%d.png", 0, 5, 32, 32},
    {"critical.png", kOne, kOne, 24, 16},
    // the fortress (its bodies at the scales its code gives, its panels stretched x 2)
    {"chongShin.png", kOne, kOne, 24, 16},
    {"chongYul.png", kOne, kOne, 8, 18},
    {"bat%d.png", 0, 1, 16, 16},
    {"fortressSky.png", kOne, kOne, 160, 284},
    {"fortressShopPanel.png", kOne, kOne, 230, 200},
    {"fortressResultPanel.png", kOne, kOne, 230, 300},
    {"fortressQuit.png", kOne, kOne, 70, 30},
    {"fortressUpgrade.png", kOne, kOne, 70, 30},
    {"fortressBuy.png", kOne, kOne, 120, 40},
    {"fortressVideo.png", kOne, kOne, 100, 30},
    {"fortressVideoOff.png", kOne, kOne, 100, 30},
    {"fortressRanking.png", kOne, kOne, 100, 30},
    {"fortressOk.png", kOne, kOne, 100, 40},
    {"fortressClose.png", kOne, kOne, 28, 28},
    // plain shapes, always scaled to what they stand for
    {"whiteSquare.png", kOne, kOne, 8, 8},
    {"blackSquare.png", kOne, kOne, 8, 8},
};

} // namespace

// Hands out the table itself, not a copy. It is built during start-up, so other static
// initialisers must not rely on it; afterwards the reference holds until the program shuts down.
const std::vector<FrameSize>& frameSizeTable()
{
    return kTable;
}

// Turns one row into full names, in rising order: "door%d.png" with 0 and 3 gives door0.png,
// door1.png, door2.png and door3.png.
std::vector<std::string> frameNames(const FrameSize& row)
{
    // `first` alone decides that a row is a single frame. Its name is returned as it stands,
    // without passing through the formatter, so it needs no number placeholder. monster32_0.png
    // has such a row because its size differs from that of the run 0 to 31.
    if (row.first == kOne) {
        return {row.name};
    }
    std::vector<std::string> names;
    // Both ends are included, so a run with equal ends gives one name, and one whose last number
    // is below its first gives none.
    for (int n = row.first; n <= row.last; ++n) {
        char name[64];
        // The row's name serves as the format string, so it must hold exactly one %d and no other
        // placeholder. The buffer takes 63 characters and the terminator; a longer name would be
        // cut short and then fail the lookup.
        std::snprintf(name, sizeof name, row.name, n);
        names.emplace_back(name);
    }
    return names;
}

engine::AssetMultiCheck frameSizeCheck()
{
    // The check is filed under the atlas's name, but the path it receives is ignored, because the
    // sizes come from the frames already in the cache. The lambda captures nothing: the table has
    // static storage and is still there when the check runs later.
    return engine::AssetMultiCheck{"bhImages.plist", [](const std::string&) {
                                       // Problems are gathered instead of stopping at the first,
                                       // so one run shows all the frames that need attention. An
                                       // empty list means the table and the atlas agree.
                                       std::vector<std::string> problems;
                                       engine::SpriteFrameCache* const cache = engine::SpriteFrameCache::getInstance();
                                       for (const FrameSize& row : kTable) {
                                           for (const std::string& name : frameNames(row)) {
                                               engine::SpriteFrame* const frame = cache->getSpriteFrameByName(name);
                                               if (frame == nullptr) {
                                                   problems.push_back("no frame " + name + " for the size table");
                                                   // Without a frame there is no size to compare, and
                                                   // going on would read through a null pointer.
                                                   continue;
                                               }
                                               const engine::Size size = frame->getOriginalSize();
                                               // Sizes are compared as whole numbers after the
                                               // fraction is dropped, so 16.5 would pass as 16.
                                               // Width and height must both match.
                                               if (static_cast<int>(size.width) != row.width ||
                                                   static_cast<int>(size.height) != row.height) {
                                                   char text[160];
                                                   // The text names both sizes, so the reader can tell
                                                   // which side to change: "frame door1.png is 40x40,
                                                   // the size table says 48x40". Anything beyond 159
                                                   // characters is cut off.
                                                   std::snprintf(text, sizeof text,
                                                                 "frame %s is %dx%d, the size table says %dx%d",
                                                                 name.c_str(), static_cast<int>(size.width),
                                                                 static_cast<int>(size.height), row.width, row.height);
                                                   problems.emplace_back(text);
                                               }
                                           }
                                       }
                                       return problems;
                                   }};
}

} // namespace game
