// The cross-promotion popup: another app of the studio, picked at random from the promotion
// server's database, with its picture downloaded into a UrlSprite. No screen opens it.
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/MessageBox.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/UiHelper.h"
#include "game/bridge/NativeInterface.h"
#include "game/frontend/Title.h"
#include "game/frontend/UrlSprite.h"
#include "game/services/GameConfig.h"
#include "game/services/GameManager.h"

namespace game {

namespace {

// The name the half-second poll is scheduled under. The same name must be passed to unschedule, or
// the poll goes on running after the popup has settled.
constexpr const char* kPromoCheckKey = "onVandrikCheck";
constexpr const char* kDatabaseTag = "vandrik db";
// Drawing order inside the popup: the dimmer and the background are added without a z of their
// own, then come the picture, the close button above it, and the loading indicator above both.
constexpr int kIndicatorZ = 2000;
constexpr int kPictureZ = 1001;
constexpr int kCloseZ = 1002;

// True when the text is not empty and holds only ASCII letters, digits, dots and underscores, plus
// dashes if dashAllowed is set. The first other character ends the check, so a slash, a space or a
// byte of a UTF-8 sequence refuses the whole text.
bool allowedIn(const std::string& text, bool dashAllowed)
{
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || (dashAllowed && c == '-');
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Percent-encodes everything but the unreserved characters.
std::string urlEncode(const std::string& text)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned so that c >> 4 stays within 0 to 15. A negative char would
    // index before the start of hex. A space, 0x20, becomes "%20", and a two-byte UTF-8 letter
    // becomes two such groups.
    for (const unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Drops every slash at the end, so that callers can append "/" and a name and get exactly one:
// "host//" becomes "host". A text made of slashes alone becomes empty.
std::string withoutTrailingSlash(std::string root)
{
    while (!root.empty() && root.back() == '/') {
        root.pop_back();
    }
    return root;
}

} // namespace

// Picks one app from the database text, or returns nullopt with the reason in why, which is left
// alone on success. A single bad entry rejects the whole database, even when the others are good.
// The reason "json" is compared literally in onHttpRequestCompleted, so the two places must change
// together.
std::optional<Title::PromoEntry> Title::choosePromotion(const std::string& json, std::string& why)
{
    rapidjson::Document document;
    document.Parse(json.data(), json.size());
    if (document.HasParseError() || !document.IsArray()) {
        why = "json";
        return std::nullopt;
    }
    const GameConfig& config = GameConfig::get();
    std::vector<PromoEntry> candidates;
    for (const rapidjson::Value& entry : document.GetArray()) {
        // The order of the tests matters: members may be looked up only in an object, and
        // rapidjson's operator[] must not be used for a member that is absent.
        if (!entry.IsObject() || !entry.HasMember("androidID") || !entry["androidID"].IsString() ||
            !entry.HasMember("picture") || !entry["picture"].IsString()) {
            why = "malformed entry";
            return std::nullopt;
        }
        PromoEntry candidate{entry["androidID"].GetString(), entry["picture"].GetString()};
        // Dashes pass in the picture name but not in the id. The check comes before the filter
        // below, so even an entry that would be skipped must be well formed.
        if (!allowedIn(candidate.androidId, false) || !allowedIn(candidate.picture, true)) {
            why = "entry with characters outside the allowed set";
            return std::nullopt;
        }
        // The placeholder entry and this game itself are left out, so the player is offered
        // neither.
        if (candidate.androidId != config.promoPlaceholderId && candidate.androidId != config.ownStoreId) {
            candidates.push_back(std::move(candidate));
        }
    }
    // An empty list must leave here, since the modulus below would divide by zero. The cast to
    // size_t comes before that modulus, so a negative random number would still give an index
    // inside the list.
    if (candidates.empty()) {
        why = "no app to promote";
        return std::nullopt;
    }
    // Uniform among the other apps.
    return candidates[static_cast<size_t>(engine::randomInt()) % candidates.size()];
}

// Any indicator still on screen is removed first, so repeated calls leave one and not a stack of
// them.
void Title::ShowIndicator()
{
    HideIndicator();
    indicator = engine::ui::loadLayout(kIndicatorFile);
    // Centres the layout by its left edge: a window 640 wide and an indicator 200 wide give 320 -
    // 100 = 220.
    indicator->setPositionX(winSize.width / 2 - indicator->getContentSize().width / 2);
    addChild(indicator, kIndicatorZ);
    engine::ui::ActionTimeline* const timeline = engine::ui::loadTimeline(kIndicatorFile);
    indicator->runAction(timeline);
    timeline->gotoFrameAndPlay(0, true);
}

void Title::HideIndicator()
{
    // The pointer is cleared along with the removal, so hiding twice, or hiding when nothing was
    // shown, does nothing.
    if (indicator != nullptr) {
        indicator->removeFromParentAndCleanup(true);
        indicator = nullptr;
    }
}

// Builds the popup, then starts the poll and the database request. The answers only set flags and
// fields; onVandrikCheck acts on them later, hiding the indicator and either fitting the picture
// or closing the popup.
void Title::showPromotion()
{
    ShowIndicator();
    GameManager::getInstance()->uiState = SCENE_PROMO;
    const float w = winSize.width;
    const float h = winSize.height;

    promoDimmer = engine::ui::Button::create(kPromoBackgroundFrame, "", "", engine::ui::TextureResType::Plist);
    const engine::Size picture = promoDimmer->getContentSize();
    // The frame's size is a divisor, so an empty frame skips the scaling. A frame of 100 x 200 in
    // a 640 x 960 window gets 6.4 and 4.8 for the dimmer, and 5 and 4 for the background, which
    // makes the latter 500 x 800.
    if (picture.width > 0 && picture.height > 0) {
        promoDimmer->setScale(w / picture.width, h / picture.height);
        promoBackground = engine::ui::Button::create(kPromoBackgroundFrame, "", "", engine::ui::TextureResType::Plist);
        promoBackground->setScale(500 / picture.width, 800 / picture.height);
    } else {
        promoBackground = engine::ui::Button::create(kPromoBackgroundFrame, "", "", engine::ui::TextureResType::Plist);
    }
    promoDimmer->setPosition(w / 2, h / 2);
    promoDimmer->setOpacity(100);
    // The dimmer covers the window and is added before the background at the same z, so a tap
    // beside the background closes the popup while a tap on it opens the store.
    promoDimmer->addClickEventListener([this](engine::Ref*) { onCloseAdsClick(); });
    addChild(promoDimmer);
    promoBackground->setPosition(w / 2, h / 2);
    promoBackground->addClickEventListener([this](engine::Ref*) { onAdsClick(); });
    addChild(promoBackground);
    promoCloseButton = engine::ui::Button::create(kPromoCloseFrame, "", "", engine::ui::TextureResType::Plist);
    // Anchored by its top right corner and moved by 250 and 400, half of the background's 500 x
    // 800, so it sits in that panel's top right corner.
    promoCloseButton->setAnchorPoint(engine::Vec2{1, 1});
    promoCloseButton->setPosition(w / 2 + 250, h / 2 + 400);
    promoCloseButton->addClickEventListener([this](engine::Ref*) { onCloseAdsClick(); });
    addChild(promoCloseButton, kCloseZ);

    // The poll has to be running even if the request is refused at once: getVandrikDB then only
    // sets promoFailed, and the next tick closes the popup.
    schedule([this](float dt) { onVandrikCheck(dt); }, 0.5f, kPromoCheckKey);
    getVandrikDB();
}

void Title::getVandrikDB()
{
    // Set before the address is checked, because the poll reacts to promoFailed only when
    // promoRequested is set too.
    promoRequested = 1;
    promoFailed = 0;
    const std::string url = withoutTrailingSlash(promoServerRoot) + "/database";
    if (!UrlSprite::acceptsUrl(url)) {
        engine::logError("promotion server %s is not an https address", url.c_str());
        promoFailed = 1;
        return;
    }
    engine::HttpRequest request;
    request.url = url;
    request.method = engine::HttpMethod::Get;
    request.tag = kDatabaseTag;
    request.maxBodyBytes = kMaxPromoDatabaseBytes;
    // The title may be destroyed before the answer comes. The weak pointer then yields null and
    // the answer is dropped.
    request.callback = [self = engine::WeakPtr<Title>(this)](const engine::HttpResponse& response) {
        if (Title* const title = self.get()) {
            title->onHttpRequestCompleted(engine::HttpClient::getInstance(), response);
        }
    };
    engine::HttpClient::getInstance()->send(std::move(request));
}

// Handles the database answer. Each failure sets promoFailed and returns, leaving the closing of
// the popup to the poll. On success the chosen picture starts downloading.
void Title::onHttpRequestCompleted(engine::HttpClient*, const engine::HttpResponse& response)
{
    engine::log("complete request http for vandrik db");
    // Code 0 without success means that no HTTP answer came at all, and the player is told. A
    // failure that does carry a code is only logged, further down.
    if (response.responseCode == 0 && !response.succeed) {
        engine::showMessageBox("DB downloading failed", "response null or error");
        promoFailed = 1;
        return;
    }
    if (!response.tag.empty()) {
        engine::log("%s completed", response.tag.c_str());
    }
    engine::log("response code: %d", static_cast<int>(response.responseCode));
    if (!response.succeed) {
        engine::log("response failed");
        engine::log("error buffer: %s", response.errorBuffer.c_str());
        promoFailed = 1;
        return;
    }
    const std::string body(response.body.begin(), response.body.end());
    std::string why;
    const std::optional<PromoEntry> chosen = choosePromotion(body, why);
    if (!chosen) {
        if (why == "json") {
            engine::log("http time json parsing error");
            engine::showMessageBox("json parsing error", body);
        } else {
            engine::logError("promotion database: %s", why.c_str());
        }
        promoFailed = 1;
        return;
    }
    // Kept for onAdsClick, which builds the store address from it.
    promoPackage = chosen->androidId;
    const std::string address = withoutTrailingSlash(promoServerRoot) + "/" + urlEncode(chosen->picture);
    // The download starts inside create, and a refused address shows up as image->failed, not as a
    // null pointer. Adding the sprite as a child keeps it alive while the picture is on its way.
    UrlSprite* const image = UrlSprite::create(address.c_str());
    image->setPosition(winSize.width / 2, winSize.height / 2);
    addChild(image, kPictureZ);
    promoImage = image;
    // Tells the poll that there is now a picture to watch in promoImage.
    promoShowPending = 1;
    engine::log("json: %s", chosen->picture.c_str());
}

// Runs every half second until the popup settles: the database failed, the picture failed or was
// removed, or the picture loaded. Each of these endings unschedules the poll.
void Title::onVandrikCheck(float)
{
    if (promoFailed != 0 && promoRequested != 0) {
        HideIndicator();
        onCloseAdsClick();
        unschedule(kPromoCheckKey);
        return;
    }
    // The database answer is still awaited, so there is no picture to look at yet.
    if (promoShowPending == 0) {
        return;
    }
    // Closing the popup during the download sets promoImage to null. The cast then gives null too,
    // and the branch below stops the poll.
    auto* const image = dynamic_cast<UrlSprite*>(promoImage);
    if (image == nullptr || image->failed) {
        onCloseAdsClick();
        HideIndicator();
        promoShowPending = 0;
        unschedule(kPromoCheckKey);
    } else if (image->loaded) {
        image->setVisible(true);
        if (engine::Node* const picture = image->getChildByName("spt")) {
            const engine::Size size = picture->getContentSize();
            // Stretches the picture to 460 x 760, each axis on its own, leaving a border of 20 on
            // every side of the 500 x 800 background. A picture of 230 x 380 gets 2 and 2. The
            // scale is set on the parent sprite and carries over to its child.
            if (size.width > 0 && size.height > 0) {
                image->setScale(460 / size.width, 760 / size.height);
            }
        }
        HideIndicator();
        promoShowPending = 0;
        unschedule(kPromoCheckKey);
    }
}

void Title::onAdsClick()
{
    const std::string address = GameConfig::get().storeDetailsUrl + urlEncode(promoPackage);
    NativeInterface::openUrl(address.c_str());
    onCloseAdsClick();
}

// Reached from taps and from the poll, possibly for the same popup. Removed nodes are set to null,
// so a second call only sets uiState again.
void Title::onCloseAdsClick()
{
    GameManager::getInstance()->uiState = SCENE_TITLE;
    // The list holds the addresses of the members, not copies of them, so that the loop can clear
    // the members themselves.
    for (engine::Node** node : {reinterpret_cast<engine::Node**>(&promoBackground),
                                reinterpret_cast<engine::Node**>(&promoCloseButton), &promoImage,
                                reinterpret_cast<engine::Node**>(&promoDimmer)}) {
        if (*node != nullptr) {
            (*node)->removeFromParentAndCleanup(true);
            *node = nullptr;
        }
    }
}

} // namespace game
