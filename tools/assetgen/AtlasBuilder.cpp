/*
 * Draws sprite frames from JSON recipes and packs them into one PNG sheet with a property list
 * that says where each frame lies. Each recipe shape becomes a predicate telling whether a point
 * is inside, and the canvas fills the shape through it. Frames are first drawn on canvases of
 * their own, then packed, then copied to the sheet at the positions the packer gave. Recipe errors
 * are collected over all files and stop the build before packing, so neither output file is
 * touched.
 */
#include "AtlasBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Canvas.h"
#include "JsonFile.h"
#include "OutputFiles.h"
#include "ShelfPacker.h"

namespace assetgen {

namespace {

using Inside = std::function<bool(double, double)>;
// Serves both as the packer's width and as the widest frame a recipe may ask for.
constexpr int kSheetWidth = 1024;

// Reads an array of exactly `count` numbers. On false, out may be empty or hold the items before
// the bad one, so callers use it only after true.
bool numbers(const rapidjson::Value& shape, const char* key, size_t count, std::vector<double>& out)
{
    out.clear();
    if (!shape.HasMember(key) || !shape[key].IsArray() || shape[key].Size() != count) {
        return false;
    }
    for (const auto& item : shape[key].GetArray()) {
        if (!item.IsNumber()) {
            return false;
        }
        out.push_back(item.GetDouble());
    }
    return true;
}

// Even-odd test: counts the edges crossed by a ray from the point towards larger x, and an odd
// count means inside. For the square (0,0) (4,0) (4,4) (0,4) and the point (2,2), only the edge at
// x = 4 is crossed to the right, so the result is true.
bool insidePolygon(const std::vector<std::pair<double, double>>& points, double x, double y)
{
    bool inside = false;
    // j trails i by one and starts at the last point, so the edge that closes the polygon is
    // tested too.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const auto [xi, yi] = points[i];
        const auto [xj, yj] = points[j];
        // The first condition holds only when the edge's ends lie on different sides of y. That
        // skips horizontal edges and keeps yj - yi from being zero in the division.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
            inside = !inside;
        }
    }
    return inside;
}

// The predicate of one recipe shape; empty with a reason when the shape is malformed.
Inside shapeOf(const rapidjson::Value& shape, std::string& problem)
{
    const std::string type = shape.HasMember("type") && shape["type"].IsString() ? shape["type"].GetString() : "";
    std::vector<double> v;
    if (type == "rect" && numbers(shape, "rect", 4, v)) {
        // The right and bottom edges are excluded, so two rectangles that share an edge do not
        // both claim the points on it. The numbers are captured by copy because the predicate
        // outlives this function's locals.
        return [=](double x, double y) { return x >= v[0] && x < v[0] + v[2] && y >= v[1] && y < v[1] + v[3]; };
    }
    if (type == "roundrect" && numbers(shape, "rect", 4, v) && shape.HasMember("radius") && shape["radius"].IsNumber()) {
        // Capped at half the shorter side, so that the corner centres do not pass each other and
        // the clamp bounds below stay in order. A 10 by 4 rectangle with radius 5 gets r = 2.
        const double r = std::min(shape["radius"].GetDouble(), std::min(v[2], v[3]) / 2);
        return [=](double x, double y) {
            if (!(x >= v[0] && x < v[0] + v[2] && y >= v[1] && y < v[1] + v[3])) return false;
            // Takes the nearest point of the rectangle shrunk by r and accepts the point if it is
            // within r of it. For a 10 by 4 rectangle at the origin with r = 2, the point (0.5,
            // 0.5) is measured from (2, 2): 2.25 + 2.25 = 4.5 exceeds 4, so it is cut off by the
            // corner.
            const double cx = std::clamp(x, v[0] + r, v[0] + v[2] - r);
            const double cy = std::clamp(y, v[1] + r, v[1] + v[3] - r);
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
        };
    }
    std::vector<double> radii;
    // Both radii must be above zero because the predicate divides by them to scale the ellipse to
    // a unit circle.
    if (type == "ellipse" && numbers(shape, "center", 2, v) && numbers(shape, "radii", 2, radii) && radii[0] > 0 &&
        radii[1] > 0) {
        return [=](double x, double y) {
            const double dx = (x - v[0]) / radii[0];
            const double dy = (y - v[1]) / radii[1];
            return dx * dx + dy * dy <= 1.0;
        };
    }
    if (type == "polygon" && shape.HasMember("points") && shape["points"].IsArray() && shape["points"].Size() >= 3) {
        std::vector<std::pair<double, double>> points;
        for (const auto& point : shape["points"].GetArray()) {
            if (!point.IsArray() || point.Size() != 2 || !point[0].IsNumber() || !point[1].IsNumber()) {
                problem = "polygon points must be [x, y] pairs";
                return {};
            }
            points.emplace_back(point[0].GetDouble(), point[1].GetDouble());
        }
        return [points](double x, double y) { return insidePolygon(points, x, y); };
    }
    std::vector<double> to;
    if (type == "line" && numbers(shape, "from", 2, v) && numbers(shape, "to", 2, to)) {
        // A missing or non-numeric width counts as 1. The predicate compares distances from the
        // centre line, hence the half.
        const double half = (shape.HasMember("width") && shape["width"].IsNumber() ? shape["width"].GetDouble() : 1.0) / 2;
        return [=](double x, double y) {
            const double dx = to[0] - v[0];
            const double dy = to[1] - v[1];
            const double lengthSquared = dx * dx + dy * dy;
            // t is the position along the segment of the point nearest to (x, y), held between 0
            // and 1, which gives the line round ends. From (0,0) to (10,0) with width 2, the point
            // (12,0) gives t = 1.2, held to 1; its squared distance 4 exceeds 1, so it is outside.
            // A line of zero length uses t = 0 and becomes a dot.
            const double t = lengthSquared > 0 ? std::clamp(((x - v[0]) * dx + (y - v[1]) * dy) / lengthSquared, 0.0, 1.0) : 0.0;
            const double px = v[0] + t * dx - x;
            const double py = v[1] + t * dy - y;
            return px * px + py * py <= half * half;
        };
    }
    // Known types also end up here when their fields fail a check, since each branch above
    // requires both the type and its fields.
    problem = "shape \"" + type + "\" is unknown or lacks its fields";
    return {};
}

