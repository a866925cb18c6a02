#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/AssetValidator.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/ui/LayoutLoader.h"
#include "game/app/GameAssetManifest.h"
#include "game/services/GameConfig.h"
#include "game/text/LanguageManager.h"

namespace fs = std::filesystem;

namespace {

// A million nested arrays, alone or under "strings": a recursive parse runs out of stack
// long before the bottom.
std::string deepJson(bool underStrings = true)
{
    constexpr size_t kDepth = 1000000;
    std::string text = underStrings ? "{\"strings\": " : "";
    text.append(kDepth, '[');
    text.append(kDepth, ']');
    text += underStrings ? "}" : "";
    return text;
}

// Every reader of outside JSON refuses the deep file with a logged problem and goes on.
class DeepJsonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        files_ = engine::FileUtils::getInstance();
        oldRoot_ = files_->getAssetRoot();
        oldPaths_ = files_->getSearchPaths();
        dir_ = fs::temp_directory_path() / ("bh-deep-json-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "Language");
        std::ofstream(dir_ / "Language" / "strings_en.json") << deepJson();
        std::ofstream(dir_ / "deep.json") << deepJson();
        std::ofstream(dir_ / "deep-array.json") << deepJson(false);
        files_->setAssetRoot(dir_.string());
        files_->resetSearchPaths();
        files_->addSearchPath("Language");
    }
    void TearDown() override
    {
        files_->setAssetRoot(oldRoot_);
        files_->resetSearchPaths();
        for (const std::string& path : oldPaths_) {
            files_->addSearchPath(path);
        }
        game::LanguageManager::destroyInstanceForTests();
        // The layouts the checks built are autoreleased: let them go before the leak check.
        engine::AutoreleasePool::current().clear();
        fs::remove_all(dir_);
    }

    std::string deepFile() const { return (dir_ / "deep.json").string(); }

    engine::FileUtils* files_ = nullptr;
    std::string oldRoot_;
    std::vector<std::string> oldPaths_;
    fs::path dir_;
};

TEST_F(DeepJsonTest, LanguageTableFallsBackToTheBuiltInEnglish)
{
    engine::ScopedLogCapture log;
    const game::LanguageManager table("en");
    EXPECT_TRUE(log.contains("strings_en.json is malformed"));
    EXPECT_EQ(table.getStringForKey(59), "Rate us please!");
}

TEST_F(DeepJsonTest, ConfigKeepsItsDefaults)
{
    engine::ScopedLogCapture log;
    game::GameConfig config;
    const game::GameConfig defaults;
    EXPECT_FALSE(config.parse(deepJson(false)));
    EXPECT_TRUE(log.contains("not a JSON object"));
    // Deep inside an object it parses; the fields it holds stay at their defaults.
    std::string nested = deepJson(false);
    EXPECT_TRUE(config.parse("{\"leaderboards\": " + nested + ", \"urls\": " + nested + "}"));
    EXPECT_EQ(config.hostClassPath, defaults.hostClassPath);
    EXPECT_EQ(config.mainLeaderboard, defaults.mainLeaderboard);
}

TEST_F(DeepJsonTest, ManifestChecksAndTheValidatorReportAProblem)
{
    EXPECT_FALSE(game::stringTableCheck("deep.json").check(deepFile()).empty());
    EXPECT_FALSE(game::layoutNeedCheck(game::LayoutNeed{"deep.json", {"panel"}}).check(deepFile()).empty());

    engine::AssetManifest manifest;
    manifest.layouts = {"deep-array.json", "deep.json"};
    engine::ScopedLogCapture log;
    EXPECT_EQ(engine::validateAssets(manifest), 1) << "an array is not a layout; the deep object parses";
    EXPECT_TRUE(log.contains("deep-array.json"));

    // The layout loader builds nothing from it either.
    const engine::RefPtr<engine::Node> root(engine::ui::loadLayoutFromText(deepJson(), "deep.json"));
    EXPECT_TRUE(root.get() == nullptr || root->getChildrenCount() == 0);
}

} // namespace
