/*
 * Declares a text widget whose label is optional: text and font may be set in either order, and
 * the label appears once a font has loaded.
 */
#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A bitmap-font label as a widget; its size follows the text.
class TextBMFont : public Widget {
public:
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& fntFile);
    bool init() override;
    bool init(const std::string& text, const std::string& fntFile);

    void setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return fntFile_; }
    void setString(const std::string& text);
    const std::string& getString() const;

    // Null until a font has loaded, so callers must check it.
    Label* getVirtualRenderer() const { return label_.get(); }
    const char* getDescription() const override { return "TextBMFont"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    TextBMFont() = default;

    // Needs a label; both callers test for one first.
    void fitToLabel();

    RefPtr<Label> label_;
    // The last file asked for, kept even when it failed to load.
    std::string fntFile_;
    std::string pendingText_;
};

} // namespace engine::ui
