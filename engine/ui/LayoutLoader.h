#pragma once

#include <string>

namespace engine {
class Node;
}

namespace engine::ui {

class ActionTimeline;

// Builds the node tree of a layout file (our JSON format, whatever the
// extension; see docs/layout-format.md). A missing or malformed file logs one
// line naming it and gives an empty node: never null.
Node* loadLayout(const std::string& file);
// Same from text already in memory; `sourceName` names it in log lines.
Node* loadLayoutFromText(const std::string& json, const std::string& sourceName);
// A fresh timeline of the file, to run on its loaded root; one with no key
// frames (and a log line) when the file has none. Never null.
ActionTimeline* loadTimeline(const std::string& file);
// The timeline of a root from loadLayout (a fresh one each call), or null.
ActionTimeline* getTimeline(Node* root);

} // namespace engine::ui
