#include "engine/base/Log.h"

int main()
{
    engine::log("brackenhold");
    return 0;
}
