#pragma once

#include <functional>

#include "engine/base/Log.h"
#include "engine/ui/UiHelper.h"
#include "engine/ui/Widget.h"

namespace game {

inline constexpr const char* kFortressLayout = "BonusGame.csb";

// The widget of the fortress layout at `path` under `root`, of type T; a
// missing or mistyped one is logged and reads null, so the screen still
// comes up with what the layout does have.
template <class T>
T* findFortressWidget(engine::Node* root, const char* path)
{
    T* const found = dynamic_cast<T*>(engine::ui::findByPath(root, path));
    if (found == nullptr) {
        engine::logError("%s: no widget %s", kFortressLayout, path);
    }
    return found;
}

// Null-safe click wiring (a missing button was logged where it was looked up).
inline void onFortressClick(engine::ui::Widget* widget, std::function<void(engine::Ref*)> callback)
{
    if (widget != nullptr) {
        widget->addClickEventListener(std::move(callback));
    }
}

} // namespace game
