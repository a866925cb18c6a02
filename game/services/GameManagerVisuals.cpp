/*
 * Collects drawing and text helpers that screens call on nodes they own: particle bursts, wobble
 * and glow effects, popup animations, digit sprites, time and text formatting, and recoloured
 * pictures. Most work by attaching sprites and running actions, so their effect continues after
 * the call returns, and clean-up happens in a callback at the end of the sequence. animateFadeIn
 * and animateFadeOut form a pair, linked by the tag of the backdrop that one adds and the other
 * removes. The picture functions decode a file, change its pixels in memory and build a new
 * texture from them.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/ImageCodec.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "engine/time/Actions.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "game/services/GameManager.h"

namespace game {

namespace {

// The game has always rounded pi to this.
constexpr double kPi = 3.14;
constexpr int kParticleCount = 20;
// Lets animateFadeOut find the backdrop that animateFadeIn added, with no pointer kept between the
// two calls.
constexpr int kFadeBackdropTag = 7899;

// A picture file when there is one, else the atlas frame of that name (the runtime
// tree keeps these small pictures in the atlas only).
engine::Sprite* spriteFromFileOrFrame(const std::string& name)
{
    // The atlas is used only when the file is missing and the frame is known; otherwise the file
    // route is taken, even if it may fail.
    if (!engine::FileUtils::getInstance()->isFileExist(name) &&
        engine::SpriteFrameCache::getInstance()->hasSpriteFrame(name)) {
        return engine::Sprite::createWithSpriteFrameName(name);
    }
    return engine::Sprite::create(name);
}

bool loadPicture(const char* file, engine::Image& image)
{
    // A null name becomes an empty one, because a std::string cannot be built from null.
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(file != nullptr ? file : "");
    std::string error;
    if (path.empty() || !engine::decodeImageFile(path, image, error)) {
        engine::logError("cannot load picture %s", file != nullptr ? file : "(null)");
        return false;
    }
    return true;
}

engine::Sprite* spriteWithPixels(const engine::Image& image)
{
    return engine::Sprite::createWithTexture(
        engine::Texture::createFromPixels(image.width, image.height, image.pixels));
}

} // namespace

// Direction from b to a in degrees, from about -180 to 180, and 0 when the points coincide. The
// rounded pi makes it slightly large: a at (1, 1) and b at (0, 0) give about 45.02.
double GameManager::getAngle(const engine::Vec2& a, const engine::Vec2& b)
{
    const double dy = static_cast<double>(a.y) - static_cast<double>(b.y);
    const double dx = static_cast<double>(a.x) - static_cast<double>(b.x);
    return std::atan2(dy, dx) * 180.0 / kPi;
}

// Throws twenty sprites outwards from one point, each with its own angle, speed and delay, and
// each removing itself when its move ends. A source of 1 reads the image name as an atlas frame;
// other values try a file first.
void GameManager::showParticleExplosion(engine::Node* parent, const char* image, const engine::Vec2& point,
                                        int distance, float /*unused*/, int source)
{
    if (parent == nullptr || image == nullptr) {
        return;
    }
    for (int i = 0; i < kParticleCount; ++i) {
        engine::Sprite* sprite =
            source == 1 ? engine::Sprite::createWithSpriteFrameName(image) : spriteFromFileOrFrame(image);
        parent->addChild(sprite);
        sprite->setPosition(point);

        // Three draws, in this order, so a seed replays the same burst.
        const int angle = engine::randomInt() % 360;
        // Between 0.3 and 0.48 seconds for the flight, after a wait of 0 to 0.09 seconds, so the
        // burst does not move as one ring.
        const float duration = static_cast<float>((engine::randomInt() % 10) * 0.02 + 0.3);
        const float delay = static_cast<float>((engine::randomInt() % 10) * 0.01);

        // Runs beside the sequence below and lasts as long as its wait and flight together, so the
        // sprite is fully faded when it is removed.
        sprite->runAction(engine::FadeOut::create(delay + duration));
        // Uses the same rounded pi as getAngle, so a full turn falls just short of closing, which
        // is invisible here.
        const double radians = angle * kPi / 180.0;
        const engine::Vec2 delta{static_cast<float>(distance * std::cos(radians)),
                                 static_cast<float>(distance * std::sin(radians))};
        sprite->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay), engine::EaseOut::create(engine::MoveBy::create(duration, delta), 3.0f),
            engine::CallFuncN::create([this](engine::Node* node) { SpriteMoveDone(node); })));
    }
}

