/*
 * Keeps one process-wide set of settings, read from a JSON file over the built-in values. get
 * loads it on first use and hands out a reference; reload starts from a fresh GameConfig, lets
 * parse overwrite what the file supplies, then copies the result into the shared object. Bad
 * values are logged and leave the fields they would have filled at their defaults.
 */
#include "game/services/GameConfig.h"

#include <rapidjson/document.h>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace game {

namespace {

GameConfig& loaded()
{
    static GameConfig config;
    return config;
}

bool loadedOnce = false;

// An absent key is passed over silently, while an empty or non-text one is logged; out is
// untouched either way. The caller must pass a JSON object, since FindMember requires one.
void readString(const rapidjson::Value& object, const char* name, std::string& out)
{
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd()) {
        return;
    }
    if (!member->value.IsString() || member->value.GetStringLength() == 0) {
        engine::logError("config: %s is not a text; the default stays", name);
        return;
    }
    out.assign(member->value.GetString(), member->value.GetStringLength());
}

// The returned pointer leads into the parsed document and is valid only while that document lives.
const rapidjson::Value* findObject(const rapidjson::Value& object, const char* name)
{
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd()) {
        return nullptr;
    }
    if (!member->value.IsObject()) {
        engine::logError("config: %s is not an object; the defaults stay", name);
        return nullptr;
    }
    return &member->value;
}

} // namespace

const GameConfig& GameConfig::get()
{
    if (!loadedOnce) {
        reload();
    }
    return loaded();
}

void GameConfig::reload()
{
    // Set before the read, so a missing file is not tried again on each get.
    loadedOnce = true;
    GameConfig config;
    std::string text;
    if (!engine::FileUtils::getInstance()->readFile(kFileName, text)) {
        engine::logError("config: %s missing; using the built-in values", kFileName);
    } else {
        // The result can be ignored: parse returns false before it touches a field, so config
        // still holds the defaults.
        config.parse(text);
    }
    // Assigning in place keeps references from get valid, but their holders see the new values.
    loaded() = config;
}

bool GameConfig::parse(const std::string& json)
{
    rapidjson::Document document;
    // Iterative: a file nested a million deep must not exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (document.HasParseError() || !document.IsObject()) {
        engine::logError("config: %s is not a JSON object; using the built-in values", kFileName);
        return false;
    }
    readString(document, "hostClassPath", hostClassPath);
    if (const rapidjson::Value* boards = findObject(document, "leaderboards")) {
        readString(*boards, "main", mainLeaderboard);
        readString(*boards, "wave", waveLeaderboard);
        readString(*boards, "kill", killLeaderboard);
        readString(*boards, "fortress", fortressLeaderboard);
    }
    const auto achievements = document.FindMember("achievements");
    if (achievements != document.MemberEnd()) {
        // An id's place in the array is its slot, so a list of the wrong length is refused whole.
        // With the right length, one bad entry costs only its own slot.
        if (!achievements->value.IsArray() || achievements->value.Size() != kAchievementIdCount) {
            engine::logError("config: achievements needs %d ids; the defaults stay", kAchievementIdCount);
        } else {
            for (rapidjson::SizeType i = 0; i < achievements->value.Size(); ++i) {
                const rapidjson::Value& id = achievements->value[i];
                if (id.IsString() && id.GetStringLength() > 0) {
                    achievementIds[i].assign(id.GetString(), id.GetStringLength());
                } else {
                    engine::logError("config: achievement %u is not a text; its default stays", i);
                }
            }
        }
    }
    if (const rapidjson::Value* urls = findObject(document, "urls")) {
        readString(*urls, "store", storeUrl);
        readString(*urls, "privacy", privacyUrl);
        readString(*urls, "social", socialUrl);
        readString(*urls, "community", communityUrl);
    }
    readString(document, "timeServer", timeServerUrl);
    return true;
}

} // namespace game
