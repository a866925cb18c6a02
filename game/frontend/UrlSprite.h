#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Sprite.h"

namespace engine {
class HttpClient;
struct HttpResponse;
} // namespace engine

namespace game {

// A sprite whose picture comes from a web address: an empty sprite until the answer arrives,
// then the picture as its child "spt". Gives up after 30 s; an answer after that (or after the
// sprite is gone) is ignored.
class UrlSprite : public engine::Sprite {
public:
    static constexpr float kTimeOutSeconds = 30.0f;
    static constexpr size_t kMaxPictureBytes = 4 * 1024 * 1024;
    static constexpr const char* kRequestTag = "UrlSprite";

    static UrlSprite* create(const char* url);

    void startTimeOutCheck();
    void checkTimeOut(float dt);
    void startDownload(const char* url);
    void onRequestImgCompleted(engine::HttpClient* client, const engine::HttpResponse& response);

    // Only https, and plain http to the loopback address while the test switch is on.
    static bool acceptsUrl(const std::string& url);
    static void setAllowPlainHttpLoopback(bool allow);

    bool loaded = false;
    float timeLeft = kTimeOutSeconds;
    bool failed = false;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    UrlSprite() = default;
    ~UrlSprite() override = default;
};

} // namespace game
