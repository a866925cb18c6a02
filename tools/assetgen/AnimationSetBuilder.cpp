/*
 * Turns JSON animation recipes into one property list, checking each animation against the set of
 * frame names it is given. Recipe files are read in turn into a map of finished XML entries keyed
 * by animation name, and the file is written from that map at the end. Problems are printed and
 * remembered while reading goes on, so one run can report several of them, and a single problem
 * prevents the write.
 */
#include "AnimationSetBuilder.h"

#include <cstdio>
#include <map>

#include "JsonFile.h"
#include "OutputFiles.h"

namespace assetgen {

bool AnimationSetBuilder::build(const std::string& sourceDir, const std::string& outDir,
                                const std::set<std::string>& frames)
{
    return buildSet(jsonFilesIn(sourceDir + "/animations"), outDir + "/animations.plist", frames);
}

bool AnimationSetBuilder::buildSet(const std::vector<std::string>& recipeFiles, const std::string& outPath,
                                   const std::set<std::string>& frames)
{
    // Keyed by name across all recipe files: this exposes a name used twice, even in different
    // files, and makes the output order alphabetical whatever order the files come in.
    std::map<std::string, std::string> entries;
    bool ok = true;
    for (const std::string& path : recipeFiles) {
        rapidjson::Document document;
        if (!loadJson(path, document) || !document.HasMember("animations") || !document["animations"].IsObject()) {
            std::fprintf(stderr, "assetgen: %s: needs an \"animations\" object\n", path.c_str());
            ok = false;
            continue;
        }
        const rapidjson::Value& all = document["animations"];
        // Indexed: clang finds rapidjson's member-iterator comparison ambiguous under C++20.
        for (rapidjson::SizeType index = 0; index < all.MemberCount(); ++index) {
            const auto& member = *(all.MemberBegin() + index);
            const std::string name = member.name.GetString();
            const rapidjson::Value& animation = member.value;
            const bool shaped = animation.IsObject() && animation.HasMember("frames") && animation["frames"].IsArray() &&
                                !animation["frames"].Empty();
            // A delay that is missing or not a number becomes 0.1, and loops that are missing or
            // not an integer become 1. Values that are present with the right type are kept here
            // and judged by the check below.
            const double delay = shaped && animation.HasMember("delay") && animation["delay"].IsNumber()
                                     ? animation["delay"].GetDouble()
                                     : 0.1;
            const int loops = shaped && animation.HasMember("loops") && animation["loops"].IsInt()
                                  ? animation["loops"].GetInt()
                                  : 1;
            // Zero loops is accepted but a zero delay is not. For an animation without usable
            // frames the defaults are in force, so it is the shape test that rejects it.
            if (!shaped || !(delay > 0) || loops < 0 || entries.count(name) != 0) {
                std::fprintf(stderr, "assetgen: %s: animation \"%s\" needs frames, delay > 0, loops >= 0 and a unique name\n",
                             path.c_str(), name.c_str());
                ok = false;
                continue;
            }
            std::string list;
            for (const auto& frame : animation["frames"].GetArray()) {
                if (!frame.IsString() || frames.count(frame.GetString()) == 0) {
                    std::fprintf(stderr, "assetgen: %s: animation \"%s\" names a frame the atlas does not draw: %s\n",
                                 path.c_str(), name.c_str(), frame.IsString() ? frame.GetString() : "(not a string)");
                    ok = false;
                    // Leaves only the loop over frames, so at most one bad frame is reported per
                    // animation. The shortened entry is still stored below, which lets a later
                    // duplicate of the name be noticed, but ok is now false and nothing gets
                    // written.
                    break;
                }
                list += std::string("<string>") + xmlEscape(frame.GetString()) + "</string>";
            }
            entries[name] = "        <key>" + xmlEscape(name) + "</key>\n        <dict><key>frames</key><array>" + list +
                            "</array><key>delay</key><real>" + realText(delay) + "</real><key>loops</key><integer>" +
                            std::to_string(loops) + "</integer></dict>\n";
        }
    }
    if (!ok) {
        return false;
    }
    std::string body;
    for (const auto& [name, entry] : entries) {
        body += entry;
    }
    return writeIfChanged(outPath,
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                          "    <key>animations</key>\n    <dict>\n" +
                              body + "    </dict>\n</dict>\n</plist>\n");
}

} // namespace assetgen