// Ends a particle: its remaining actions are stopped before it leaves its parent.
void GameManager::SpriteMoveDone(engine::Node* node)
{
    if (node == nullptr) {
        return;
    }
    node->stopAllActions();
    node->removeFromParentAndCleanup(true);
}

// Makes a node squash and stretch without end, one axis growing as the other shrinks. The targets
// are absolute, built from the scale at the time of the call, so the size does not drift. Start it
// on a node at rest: during a wobble the scale read here would be a passing value.
void GameManager::makeItSiluk(engine::Node* node)
{
    if (node == nullptr) {
        return;
    }
    const float sx = node->getScaleX();
    const float sy = node->getScaleY();
    const float w = node->getContentSize().width;
    const float h = node->getContentSize().height;
    // Five percent of the shorter side. A 100 x 100 node gets 5 / 100 = 0.05, while a 200 x 100
    // node gets 5 / 200 = 0.025.
    const float d = 0.05f * std::min(w, h);
    // Both axes use the width, so a wide node wobbles less than a square one.
    const float k = w > 0.0f ? d / w : 0.0f;
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.3f, sx * (1.0f + k), sy * (1.0f - k)),
                                 engine::ScaleTo::create(0.3f, sx * (1.0f - k), sy * (1.0f + k)))));
}

// Puts two tinted squares behind the node, turned 45 degrees apart so they form an eight-pointed
// star, both spinning once every three seconds. size is the side of each square in the node's own
// units.
void GameManager::addYellowTurningBackground(engine::Node* node, int size)
{
    if (node == nullptr) {
        return;
    }
    const engine::Size content = node->getContentSize();
    for (int i = 0; i < 2; ++i) {
        engine::Sprite* glow = spriteFromFileOrFrame("whiteSquare.png");
        const float width = glow->getContentSize().width;
        // A picture with no width keeps its natural scale, which avoids dividing by zero.
        if (width > 0.0f) {
            glow->setScale(static_cast<float>(size) / width);
        }
        glow->setRotation(static_cast<float>(i * 45));
        // The negative order draws the glow behind the node's own content.
        node->addChild(glow, -1);
        glow->setOpacity(100);
        glow->setColor(engine::Color3B{255, 236, 79});
        // Source one, destination one minus source alpha; smoothly sampled.
        glow->setBlendMode(engine::BlendMode::PremultipliedAlpha);
        if (engine::Texture* const texture = glow->getTexture()) {
            texture->setAntiAliasTexParameters();
        }
        glow->setPosition(content.width / 2.0f, content.height / 2.0f);
        glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(3.0f, 360.0f)));
    }
}

// Builds a number from digit frames named 0.png to 9.png. The first digit is the parent and the
// others are its children, so moving or scaling the result moves the whole number. Its content
// size is that of the first digit alone, which matters when centring it.
engine::Sprite* GameManager::CreateNumberSprite(int n)
{
    if (n < 0) {
        return nullptr;
    }
    const std::string digits = std::to_string(n);
    const auto digitSprite = [](char digit) {
        return engine::Sprite::createWithSpriteFrameName(std::string(1, digit) + ".png");
    };
    engine::Sprite* first = digitSprite(digits[0]);
    // Left edge of the next digit, measured inside the first. With digits 20 wide, the second is
    // placed at 20 + 10 = 30 and the edge moves on to 39.
    int x = static_cast<int>(first->getContentSize().width);
    for (size_t i = 1; i < digits.size(); ++i) {
        engine::Sprite* next = digitSprite(digits[i]);
        const engine::Size size = next->getContentSize();
        first->addChild(next);
        next->setPosition(static_cast<float>(x) + size.width / 2.0f, size.height / 2.0f);
        // Neighbouring digits overlap by one point.
        x = static_cast<int>(static_cast<float>(x) + size.width - 1.0f);
    }
    return first;
}

