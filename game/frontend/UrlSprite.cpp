/*
 * Downloads a picture and shows it as a child of an initially empty sprite. create sends the
 * request and then starts a timer that ticks every 0.1 s; whichever finishes first settles the
 * outcome in the flags loaded and failed. Nothing is reported back to the owner, who has to poll
 * those flags. The timer stops itself once either flag is set, and an answer that arrives after
 * failed is set is dropped.
 */
#include "game/frontend/UrlSprite.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/ImageCodec.h"
#include "engine/scene/Texture.h"

namespace game {

namespace {

constexpr const char* kTimeOutKey = "checkTimeOut";
// Shared by all sprites and off from the start, so plain http is refused unless
// setAllowPlainHttpLoopback turns it on.
bool allowPlainHttpLoopback = false;

} // namespace

// A null address is treated as an empty one, which acceptsUrl refuses. The caller then gets a
// sprite with failed already set; null comes back only when the sprite itself could not be
// created.
UrlSprite* UrlSprite::create(const char* url)
{
    UrlSprite* const sprite = engine::createAutoreleased<UrlSprite>();
    if (sprite == nullptr) {
        return nullptr;
    }
    sprite->startDownload(url != nullptr ? url : "");
    sprite->startTimeOutCheck();
    return sprite;
}

void UrlSprite::setAllowPlainHttpLoopback(bool allow)
{
    allowPlainHttpLoopback = allow;
}

bool UrlSprite::acceptsUrl(const std::string& url)
{
    if (url.starts_with("https://") && url.size() > 8) {
        return true;
    }
    // The colon or slash after the host is part of the test, so a longer host name that merely
    // begins with "localhost" does not match.
    return allowPlainHttpLoopback &&
           (url.starts_with("http://127.0.0.1:") || url.starts_with("http://127.0.0.1/") ||
            url.starts_with("http://localhost:") || url.starts_with("http://localhost/"));
}

void UrlSprite::startTimeOutCheck()
{
    schedule([this](float dt) { checkTimeOut(dt); }, 0.1f, kTimeOutKey);
}

void UrlSprite::checkTimeOut(float dt)
{
    engine::log("checking time out;");
    timeLeft -= dt;
    // Also ends the timer on its first tick when the address was refused before any request went
    // out.
    if (failed || loaded) {
        unschedule(kTimeOutKey);
        return;
    }
    // The request may still be under way here. Setting failed is what makes onRequestImgCompleted
    // ignore its answer.
    if (timeLeft <= 0) {
        unschedule(kTimeOutKey);
        failed = true;
    }
}

void UrlSprite::startDownload(const char* url)
{
    engine::log("onHttpRequest In the request");
    if (!acceptsUrl(url)) {
        engine::logError("picture address %s is not an https address", url);
        failed = true;
        return;
    }
    engine::HttpRequest request;
    request.url = url;
    request.method = engine::HttpMethod::Post;
    request.tag = kRequestTag;
    // The same limit as the timer's, so the request itself does not outlive the wait by much.
    request.totalTimeoutSeconds = kTimeOutSeconds;
    request.maxBodyBytes = kMaxPictureBytes;
    // The sprite may be gone when the answer comes.
    request.callback = [self = engine::WeakPtr<UrlSprite>(this)](const engine::HttpResponse& response) {
        if (UrlSprite* const sprite = self.get()) {
            sprite->onRequestImgCompleted(engine::HttpClient::getInstance(), response);
        }
    };
    engine::HttpClient::getInstance()->send(std::move(request));
}

void UrlSprite::onRequestImgCompleted(engine::HttpClient*, const engine::HttpResponse& response)
{
    if (failed) {
        return;  // timed out first
    }
    if (response.responseCode == 0 && !response.succeed) {
        engine::log("onHttpRequestCompleted - No Response");
        failed = true;
        return;
    }
    engine::log("onHttpRequestCompleted - Response code: %lu", static_cast<unsigned long>(response.responseCode));
    if (!response.succeed) {
        engine::log("onHttpRequestCompleted - Response failed");
        engine::log("onHttpRequestCompleted - Error buffer: %s", response.errorBuffer.c_str());
        failed = true;
        return;
    }
    engine::Image image;
    std::string error;
    // A successful decode is not enough: a picture without width or height is refused before a
    // texture is made from it.
    if (!engine::decodeImageMemory(response.body.data(), response.body.size(), image, error) || image.width <= 0 ||
        image.height <= 0) {
        engine::logError("downloaded picture unreadable: %s", error.c_str());
        failed = true;
        return;
    }
    const int height = image.height;
    engine::Texture* const texture = engine::Texture::createFromPixels(image.width, image.height, std::move(image.pixels));
    engine::Sprite* const picture = engine::Sprite::createWithTexture(texture);
    // onVandrikCheck looks the picture up by this name to scale it. Under another name it would
    // stay at its own size, with no error.
    picture->setName("spt");
    addChild(picture);
    // Set only after the child is attached, so whoever sees loaded can rely on finding the
    // picture.
    loaded = true;
    engine::log("onHttpRequestCompleted height %f", static_cast<double>(height));
}

} // namespace game
