#pragma once

namespace testsupport {

// Which goes first when a test drops the shared game state; each fixture keeps the order its
// objects need (shots still in the pool, say, are let go while the director lives).
enum class TeardownOrder {
    DirectorFirst, // reset the director, clear the pool, drop the hub
    PoolFirst,     // clear the pool, reset the director, drop the hub
    HubFirst,      // drop the hub, reset the director, clear the pool
};

void teardownGameState(TeardownOrder order);

} // namespace testsupport