// A missing key is not an error: out keeps the value the caller gave it. Only a value that is
// present and cannot be parsed fails.
bool colorField(const rapidjson::Value& shape, const char* key, Rgba& out, std::string& problem)
{
    if (!shape.HasMember(key)) {
        return true;
    }
    if (!shape[key].IsString() || !parseColor(shape[key].GetString(), out)) {
        problem = std::string("bad colour in \"") + key + "\"";
        return false;
    }
    return true;
}

} // namespace

// Draws the shapes in recipe order and stops at the first bad one. The canvas may then hold the
// shapes before it, so the caller has to discard it on false.
bool drawFrame(const rapidjson::Value& frame, Canvas& canvas, std::string& problem)
{
    if (!frame.HasMember("shapes") || !frame["shapes"].IsArray()) {
        problem = "no \"shapes\" array";
        return false;
    }
    for (const auto& shape : frame["shapes"].GetArray()) {
        if (!shape.IsObject()) {
            problem = "a shape is not an object";
            return false;
        }
        const Inside inside = shapeOf(shape, problem);
        Rgba fill;
        Rgba outline;
        // The predicate is tested first, so the reason set by shapeOf() is not overwritten by a
        // colour problem in the same shape.
        if (!inside || !colorField(shape, "fill", fill, problem) || !colorField(shape, "outline", outline, problem)) {
            return false;
        }
        // Stays 0 without an "outline" colour, even when the shape gives an "outlineWidth".
        double outlineWidth = 0.0;
        if (shape.HasMember("outline")) {
            outlineWidth = shape.HasMember("outlineWidth") && shape["outlineWidth"].IsNumber()
                               ? shape["outlineWidth"].GetDouble()
                               : 1.0;
        }
        canvas.fillShape(inside, fill, outline, outlineWidth);
    }
    return true;
}

bool AtlasBuilder::build(const std::string& sourceDir, const std::string& outDir)
{
    return buildSheet(jsonFilesIn(sourceDir + "/atlas"), outDir, "bhImages");
}

