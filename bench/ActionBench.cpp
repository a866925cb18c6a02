/*
 * Measures the action manager under two loads: a fixed crowd of endless composites that is only
 * stepped, and short sequences that are added, run and dropped on every pass. Each benchmark
 * resets the director before taking the manager from it and resets it again at the end, so no
 * actions pass from one to the other. Nodes are held by RefPtr, which keeps them alive when the
 * autorelease pool is cleared.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/time/Actions.h"

namespace {

using namespace engine;

// One frame of 2,000 nodes each running a looping move/scale/rotate/fade
// composite, the shape of a busy battle's effects.
void BM_ActionManagerUpdate(benchmark::State& state)
{
    Director::resetInstance();
    ActionManager& manager = *Director::getInstance()->getActionManager();
    const int count = static_cast<int>(state.range(0));
    std::vector<RefPtr<Node>> nodes;
    nodes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        RefPtr<Node> node = Node::create();
        // One loop lasts 0.5 + 0.5 + 0.25 = 1.25 s, or 75 updates. The two moves cancel, so no
        // node drifts away, while the rotation gains 90 degrees a loop.
        auto* loop = Sequence::create(
            Spawn::create(MoveBy::create(0.5f, {10, 0}), ScaleTo::create(0.5f, 1.5f), RotateBy::create(0.5f, 90)),
            Spawn::create(MoveBy::create(0.5f, {-10, 0}), ScaleTo::create(0.5f, 1.0f), FadeTo::create(0.5f, 128)),
            FadeTo::create(0.25f, 255));
        manager.addAction(RepeatForever::create(loop), node.get(), false);
        nodes.push_back(node);
    }
    AutoreleasePool::current().clear();
    for (auto _ : state) {
        manager.update(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * count);
    manager.removeAllActions();
    nodes.clear();
    Director::resetInstance();
}
BENCHMARK(BM_ActionManagerUpdate)->Arg(2000);

// Starting and finishing short actions every frame: the cost of add, step and removal.
void BM_ActionChurn(benchmark::State& state)
{
    Director::resetInstance();
    ActionManager& manager = *Director::getInstance()->getActionManager();
    std::vector<RefPtr<Node>> nodes;
    for (int i = 0; i < 2000; ++i) {
        nodes.emplace_back(Node::create());
    }
    for (auto _ : state) {
        for (const RefPtr<Node>& node : nodes) {
            manager.addAction(Sequence::create(MoveBy::create(0.0f, {1, 0}), CallFunc::create([] {})), node.get(),
                              false);
        }
        manager.update(1.0f / 60.0f);
        // Inside the timed loop on purpose: every pass creates 2,000 sequences, and without this
        // the pool would grow with the iteration count.
        AutoreleasePool::current().clear();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    nodes.clear();
    Director::resetInstance();
}
BENCHMARK(BM_ActionChurn);

} // namespace
