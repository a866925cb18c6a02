// Any bytes fed to the layout loader must give a node (never null, never a crash),
// and its timeline must step through without touching freed nodes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/UiHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        engine::LogHistory::instance().setEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::Node* root = engine::ui::loadLayoutFromText(text, "fuzz");
    if (root == nullptr) {
        std::abort();
    }
    root->setContentSize(engine::Size{800.0f, 1136.0f});
    engine::ui::doLayout(root);
    if (engine::ui::ActionTimeline* timeline = engine::ui::getTimeline(root)) {
        timeline->startWithTarget(root);
        timeline->gotoFrameAndPlay(0, true);
        for (int i = 0; i < 8; ++i) {
            timeline->step(0.25f);
        }
        timeline->stop();
    }
    engine::AutoreleasePool::current().clear();
    return 0;
}