// At least one channel is always 255, so the colour is never dark. The other channels run from 0
// to 254. All three draws are made even when one goes unused, so each call advances the random
// sequence equally.
engine::Color3B GameManager::getRandomColor()
{
    const int r = engine::randomInt() % 6;
    const auto a = static_cast<uint8_t>(engine::randomInt() % 255);
    const auto b = static_cast<uint8_t>(engine::randomInt() % 255);
    switch (r) {
    case 0: return {255, a, b};
    case 1: return {a, 255, b};
    case 2: return {a, b, 255};
    case 3: return {255, 255, a};
    case 4: return {a, 255, 255};
    default: return {255, a, 255};
    }
}

// Shows less detail the longer the time: 172800 gives 2D, 90000 gives 1D 1H, 3660 gives 1H 1M and
// 75 gives 01:15. Smaller units are cut off and not rounded, so 2D stays until less than two full
// days are left.
std::string GameManager::getTimeLeftInString(long seconds)
{
    char text[64];
    const long s = seconds;
    if (s >= 172800) {
        std::snprintf(text, sizeof(text), "%ldD", s / 86400);
    } else if (s >= 86400) {
        const long hours = (s % 86400) / 3600;
        // A zero second unit is left out, so exactly one day reads 1D and exactly one hour 1H.
        if (hours == 0) {
            std::snprintf(text, sizeof(text), "1D");
        } else {
            std::snprintf(text, sizeof(text), "1D %ldH", hours);
        }
    } else if (s >= 3600) {
        const long minutes = (s % 3600) / 60;
        if (minutes == 0) {
            std::snprintf(text, sizeof(text), "%ldH", s / 3600);
        } else {
            std::snprintf(text, sizeof(text), "%ldH %ldM", s / 3600, minutes);
        }
    } else {
        std::snprintf(text, sizeof(text), "%02ld:%02ld", s / 60, s % 60);
    }
    return text;
}

void GameManager::setTimeLeft(engine::ui::Text* label, long seconds)
{
    if (label != nullptr) {
        label->setString(getTimeLeftInString(seconds));
    }
}

void GameManager::setTimeLeft(engine::ui::TextBMFont* label, long seconds)
{
    if (label != nullptr) {
        label->setString(getTimeLeftInString(seconds));
    }
}

// Adds the node to the parent with a quick overshoot from small to full size, and places a dark
// backdrop over the window behind it. The node must not have a parent yet, and it ends at scale 1
// whatever scale it had before.
void GameManager::animateFadeIn(engine::Node* node, engine::Node* parent)
{
    if (node == nullptr || parent == nullptr) {
        return;
    }
    // One above the backdrop's 999, so the popup covers it and both cover lower siblings.
    parent->addChild(node, 1000);
    node->setScale(0.1f);
    node->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.1f), engine::ScaleTo::create(0.05f, 0.95f),
                                             engine::ScaleTo::create(0.05f, 1.0f)));

    const engine::Size window = engine::Director::getInstance()->getWinSize();
    engine::Sprite* backdrop = spriteFromFileOrFrame("blackSquare.png");
    const engine::Size picture = backdrop->getContentSize();
    if (picture.width > 0.0f && picture.height > 0.0f) {
        // Each axis is stretched on its own, so the picture fills the window whatever its
        // proportions.
        backdrop->setScale(window.width / picture.width, window.height / picture.height);
    }
    // The window's centre is converted into the parent's space, which keeps the backdrop centred
    // even when the parent itself has been moved.
    backdrop->setPosition(parent->convertToNodeSpace(engine::Vec2{window.width / 2.0f, window.height / 2.0f}));
    parent->addChild(backdrop, 999, kFadeBackdropTag);
}

