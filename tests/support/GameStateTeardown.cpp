#include "tests/support/GameStateTeardown.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "game/services/GameManager.h"

namespace testsupport {

void teardownGameState(const TeardownOrder order)
{
    switch (order) {
    case TeardownOrder::DirectorFirst:
        engine::Director::resetInstance();
        engine::AutoreleasePool::current().clear();
        game::GameManager::destroyInstanceForTests();
        break;
    case TeardownOrder::PoolFirst:
        engine::AutoreleasePool::current().clear();
        engine::Director::resetInstance();
        game::GameManager::destroyInstanceForTests();
        break;
    case TeardownOrder::HubFirst:
        game::GameManager::destroyInstanceForTests();
        engine::Director::resetInstance();
        engine::AutoreleasePool::current().clear();
        break;
    }
}

} // namespace testsupport
