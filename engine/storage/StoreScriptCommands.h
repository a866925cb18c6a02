#pragma once

#include "engine/storage/KeyValueStore.h"

namespace engine {

class ScriptRunner;

// Adds to a headless script:
//   set-store KEY bool|int|float|double VALUE
//   expect-store KEY VALUE        (compared as the type the value is stored under)
// and a "store" section (every key and value) to its dumps.
void registerStoreScriptCommands(ScriptRunner& runner, KeyValueStore& store = *KeyValueStore::getInstance());

} // namespace engine