// Shrinks a popup opened by animateFadeIn and then removes it together with its backdrop. The node
// stays in the tree for the 0.26 seconds of the animation, so callers can still meet it there.
void GameManager::animateFadeOut(engine::Node* node)
{
    if (node == nullptr) {
        return;
    }
    node->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.06f, 0.85f), engine::ScaleTo::create(0.1f, 1.2f), engine::ScaleTo::create(0.1f, 0.1f),
        engine::CallFuncN::create([](engine::Node* layer) {
            // The backdrop goes first, while the layer still has a parent through which to find
            // it.
            if (engine::Node* parent = layer->getParent()) {
                parent->removeChildByTag(kFadeBackdropTag, true);
            }
            layer->removeFromParentAndCleanup(true);
            engine::log("layer removed");
        })));
}

// Wraps text by using the label itself as the ruler: it sets an ever longer piece of the current
// line and checks how wide that is. Font and scale must therefore be set before the call. Each
// step lays the label out again, so this suits short texts.
void GameManager::SetStringWithAutoLineBreak(engine::ui::TextBMFont* label, const std::string& text, float width)
{
    if (label == nullptr) {
        return;
    }
    // Breaks are written over existing characters, so the length and the loop's indices stay
    // valid.
    std::string broken = text;
    size_t lineStart = 0;
    for (size_t i = 1; i < broken.size(); ++i) {
        label->setString(broken.substr(lineStart, i - lineStart));
        // The content size ignores the label's scale, so it is multiplied in to compare with width
        // in the parent's units.
        if (label->getContentSize().width * label->getScaleX() <= width) {
            continue;
        }
        // Break at the last space of this line, else just before the character that overflowed.
        size_t breakAt = std::string::npos;
        // The search stops short of lineStart, so a space that opens the line is not chosen.
        for (size_t j = i - 1; j > lineStart; --j) {
            if (broken[j] == ' ') {
                breakAt = j;
                break;
            }
        }
        broken[breakAt != std::string::npos ? breakAt : i - 1] = '\n';
        lineStart = i;
    }
    label->setString(broken);
}

void GameManager::setFontName(engine::Label* label, const char* font, float size)
{
    if (label == nullptr || font == nullptr) {
        return;
    }
    // The size is applied only with a font file; in the other branch the label keeps the size it
    // had.
    if (engine::FileUtils::getInstance()->isFileExist(font)) {
        label->setTTFFont(font);
        label->setFontSize(size);
    } else {
        // Not a file: the platform's own font stands in for a system font name.
        label->setTTFFont(engine::Label::getDefaultFontFile());
    }
}

void GameManager::setFontSize(engine::Label* label, float size)
{
    if (label != nullptr) {
        label->setFontSize(size);
    }
}

// Cuts a UTF-8 text to about n bytes, not characters, and adds three dots. When the text already
// fits it returns an empty string, so the caller must show the original in that case. A negative n
// counts as 0.
std::string GameManager::getShortenedKoreanString(const std::string& text, int n)
{
    const int limit = std::max(n, 0);
    if (static_cast<int>(text.size()) <= limit) {
        return "";
    }
    engine::log("original: %s", text.c_str());
    int normalIndex = -1;
    for (int i = 0; i < limit; ++i) {
        // A byte below 128 is a complete character in UTF-8; the last one within the limit becomes
        // the anchor from which whole syllables are counted.
        if (static_cast<unsigned char>(text[static_cast<size_t>(i)]) < 128) {
            normalIndex = i;
        }
    }
    engine::log("normal: %d", normalIndex);
    if (normalIndex < 0) {
        engine::log("all korean: normalIndex: %d", normalIndex);
        return text.substr(0, static_cast<size_t>(limit)) + "...";
    }
    // Korean syllables are three bytes each in UTF-8.
    int last = normalIndex;
    // Steps a syllable at a time without passing the limit. With limit 10 and the only plain
    // letter at 0, last goes 3, 6, 9, and the cut keeps 10 bytes: the letter and three syllables.
    while (last < limit - 3) {
        last += 3;
    }
    engine::log("ugly/ last: %d, normalIndex: %d", last, normalIndex);
    return text.substr(0, static_cast<size_t>(last) + 1) + "...";
}

