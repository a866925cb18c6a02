/*
 * Drops the game state that tests share. The time manager goes first in all cases; then the
 * director, the autorelease pool and the GameManager go in the order the caller picks. The three
 * orders run the same steps and differ in what is still alive while the others let go of their
 * objects.
 */
#include "tests/support/GameStateTeardown.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "game/services/GameManager.h"
#include "game/services/TimeManager.h"

namespace testsupport {

void teardownGameState(const TeardownOrder order)
{
    // The clock's retry lives on the director's scheduler, so it goes before the director.
    game::TimeManager::destroyInstanceForTests();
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
