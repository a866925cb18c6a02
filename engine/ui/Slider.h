#pragma once

#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/ui/PictureSource.h"
#include "engine/ui/Widget.h"

namespace engine {
class Sprite;
}

namespace engine::ui {

// A horizontal bar with a progress fill and a ball; percent 0..100.
// A touch jumps the ball to the finger (BallDown), every move reports
// PercentChanged, the release one more PercentChanged and then BallUp.
// The touch-event listener hears only Began, Ended and Canceled.
class Slider : public Widget {
public:
    enum class EventType { PercentChanged, BallDown, BallUp, BallCancel };
    using SliderCallback = std::function<void(Ref*, EventType)>;

    static Slider* create();
    bool init() override;

    void loadBarTexture(const std::string& name, TextureResType type = TextureResType::Local);
    void loadProgressBarTexture(const std::string& name, TextureResType type = TextureResType::Local);
    void loadSlidBallTextures(const std::string& name, TextureResType type = TextureResType::Local);

    // Clamped to 0..100; fires nothing.
    void setPercent(int percent);
    int getPercent() const { return percent_; }
    void setMaxPercent(int maxPercent);
    int getMaxPercent() const { return maxPercent_; }

    void addEventListener(SliderCallback callback) { sliderCallback_ = std::move(callback); }

    Rect getLocalHitRect() const override;
    void setContentSize(const Size& size) override;
    Sprite* getBallRenderer() const { return ball_.get(); }
    Sprite* getProgressRenderer() const { return progress_.get(); }
    const char* getDescription() const override { return "Slider"; }

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

    Slider() = default;

    bool onTouchBegan(Touch& touch) override;
    void onTouchMoved(Touch& touch) override;
    void onTouchEnded(Touch& touch) override;
    void onTouchCancelled(Touch& touch) override;

    int percentAt(const Vec2& worldPoint) const;
    void layoutRenderers();
    void fireSliderEvent(EventType type);

    RefPtr<Sprite> bar_;
    RefPtr<Sprite> progress_;
    RefPtr<Sprite> ball_;
    bool barLoaded_ = false;
    bool progressLoaded_ = false;
    bool ballLoaded_ = false;
    bool customSize_ = false;
    int percent_ = 0;
    int maxPercent_ = 100;
    SliderCallback sliderCallback_;
};

} // namespace engine::ui