// Slides the content by whole view widths, kept within its ends. forward raises x, which brings
// the start of the content back into view. With a view of 400, content of 1200 and x at -400, one
// page forward goes to 0 and one page the other way to -800.
void GameManager::scrollTheLayer(engine::ui::ScrollView* view, bool forward, bool enabled, int pages)
{
    if (view == nullptr || !enabled) {
        return;
    }
    engine::Node* inner = view->getInnerContainer();
    const float viewWidth = view->getContentSize().width;
    const float innerWidth = view->getInnerContainerSize().width;
    float x = inner->getPositionX() + (forward ? 1.0f : -1.0f) * viewWidth * static_cast<float>(pages);
    // The lower bound comes first so that 0 has the last word: content narrower than the view
    // makes this bound positive, and the next line brings it back to 0.
    x = std::max(x, -(innerWidth - viewWidth));
    x = std::min(x, 0.0f);
    inner->runAction(engine::MoveTo::create(0.3f, engine::Vec2{x, inner->getPositionY()}));
}

engine::Sprite* GameManager::getGrayScaleImage(const char* file)
{
    engine::Image image;
    if (!loadPicture(file, image)) {
        // A picture that cannot be loaded gives an empty sprite, so callers need no null check for
        // that case.
        return engine::Sprite::create();
    }
    // Red sits in the lowest byte and alpha in the highest; the shifts here and in
    // getSpriteShapeSolidColorSprite depend on that order.
    for (uint32_t& pixel : image.pixels) {
        const uint32_t r = pixel & 0xFFu;
        const uint32_t g = (pixel >> 8) & 0xFFu;
        const uint32_t b = (pixel >> 16) & 0xFFu;
        // A plain average of the channels: 90, 120 and 150 all become 120. Alpha is carried over
        // unchanged.
        const uint32_t mean = (r + g + b) / 3;
        pixel = (pixel & 0xFF000000u) | (mean << 16) | (mean << 8) | mean;
    }
    return spriteWithPixels(image);
}

// Fills the shape of a picture with one colour. Only fully opaque pixels are replaced; partly
// transparent ones, such as soft edges, keep their own colour.
engine::Sprite* GameManager::getSpriteShapeSolidColorSprite(const char* file, const engine::Color3B& color)
{
    engine::Image image;
    if (!loadPicture(file, image)) {
        return engine::Sprite::create();
    }
    // Decoded pictures always carry alpha; one without it reads as opaque.
    const uint32_t solid = (static_cast<uint32_t>(color.b) << 16) | (static_cast<uint32_t>(color.g) << 8) | color.r;
    for (uint32_t& pixel : image.pixels) {
        if ((pixel >> 24) == 0xFFu) {
            pixel = 0xFF000000u | solid;
        }
    }
    return spriteWithPixels(image);
}

long GameManager::strToLong(const char* text)
{
    // Reads leading decimal digits and ignores the rest, so 12abc gives 12 and text without a
    // number gives 0. A number too large for long is held at the limit of the type.
    return text != nullptr ? std::strtol(text, nullptr, 10) : 0L;
}

void GameManager::googleSignInOrOut(bool signedIn)
{
    engine::log(signedIn ? "** google Signed in" : "** google not signed in");
    // Only records the state reported by the caller; no sign-in or sign-out is started here.
    googleSignedIn_ = signedIn;
}

} // namespace game
