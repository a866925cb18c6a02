#pragma once

namespace game {

const char* gameVersion();

} // namespace game
