#pragma once

namespace game {

// A saved-game value the host delivers as text, as setLoadedData reads it. Outside data:
// the number is range-checked, never overflowed.
struct LoadedValue {
    enum class Kind {
        Bool,       // exactly "true" or "false"
        Int,        // a plain decimal number
        LeadingInt, // digits followed by other text: the digits' number
        NotANumber, // no leading digits: 0
        OutOfRange, // outside int: not stored
    };
    Kind kind = Kind::NotANumber;
    bool flag = false;
    int number = 0;

    // Null reads as "".
    static LoadedValue parse(const char* value);
};

} // namespace game