bool AtlasBuilder::buildSheet(const std::vector<std::string>& recipeFiles, const std::string& outDir,
                              const std::string& stem)
{
    // The names describe the latest call only. After a failed call they can still include frames
    // that drew properly, so they match a written sheet only when the result is true.
    frameNames_.clear();
    std::map<std::string, std::unique_ptr<Canvas>> canvases;
    bool ok = true;
    for (const std::string& path : recipeFiles) {
        rapidjson::Document document;
        if (!loadJson(path, document) || !document.HasMember("frames") || !document["frames"].IsArray()) {
            std::fprintf(stderr, "assetgen: %s: needs a \"frames\" array\n", path.c_str());
            ok = false;
            continue;
        }
        for (const auto& frame : document["frames"].GetArray()) {
            std::vector<double> size;
            const std::string name = frame.IsObject() && frame.HasMember("name") && frame["name"].IsString()
                                         ? frame["name"].GetString()
                                         : "";
            // The name test comes first for a reason: a frame that is not an object gets an empty
            // name, so numbers() is never asked to look up a member in it.
            if (name.empty() || !numbers(frame, "size", 2, size) || size[0] < 1 || size[1] < 1 || size[0] > kSheetWidth ||
                size[1] > 4096) {
                std::fprintf(stderr, "assetgen: %s: frame \"%s\" needs a name and a size [w, h]\n", path.c_str(),
                             name.c_str());
                ok = false;
                continue;
            }
            if (canvases.count(name) != 0) {
                std::fprintf(stderr, "assetgen: %s: frame \"%s\" is drawn twice\n", path.c_str(), name.c_str());
                ok = false;
                continue;
            }
            // Fractions are cut off: a size of [10.7, 5.2] gives a 10 by 5 canvas. The lower limit
            // of 1 above keeps either side from becoming 0.
            auto canvas = std::make_unique<Canvas>(static_cast<int>(size[0]), static_cast<int>(size[1]));
            std::string problem;
            if (!drawFrame(frame, *canvas, problem)) {
                std::fprintf(stderr, "assetgen: %s: frame \"%s\": %s\n", path.c_str(), name.c_str(), problem.c_str());
                ok = false;
                continue;
            }
            // Stored only once drawing has succeeded, so a name whose first recipe failed can be
            // used again without being reported as drawn twice.
            canvases[name] = std::move(canvas);
            frameNames_.insert(name);
        }
    }
    if (!ok) {
        return false;
    }

    std::vector<PackedBox> boxes;
    for (const auto& [name, canvas] : canvases) {
        // The boxes go in at position 0, 0 and in name order, because the map is sorted. Their x
        // and y are read only after the packer has run.
        boxes.push_back({name, canvas->width(), canvas->height(), 0, 0});
    }
    int sheetWidth = 0;
    int sheetHeight = 0;
    if (!ShelfPacker(kSheetWidth).pack(boxes, sheetWidth, sheetHeight)) {
        std::fprintf(stderr, "assetgen: a frame is wider than the %d px sheet\n", kSheetWidth);
        return false;
    }
    Canvas sheet(sheetWidth, sheetHeight);
    std::string frames;
    // Sorts the entries by name again, so the property list does not depend on the order in which
    // the packer leaves the boxes. The pointers refer into boxes, which must not grow or be
    // reordered from here on.
    std::map<std::string, const PackedBox*> byName;
    for (const PackedBox& box : boxes) {
        sheet.blit(*canvases.at(box.name), box.x, box.y);
        byName[box.name] = &box;
    }
    for (const auto& [name, box] : byName) {
        frames += "        <key>" + xmlEscape(name) + "</key>\n        <dict>";
        // Frames are packed at full size without trimming, so the offsets are 0 and the source
        // size equals the packed size.
        const std::pair<const char*, int> fields[] = {{"x", box->x},          {"y", box->y},          {"w", box->width},
                                                      {"h", box->height},     {"offsetX", 0},         {"offsetY", 0},
                                                      {"sourceW", box->width}, {"sourceH", box->height}};
        for (const auto& [key, value] : fields) {
            frames += std::string("<key>") + key + "</key><integer>" + std::to_string(value) + "</integer>";
        }
        frames += "<key>rotated</key><false/></dict>\n";
    }
    const std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                              "    <key>frames</key>\n    <dict>\n" +
                              frames +
                              "    </dict>\n    <key>metadata</key>\n    <dict>\n"
                              "        <key>texture</key><string>" + xmlEscape(stem) + ".png</string>\n"
                              "        <key>size</key><array><integer>" +
                              std::to_string(sheetWidth) + "</integer><integer>" + std::to_string(sheetHeight) +
                              "</integer></array>\n    </dict>\n</dict>\n</plist>\n";
    // The image goes first: if saving it fails, the property list is left as it was.
    return savePng(sheet, outDir + "/" + stem + ".png") && writeIfChanged(outDir + "/" + stem + ".plist", plist);
}

} // namespace assetgen
