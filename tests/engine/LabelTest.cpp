/*
 * Checks text labels from layout down to pixels, for bitmap fonts and for TrueType fonts. The
 * bitmap tests draw a label into a renderer that stores the submitted triangles, then compare quad
 * corners, vertex colours and content sizes with numbers worked out from a tiny fixture font. The
 * TrueType tests read the label's texture or call the rasterizer directly, and often compare one
 * rendering with another instead of with fixed pixels. Labels arrive as plain pointers and the
 * fixture empties the autorelease pool after each test, so such a pointer must not be kept beyond
 * its test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/TextRasterizer.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Label.h"
#include "engine/scene/Renderer.h"

using namespace engine;

namespace {

const std::string kFonts = std::string(BH_TEST_FIXTURE_DIR) + "/fonts/";
// These absolute paths mean the TrueType tests need the Noto and Nanum fonts installed on the
// machine; the bitmap fonts come from the fixture folder instead.
const std::string kLatinFont = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
const std::string kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
const std::string kNanumFont = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

// Stands in for a real backend: it draws nothing and keeps what a label submits, so a test can
// inspect the geometry.
class RecordingRenderer : public Renderer {
public:
    // One entry per submit call, in draw order. The vertices are copied, but the texture is a
    // borrowed pointer.
    std::vector<std::pair<const Texture*, std::vector<Vertex>>> batches;

    // Resets the inherited statistics but leaves batches alone, so a renderer used for two frames
    // would hold the quads of both. The tests here create a new one whenever they look at batches.
    void beginFrame(const Color4B&) override { resetFrameStats(); }
    void endFrame() override {}
    Size getDesignSize() const override { return Size{640, 1136}; }

    // Lower-left corners of the quads drawn, in order.
    std::vector<Vec2> quadOrigins() const
    {
        std::vector<Vec2> origins;
        for (const auto& batch : batches) {
            // Six vertices make one quad (two triangles) and the first of them is taken as its
            // lower-left corner, so this depends on the order in which the label emits vertices.
            // Testing i + 5 skips an incomplete group at the end: 12 vertices give i = 0 and 6.
            for (size_t i = 0; i + 5 < batch.second.size(); i += 6) {
                origins.push_back(batch.second[i].position);
            }
        }
        return origins;
    }

protected:
    void submit(const Texture* texture, const std::vector<Vertex>& triangles, BlendMode) override
    {
        batches.emplace_back(texture, triangles);
    }
};

// Uses a renderer of its own, so the result holds the quads of this one draw and nothing from
// earlier calls.
std::vector<Vec2> drawnQuads(Label& label)
{
    RecordingRenderer renderer;
    renderer.beginFrame(Color4B{});
    label.draw(renderer, DrawContext{});
    return renderer.quadOrigins();
}

// Box of the pixels with any ink, in texture pixels (y down): minX, minY, maxX, maxY.
struct Ink {
    // The minimums start huge and the maximums at -1, so the first inked pixel replaces all four.
    // A maxX still at -1 therefore means that no pixel counted as ink.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool empty() const { return maxX < 0; }
};

// Scans the whole texture row by row; the pixels are stored row-major, so (x, y) sits at y * width
// + x.
Ink inkOf(const Texture& texture)
{
    Ink ink;
    for (int y = 0; y < texture.getHeight(); ++y) {
        for (int x = 0; x < texture.getWidth(); ++x) {
            const uint32_t pixel = texture.getPixels()[static_cast<size_t>(y * texture.getWidth() + x)];
            // The top byte is alpha. Requiring more than 40 of 255 keeps the faintest antialiased
            // edge pixels from widening the box.
            if ((pixel >> 24) > 40) {
                ink.minX = std::min(ink.minX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxX = std::max(ink.maxX, x);
                ink.maxY = std::max(ink.maxY, y);
            }
        }
    }
    return ink;
}

class LabelTest : public ::testing::Test {
protected:
    // The tests never release the labels they create, so the pool is emptied here to keep them
    // from piling up across tests.
    void TearDown() override { AutoreleasePool::current().clear(); }
};

// ---- bitmap fonts -------------------------------------------------------------

TEST_F(LabelTest, BitmapLayoutUsesAdvanceKerningAndLineHeight)
{
    // A advances 8, B 7, the pair A-B kerns by -1; lines are 10 high.
    struct Case {
        const char* text;
        Size size;
        int lines;
    };
    // Worked from the advances: "AB" is 8 - 1 + 7 = 14, while "BA" is 7 + 8 = 15 because the
    // kerning pair is ordered. In "A B" the total of 19 leaves 4 for the space. Width is that of
    // the widest line and height is 10 per line, so "A\n\nA" is 8 x 30.
    const Case cases[] = {
        {"AB", {14, 10}, 1},
        {"BA", {15, 10}, 1},
        {"A B", {19, 10}, 1},   // kerning only between neighbours
        {"AB\nA", {14, 20}, 2},
        {"A\n\nA", {8, 30}, 3},  // an empty line still takes its height
        {"", {0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* label = Label::createWithBMFont(kFonts + "tiny.fnt", c.text);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getContentSize(), c.size);
        EXPECT_EQ(label->getStringNumLines(), c.lines);
    }
}

// The literal below is split before its last letter because a hex escape takes in all hex digits
// that follow, and B is one of them.
TEST_F(LabelTest, BitmapGlyphsMissingFromTheFontAreSkipped)
{
    // 'x', U+00E9 and a Korean syllable are not in the font; the A-B kerning still applies.
    Label* label = Label::createWithBMFont(kFonts + "tiny.fnt", "Ax\xC3\xA9\xED\x95\x9C" "B");
    // Still 8 - 1 + 7: a skipped character adds no advance and does not separate its neighbours
    // for kerning.
    EXPECT_EQ(label->getContentSize(), Size(14, 10));
    const std::vector<Vec2> quads = drawnQuads(*label);
    // A's quad starts 1 to the right of the pen at 0, and B's starts at 7, where the pen stands
    // after A's advance of 8 and the kerning of -1.
    EXPECT_EQ(quads, (std::vector<Vec2>{{1, 0}, {7, 0}})) << "glyph offsets are measured from the line's top";
}

TEST_F(LabelTest, BitmapLinesAlignInsideTheWidestLine)
{
    // The lines are 14 and 8 wide, which leaves 6 free on the second: none of it goes before the
    // text for Left, half for Center and all for Right.
    const std::tuple<TextHAlign, float> cases[] = {
        {TextHAlign::Left, 0.0f}, {TextHAlign::Center, 3.0f}, {TextHAlign::Right, 6.0f}};
    for (const auto& [align, shift] : cases) {
        SCOPED_TRACE(static_cast<int>(align));
        Label* label = Label::createWithBMFont(kFonts + "tiny.fnt", "AB\nA", align);
        const std::vector<Vec2> quads = drawnQuads(*label);
        ASSERT_EQ(quads.size(), 3u);
        // Quads come in text order A, B, A, so index 0 is on the first line and index 2 on the
        // second. With y pointing up, the first of two 10-high lines sits at 10 and the last at 0.
        EXPECT_EQ(quads[0], Vec2(1, 10));
        EXPECT_EQ(quads[2], Vec2(1 + shift, 0));
    }
}

TEST_F(LabelTest, BitmapTextWrapsAtTheMaxLineWidth)
{
    // On one line the text would need 14 + 4 + 14 = 32, more than 20, so it breaks at the space.
    // The space at the break adds nothing to the width, which stays 14.
    Label* label = Label::createWithBMFont(kFonts + "tiny.fnt", "AB AB", TextHAlign::Left, 20.0f);
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_EQ(label->getContentSize(), Size(14, 20));

    // A word longer than the width breaks between glyphs.
    label->setString("AAAAA");
    // Two As take 16 and a third would make 24, so the lines are AA, AA and A: 16 wide and 3 * 10
    // high.
    EXPECT_EQ(label->getContentSize(), Size(16, 30));

    // Zero means no limit, so the same string returns to a single line of 5 * 8 = 40.
    label->setMaxLineWidth(0.0f);
    EXPECT_EQ(label->getContentSize(), Size(40, 10));

    label->setString("A\nA");
    // Overrides the 10 that comes from the font: two lines at 15 make the height 30, and the width
    // does not change.
    label->setLineHeight(15.0f);
    EXPECT_EQ(label->getContentSize(), Size(8, 30));
}

TEST_F(LabelTest, BitmapTintFollowsTheDisplayedColourAndOpacity)
{
    Label* label = Label::createWithBMFont(kFonts + "tiny.fnt", "A");
    label->setColor(Color3B{255, 0, 128});
    label->setOpacity(128);
    label->setTextColor(Color4B{255, 255, 0, 255});
    RecordingRenderer renderer;
    renderer.beginFrame(Color4B{});
    label->draw(renderer, DrawContext{});
    ASSERT_EQ(renderer.batches.size(), 1u);
    // Node colour and text colour multiply per channel: red 255 * 255 / 255 = 255, green 0 * 255 =
    // 0, blue 128 * 0 = 0. Alpha is the opacity 128 times a full 255, so it stays 128.
    EXPECT_EQ(renderer.batches[0].second[0].color, Color4B(255, 0, 0, 128));
}

TEST_F(LabelTest, MissingOrMalformedBitmapFontLogsOnceAndStaysEmpty)
{
    for (const std::string& file : {std::string("no-such-font.fnt"), kFonts + "broken.fnt"}) {
        SCOPED_TRACE(file);
        ScopedLogCapture capture;
        Label* label = Label::createWithBMFont(file, "AB");
        ASSERT_NE(label, nullptr);
        // A second change of text would make a label that retries its font log again; the count of
        // one below covers both creation and this call.
        label->setString("ABBA");
        EXPECT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(capture.contains(file));
        EXPECT_EQ(label->getContentSize(), Size(0, 0));
        EXPECT_TRUE(drawnQuads(*label).empty());
    }
}

// Parsing works on plain text and creates no label, so these tests do without the fixture and its
// pool.
TEST(BitmapFontParse, RejectsFilesTheLayoutCannotUse)
{
    // Each entry pairs a font description with a fragment its error must contain, so a file
    // rejected for the wrong reason fails too. In the third one pages=1 allows page 0 alone, and
    // the glyph asks for page 1.
    const std::pair<const char*, const char*> cases[] = {
        {"info face=\"x\"\n", "no common line"},
        {"common lineHeight=0 pages=1\npage id=0 file=\"a.png\"\n", "lineHeight"},
        {"common lineHeight=10 pages=1\npage id=0 file=\"a.png\"\nchar id=65 page=1\n", "page"},
        {"common lineHeight=10 pages=1\npage id=0 file=\"a.png\"\nchar id=65 width=-3\n", "bad char"},
        {"common lineHeight=ten\n", "lineHeight"},
        {"common lineHeight=10 pages=1\npage id=0 file=\"a.png\"\nkerning first=65 second=x amount=1\n", "second"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        BitmapFontData data;
        std::string error;
        EXPECT_FALSE(BitmapFont::parse(text, data, error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

TEST(BitmapFontParse, ReadsQuotedNamesAndWindowsLineEnds)
{
    BitmapFontData data;
    std::string error;
    // Covers what a split on plain spaces and \n would get wrong: names with spaces inside quotes,
    // and a \r left on the last value of a line, such as page=0 or amount=-3.
    ASSERT_TRUE(BitmapFont::parse("info face=\"Bold Pixel\" size=32\r\ncommon lineHeight=38 base=30 pages=1\r\n"
                                  "page id=0 file=\"bold pixel_0.png\"\r\nchar id=12354 x=3 y=4 width=5 height=6 "
                                  "xoffset=-1 yoffset=7 xadvance=9 page=0\r\nkerning first=1 second=2 amount=-3\r\n",
                                  data, error))
        << error;
    EXPECT_EQ(data.lineHeight, 38);
    EXPECT_EQ(data.base, 30);
    ASSERT_EQ(data.pages.size(), 1u);
    EXPECT_EQ(data.pages[0], "bold pixel_0.png");
    ASSERT_EQ(data.glyphs.count(12354u), 1u);
    const BitmapGlyph& glyph = data.glyphs.at(12354u);
    EXPECT_EQ(std::make_tuple(glyph.x, glyph.y, glyph.width, glyph.height, glyph.xOffset, glyph.yOffset, glyph.xAdvance),
              std::make_tuple(3, 4, 5, 6, -1, 7, 9));
    // The key packs the first character into the high 32 bits and the second into the low 32. The
    // 1 has to be 64 bits wide before the shift, or the shift would overflow.
    EXPECT_EQ(data.kerning.at((uint64_t{1} << 32) | 2u), -3);
}

// ---- TrueType -----------------------------------------------------------------

TEST_F(LabelTest, WrapWidthGivesSeveralLines)
{
    const std::string text = "The hero shoots at waves of monsters";
    Label* single = Label::createWithTTF(text, kLatinFont, 24);
    Label* wrapped = Label::createWithTTF(text, kLatinFont, 24);
    wrapped->setWidth(120);
    // Guards the comparison: if the unwrapped text already fitted into 120, the checks on the
    // wrapped label would prove nothing.
    ASSERT_GT(single->getContentSize().width, 120);
    EXPECT_EQ(single->getStringNumLines(), 1);
    EXPECT_LE(wrapped->getContentSize().width, 120);
    EXPECT_GT(wrapped->getStringNumLines(), 2);
    EXPECT_GE(wrapped->getContentSize().height, single->getContentSize().height * wrapped->getStringNumLines());
    ASSERT_NE(wrapped->getTexture(), nullptr);
    EXPECT_EQ(wrapped->getTexture()->getContentSize(), wrapped->getContentSize());

    // The blank third line counts like the others, both in the number of lines and in the height.
    Label* lines = Label::createWithTTF("one\ntwo\n\nfour", kLatinFont, 24);
    EXPECT_EQ(lines->getStringNumLines(), 4);
    EXPECT_EQ(lines->getContentSize().height, 4 * lines->getLineHeight());
}

TEST_F(LabelTest, TextAlignsInsideItsDimensions)
{
    const float w = 300;
    const float h = 120;
    struct Case {
        TextHAlign h;
        TextVAlign v;
        int expectedX;  // where the ink's centre should be, roughly
        int expectedY;
    };
    // Texture rows run downwards, so Top expects a small y and Bottom a large one. The points lie
    // 20 in from the edges of the 300 x 120 box, and the tolerance of 20 absorbs the size of the
    // letters.
    const Case cases[] = {
        {TextHAlign::Left, TextVAlign::Top, 20, 20},
        {TextHAlign::Center, TextVAlign::Center, 150, 60},
        {TextHAlign::Right, TextVAlign::Bottom, 280, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.h));
        Label* label = Label::createWithTTF("HH", kLatinFont, 24, Size{w, h}, c.h, c.v);
        // With explicit dimensions the label reports the box, not the extent of its text; where
        // the text went shows in the ink alone.
        EXPECT_EQ(label->getContentSize(), Size(w, h));
        ASSERT_NE(label->getTexture(), nullptr);
        const Ink ink = inkOf(*label->getTexture());
        ASSERT_FALSE(ink.empty());
        EXPECT_NEAR((ink.minX + ink.maxX) / 2, c.expectedX, 20);
        EXPECT_NEAR((ink.minY + ink.maxY) / 2, c.expectedY, 20);
    }
}

TEST_F(LabelTest, KoreanAndJapaneseRenderWithCjkFonts)
{
    // Each string is five characters of three UTF-8 bytes, which is where the 5 and the 4 in the
    // width checks come from.
    const std::pair<std::string, std::string> cases[] = {
        {kCjkFont, "\xEC\x95\x88\xEB\x85\x95\xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94"},  // Korean greeting
        {kCjkFont, "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF"},  // Japanese greeting
        {kNanumFont, "\xEC\x95\x88\xEB\x85\x95\xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94"},
    };
    for (const auto& [font, text] : cases) {
        SCOPED_TRACE(font);
        ScopedLogCapture capture;
        Label* label = Label::createWithTTF(text, font, 32);
        EXPECT_TRUE(capture.lines().empty());
        ASSERT_NE(label->getTexture(), nullptr);
        EXPECT_GT(label->getContentSize().width, 5 * 20);  // five full-width glyphs
        const Ink ink = inkOf(*label->getTexture());
        ASSERT_FALSE(ink.empty());
        // The content size alone could come from blank glyphs. Ink spread over more than 80 pixels
        // shows that shapes were really drawn along the line.
        EXPECT_GT(ink.maxX - ink.minX, 4 * 20);
    }
    // CJK text without spaces still wraps.
    Label* wrapped = Label::createWithTTF(cases[0].second, kCjkFont, 32);
    wrapped->setMaxLineWidth(80);
    EXPECT_GE(wrapped->getStringNumLines(), 2);
    EXPECT_LE(wrapped->getContentSize().width, 80);
}

TEST_F(LabelTest, OutlineSurroundsTheFill)
{
    Label* plain = Label::createWithTTF("O", kLatinFont, 40);
    Label* outlined = Label::createWithTTF("O", kLatinFont, 40);
    outlined->setTextColor(Color4B{255, 255, 255, 255});
    outlined->enableOutline(Color4B{255, 0, 0, 255}, 3);
    // An outline of 3 is added on both sides, so width and height each grow by 2 * 3 = 6.
    EXPECT_EQ(outlined->getContentSize().width, plain->getContentSize().width + 6);
    EXPECT_EQ(outlined->getContentSize().height, plain->getContentSize().height + 6);

    const Texture& texture = *outlined->getTexture();
    const Ink ink = inkOf(texture);
    ASSERT_FALSE(ink.empty());
    // Scan the middle row from the left: the first solid pixel is outline red, later ones reach white.
    const int row = (ink.minY + ink.maxY) / 2;
    bool sawRedFirst = false;
    bool sawWhite = false;
    for (int x = 0; x < texture.getWidth(); ++x) {
        const uint32_t pixel = texture.getPixels()[static_cast<size_t>(row * texture.getWidth() + x)];
        // Skips antialiased pixels, whose partial alpha or mixed colour says nothing clear about
        // outline or fill.
        if ((pixel >> 24) < 250) continue;
        const uint8_t red = pixel & 0xFF;
        const uint8_t green = (pixel >> 8) & 0xFF;
        // Evaluated until one of the two colours has been seen. If white comes first, sawWhite
        // blocks this line from then on and sawRedFirst stays false.
        if (!sawRedFirst && !sawWhite) sawRedFirst = red == 255 && green == 0;
        if (green == 255) sawWhite = true;
    }
    EXPECT_TRUE(sawRedFirst);
    EXPECT_TRUE(sawWhite);
}

// Sizes and outlines share one open face per file; switching between them draws exactly what
// a freshly opened face draws.
TEST_F(LabelTest, OneOpenFontFileServesEverySizeAndOutline)
{
    TextRasterizer& raster = TextRasterizer::getInstance();
    // The rasterizer is shared by the whole process, so faces opened by earlier tests would spoil
    // the counts below.
    raster.closeAllFonts();
    const std::string text = "Hi \xEC\x95\x88\xEB\x85\x95";  // Latin and Korean
    TextStyle small;
    small.fontPath = kCjkFont;
    small.fontSize = 20;
    TextStyle large = small;
    large.fontSize = 40;
    large.outlineSize = 2;
    large.shadow = true;

    TextBitmap first;
    TextBitmap big;
    TextBitmap again;
    ASSERT_TRUE(raster.render(text, small, first));
    ASSERT_TRUE(raster.render(text, large, big));
    // Same style as the first render, but after the large one has used the face. Equal pixels mean
    // that no size, outline or shadow setting was left behind.
    ASSERT_TRUE(raster.render(text, small, again));
    EXPECT_EQ(raster.openFontCount(), 1u);
    EXPECT_GT(raster.lineHeight(kCjkFont, 40), raster.lineHeight(kCjkFont, 20));
    EXPECT_GT(big.width, first.width);
    EXPECT_EQ(again.width, first.width);
    EXPECT_EQ(again.pixels, first.pixels);

    raster.closeAllFonts();
    TextBitmap fresh;
    // The reverse check: big was drawn on a face already used at size 20, this one on a face just
    // opened.
    ASSERT_TRUE(raster.render(text, large, fresh));
    EXPECT_EQ(fresh.width, big.width);
    EXPECT_EQ(fresh.pixels, big.pixels);
    ASSERT_TRUE(raster.render(text, TextStyle{kLatinFont, 20}, fresh));
    // The CJK file reopened by the render before, plus the Latin one.
    EXPECT_EQ(raster.openFontCount(), 2u);
    raster.closeAllFonts();
}

TEST_F(LabelTest, RendersOnlyWhenTextOrStyleChange)
{
    Label* label = Label::createWithTTF("100", kLatinFont, 24);
    Texture* texture = label->getTexture();
    ASSERT_NE(texture, nullptr);
    // The version changes when the texture is given new content, so comparing it reveals a render
    // that the label's size would not show.
    const unsigned version = texture->getVersion();
    // Setting values equal to the current ones must not cause a render, and neither must the two
    // draws below.
    label->setString("100");
    label->setTextColor(label->getTextColor());
    label->setAlignment(label->getHorizontalAlignment(), label->getVerticalAlignment());
    RecordingRenderer renderer;
    renderer.beginFrame(Color4B{});
    label->draw(renderer, DrawContext{});
    label->draw(renderer, DrawContext{});
    EXPECT_EQ(texture->getVersion(), version);

    label->setString("1000");
    EXPECT_EQ(label->getTexture(), texture) << "the texture is reused";
    EXPECT_NE(texture->getVersion(), version);
    EXPECT_GT(label->getContentSize().width, 0);

    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    // Empty text gives up the texture, so the pointer taken at the start must not be used after
    // this.
    EXPECT_EQ(label->getTexture(), nullptr);
}

TEST_F(LabelTest, TrueTypeQuadTakesTheDisplayedColourAndOpacity)
{
    Label* label = Label::createWithTTF("Hi", kLatinFont, 24);
    label->setColor(Color3B{10, 20, 30});
    label->setOpacity(99);
    RecordingRenderer renderer;
    renderer.beginFrame(Color4B{});
    label->draw(renderer, DrawContext{});
    ASSERT_EQ(renderer.batches.size(), 1u);
    const auto& vertices = renderer.batches[0].second;
    ASSERT_FALSE(vertices.empty());
    // The text colour is left at its default here, and the node's colour and opacity reach the
    // vertices unchanged.
    EXPECT_EQ(vertices[0].color, Color4B(10, 20, 30, 99));
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f)) << "the game places labels by their centre";
    const Size size = label->getContentSize();
    // Each vertex must lie on a corner of the content box, so the text is drawn at its own size
    // without offset or scaling.
    for (const Vertex& v : vertices) {
        EXPECT_TRUE(v.position.x == 0 || v.position.x == size.width);
        EXPECT_TRUE(v.position.y == 0 || v.position.y == size.height);
    }
}

TEST_F(LabelTest, MissingTrueTypeFontLogsOnceAndStaysEmpty)
{
    ScopedLogCapture capture;
    Label* label = Label::createWithTTF("Score", "fonts/NoSuchFont.ttf", 24);
    ASSERT_NE(label, nullptr);
    label->setString("Score 10");
    label->enableOutline(Color4B{0, 0, 0, 255}, 2);
    // Creation, the new string and the outline each give the label a reason to try the font, yet
    // the failure is logged once.
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.contains("fonts/NoSuchFont.ttf"));
    // The label keeps its string even though it cannot draw it.
    EXPECT_EQ(label->getString(), "Score 10");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_STREQ(label->getDescription(), "Label");

    // A file that exists but is no font.
    ScopedLogCapture second;
    Label* notFont = Label::createWithTTF("x", kFonts + "tiny.fnt", 24);
    EXPECT_EQ(second.lines().size(), 1u);
    EXPECT_EQ(notFont->getTexture(), nullptr);
}

TEST_F(LabelTest, SystemFontFallsBackToTheDefaultFont)
{
    ScopedLogCapture capture;
    // "Arial" is a family name and not a path. The silent log shows that falling back to another
    // font is not treated as an error.
    Label* label = Label::createWithSystemFont("Arial text", "Arial", 20);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_NE(label->getTexture(), nullptr);
    EXPECT_GT(label->getContentSize().width, 0);
}

} // namespace
