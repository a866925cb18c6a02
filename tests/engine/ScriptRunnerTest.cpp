/*
 * Runs short text scripts through a ScriptRunner and checks its status (0 for success, 1 for
 * failure), the frames it used and the messages it logged. The runner advances the game through
 * the frame stepper installed in SetUp(), which counts each frame and then steps the Director.
 * Scripts act on the Director's running scene and on the log, both shared by the whole process, so
 * the fixture resets the Director and clears the autorelease pool around each test.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/ScriptRunner.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Director;
using engine::ScriptRunner;

class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::resetInstance();
        engine::AutoreleasePool::current().clear();
        // The runner works out from this interval how many frames a wait takes. The stepper below
        // passes its own constant 1/60, so changing the interval later alters the number of
        // frames, not their length.
        Director::getInstance()->setAnimationInterval(1.0 / 60.0);
        runner.setFrameStepper([this](bool) {
            ++frames;
            Director::getInstance()->stepFrame(static_cast<float>(1.0 / 60.0), false);
        });
    }

    void TearDown() override
    {
        Director::resetInstance();
        engine::AutoreleasePool::current().clear();
    }

    // The name given here starts each error message, as in "test.script:2: ...". Tests call this
    // repeatedly on one runner, so loading has to replace the previous script, while added
    // commands stay.
    int run(const std::string& text)
    {
        runner.loadText(text, "test.script");
        return runner.run();
    }

    ScriptRunner runner;
    int frames = 0;
};

TEST_F(ScriptRunnerTest, UnknownCommandNamesItsLineAndRunsNothing)
{
    engine::ScopedLogCapture log;
    EXPECT_EQ(run("# header\n\nwait 1\n  tap 1 2\nteleport 3 4\nwait 1\n"), 1);
    EXPECT_TRUE(log.contains("test.script:5: unknown command 'teleport'")) << log.lines().size();
    EXPECT_EQ(frames, 0);
}

TEST_F(ScriptRunnerTest, WaitAdvancesWholeFramesOfTheInterval)
{
    // At 1/60 s a frame, 0.5 s is 30 frames, and 0.001 s still takes one. A tap uses two frames
    // and a hold of 0.5 s uses 30 + 1, while down, move and up use none.
    const struct {
        const char* script;
        int frames;
    } cases[] = {
        {"wait 0.5", 30}, {"wait 0", 0}, {"wait 0.001", 1}, {"wait 1\nwait 0.25", 75},
        {"tap 10 10", 2}, {"hold 10 10 0.5", 31}, {"key back", 1}, {"down 1 1\nmove 2 2\nup", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        frames = 0;
        EXPECT_EQ(run(c.script), 0);
        EXPECT_EQ(frames, c.frames);
    }
}

TEST_F(ScriptRunnerTest, BadArgumentsFailAtTheirLine)
{
    // Most of these lack an argument or have a malformed one. "up" and "move 1 1" are well formed
    // but fail because no "down" came before them.
    const char* const bad[] = {
        "wait",           "wait -1",        "wait soon",     "tap 1",      "tap a b",
        "hold 1 2",       "key menu",       "up",            "move 1 1",   "expect-pixel x.png 1 2 3 4",
        "expect-pixel x.png 1 2 300 0 0",   "expect-node",   "expect-log", "screenshot",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        engine::ScopedLogCapture log;
        EXPECT_EQ(run(std::string("wait 0\n") + line + "\n"), 1);
        EXPECT_TRUE(log.contains("test.script:2: " + std::string(line)));
    }
}

TEST_F(ScriptRunnerTest, WaitsBeyondADayAreRefusedAndTheLongestRunsInFull)
{
    // Each of these once ran no frames at all and passed (the frame count wrapped).
    const char* const tooLong[] = {"wait 43000000", "wait 1e30", "wait 86400.5", "hold 1 1 1e30"};
    // 43000000 s at 60 frames a second is 2.58e9 frames, more than a 32-bit int can hold. 86400.5
    // lies just past the limit of one day, and the hold shows that the limit is not for "wait"
    // alone.
    for (const char* line : tooLong) {
        SCOPED_TRACE(line);
        engine::ScopedLogCapture log;
        frames = 0;
        EXPECT_EQ(run(std::string("wait 0\n") + line + "\n"), 1);
        EXPECT_TRUE(log.contains("test.script:2: " + std::string(line) + ": seconds must be at most 86400"));
        EXPECT_EQ(frames, 0);
    }
    // The longest wait runs every frame (one-second frames keep the test short).
    Director::getInstance()->setAnimationInterval(1.0);
    frames = 0;
    EXPECT_EQ(run("wait 86400\n"), 0);
    // At the 1/60 s interval the same wait would take 5184000 frames.
    EXPECT_EQ(frames, 86400);
}

TEST_F(ScriptRunnerTest, ExpectLogFindsALineLongAfterTheHistoryMovedOn)
{
    runner.addCommand("chatter", [](const engine::ScriptLine&, std::string&) {
        engine::log("the line a script asks for");
        // Enough lines to push the early ones out of the history, which keeps only a limited
        // number.
        for (int i = 0; i < 50000; ++i) {
            engine::log("filler %d", i);
        }
        return true;
    });
    // The switch is global, so it is turned back on straight after the run, before any check.
    engine::LogHistory::instance().setEchoToStderr(false);
    const int status = run("chatter\nexpect-log the line a script asks for\nexpect-log filler 3\n");
    engine::LogHistory::instance().setEchoToStderr(true);
    EXPECT_EQ(status, 0);
    // Kept because the script asked for them: the history itself has moved on.
    EXPECT_FALSE(engine::LogHistory::instance().contains("filler 5"));
}

TEST_F(ScriptRunnerTest, AddedCommandsGetWordsAndRestOfLine)
{
    std::vector<std::string> seen;
    runner.addCommand("set-thing", [&](const engine::ScriptLine& line, std::string& error) {
        seen = line.args;
        seen.push_back(line.rest);
        if (line.args.empty()) {
            // The runner puts the file, line and command name in front of this text, so it should
            // hold only the reason.
            error = "needs a value";
            return false;
        }
        return true;
    });
    // Words are split at runs of spaces and tabs, while rest keeps the spacing as it was written.
    EXPECT_EQ(run("set-thing a  b\t c\n"), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "a  b\t c"}));

    engine::ScopedLogCapture log;
    EXPECT_EQ(run("wait 0\nset-thing\n"), 1);
    EXPECT_TRUE(log.contains("test.script:2: set-thing: needs a value"));
}

TEST_F(ScriptRunnerTest, ExpectationsReadTheRunningSceneAndTheLog)
{
    engine::Scene* scene = engine::Scene::create();
    engine::Node* panel = engine::Node::create();
    panel->setName("panel");
    engine::Node* ok = engine::Node::create();
    ok->setName("ok");
    ok->setPosition(12.5f, -3.0f);
    ok->setTag(7);
    ok->setVisible(false);
    ok->setOpacity(128);
    ok->setRotation(90.0f);
    ok->setScale(2.0f);
    panel->addChild(ok);
    scene->addChild(panel);
    Director::getInstance()->runWithScene(scene);
    // A frame of zero length lets the Director take up the scene without moving time on.
    Director::getInstance()->stepFrame(0.0f, false);
    engine::log("coins now 42");

    // Paths go by node name from the running scene downwards. 12.6 must not match 12.5, so any
    // tolerance has to stay below 0.1. A missing node or an unknown property fails the command.
    const struct {
        const char* line;
        int status;
    } cases[] = {
        {"expect-node panel/ok x 12.5", 0},
        {"expect-node panel/ok y -3", 0},
        {"expect-node panel/ok x 12.6", 1},
        {"expect-node panel/ok tag 7", 0},
        {"expect-node panel/ok visible false", 0},
        {"expect-node panel/ok visible true", 1},
        {"expect-node panel/ok opacity 128", 0},
        {"expect-node panel/ok rotation 90", 0},
        {"expect-node panel/ok scale 2", 0},
        {"expect-node panel children 1", 0},
        {"expect-node panel/missing x 0", 1},
        {"expect-node panel/ok colour 1", 1},
        {"expect-log coins now 42", 0},
        {"expect-log coins now 43", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), c.status);
    }
}

TEST_F(ScriptRunnerTest, GameEndingEarlyFailsTheScript)
{
    runner.addCommand("quit", [](const engine::ScriptLine&, std::string&) {
        // Ends the game in the middle of the script; the runner has to notice this before it steps
        // a frame for the wait.
        Director::getInstance()->end();
        return true;
    });
    engine::ScopedLogCapture log;
    EXPECT_EQ(run("quit\nwait 1\n"), 1);
    EXPECT_TRUE(log.contains("test.script:1: the game ended before the script did"));
    EXPECT_EQ(frames, 0);
}

TEST_F(ScriptRunnerTest, DumpHoldsTheTreeAndAddedSections)
{
    engine::Scene* scene = engine::Scene::create();
    engine::Node* child = engine::Node::create();
    child->setName("hero");
    child->setPosition(1.0f, 2.0f);
    scene->addChild(child, 3);
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->stepFrame(0.0f, false);
    // The returned text goes into the dump as a JSON value, without quotes around it, so it must
    // be valid JSON itself.
    runner.addDumpSection("store", [] { return std::string("{\"Coins\":5}"); });

    const std::string json = runner.dumpJson();
    EXPECT_NE(json.find("\"kind\":\"Scene\""), std::string::npos) << json;
    // Matching the raw text also fixes the order of the fields and the form of numbers, such as
    // 1.0. The tag of -1 is what a node has when none was set.
    EXPECT_NE(json.find("\"name\":\"hero\",\"tag\":-1,\"x\":1.0,\"y\":2.0"), std::string::npos) << json;
    EXPECT_NE(json.find("\"z\":3"), std::string::npos) << json;
    EXPECT_NE(json.find("\"store\":{\"Coins\":5}"), std::string::npos) << json;
    // Same state, same text: the determinism check compares dumps byte for byte.
    EXPECT_EQ(json, runner.dumpJson());

    // A body flung to NaN or infinity still dumps as valid JSON.
    child->setPosition(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
    const std::string broken = runner.dumpJson();
    // JSON has no number for NaN or infinity, so they are written as strings. Parsing checks that
    // the whole text is still well formed, which a search for the two values would not.
    rapidjson::Document parsed;
    parsed.Parse(broken.c_str());
    EXPECT_FALSE(parsed.HasParseError()) << broken;
    EXPECT_NE(broken.find("\"x\":\"NaN\",\"y\":\"Infinity\""), std::string::npos) << broken;
}

} // namespace
