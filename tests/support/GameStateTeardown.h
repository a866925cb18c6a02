#pragma once

namespace testsupport {

// Which goes first when a test drops the shared game state. Fixtures differ because what a
// test leaves behind differs: shots still in the pool need the director alive when released,
// a hub holding layers must go while the director still runs them.
enum class TeardownOrder {
    DirectorFirst, // reset the director, clear the pool, drop the hub
    PoolFirst,     // clear the pool, reset the director, drop the hub
    HubFirst,      // drop the hub, reset the director, clear the pool
};

void teardownGameState(TeardownOrder order);

} // namespace testsupport
