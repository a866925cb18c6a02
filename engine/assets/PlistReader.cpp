/*
 * Turns property-list XML into a tree of PlistValue objects and back into text. Reading runs from
 * readFile through parse, which has tinyxml2 build the document, checks the root and hands its one
 * child to Parser, whose parseValue and parseDict recurse over the elements. A fault deep in the
 * tree is kept in error_ and travels up as false, so parse logs it once and returns None. Writing
 * goes from writeFile through write to the recursive writeValue. The PlistValue accessors answer a
 * wrong type with a fallback or a shared empty object, which lets lookups be chained without
 * checks.
 */
#include "engine/assets/PlistReader.h"

#include <tinyxml2.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Lookups return references, so a miss needs an object that outlives the call. One shared constant
// serves them all and is built on first use.
const PlistValue& noneValue()
{
    static const PlistValue none;
    return none;
}

// Deep nesting is never legitimate in our files; the limit keeps a hostile file off the stack.
constexpr int kMaxDepth = 64;

// Use one Parser per document: error_ is not cleared between parses.
class Parser {
public:
    // Dispatches on the element name and calls itself for nested values, one depth deeper each
    // time. When it returns false, out may hold a half-built container and must be dropped.
    bool parseValue(const tinyxml2::XMLElement& element, int depth, PlistValue& out)
    {
        // The top value has depth 0, so depth 64 is still accepted and 65 is refused.
        if (depth > kMaxDepth) {
            return fail("nesting deeper than 64");
        }
        const char* tag = element.Name();
        // Null for an element without text, so the branches below must each handle that.
        const char* text = element.GetText();
        if (std::strcmp(tag, "dict") == 0) {
            return parseDict(element, depth, out);
        }
        if (std::strcmp(tag, "array") == 0) {
            // Set before the loop so that an array without children still comes out as an Array
            // and not as None.
            out = PlistValue(PlistValue::Array{});
            for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child != nullptr;
                 child = child->NextSiblingElement()) {
                PlistValue item;
                if (!parseValue(*child, depth + 1, item)) {
                    return false;
                }
                out.append(std::move(item));
            }
            return true;
        }
        if (std::strcmp(tag, "string") == 0) {
            // An empty string element is a valid empty string, unlike an empty integer or real,
            // which is an error.
            out = PlistValue(std::string(text != nullptr ? text : ""));
            return true;
        }
        if (std::strcmp(tag, "integer") == 0) {
            return parseInteger(text, out);
        }
        if (std::strcmp(tag, "real") == 0) {
            return parseReal(text, out);
        }
        if (std::strcmp(tag, "true") == 0 || std::strcmp(tag, "false") == 0) {
            out = PlistValue(tag[0] == 't');
            return true;
        }
        return fail(std::string("unknown element <") + tag + "> on line " + std::to_string(element.GetLineNum()));
    }

    const std::string& error() const { return error_; }

private:
    // Keeps the first message only. It returns false so that a caller can report and leave in one
    // statement.
    bool fail(const std::string& what)
    {
        if (error_.empty()) {
            error_ = what;
        }
        return false;
    }

    // Reads the children in pairs, a key element followed by its value element. The value may be
    // of a different kind each time, so it goes back through parseValue.
    bool parseDict(const tinyxml2::XMLElement& element, int depth, PlistValue& out)
    {
        out = PlistValue(PlistValue::Dict{});
        const tinyxml2::XMLElement* child = element.FirstChildElement();
        while (child != nullptr) {
            if (std::strcmp(child->Name(), "key") != 0) {
                // Also reached when a value is followed by a second value, since the loop expects
                // a key after each pair.
                return fail("dict entry without <key> on line " + std::to_string(child->GetLineNum()));
            }
            const std::string key = child->GetText() != nullptr ? child->GetText() : "";
            const tinyxml2::XMLElement* valueElement = child->NextSiblingElement();
            if (valueElement == nullptr) {
                return fail("key \"" + key + "\" has no value");
            }
            PlistValue value;
            if (!parseValue(*valueElement, depth + 1, value)) {
                return false;
            }
            // A repeated key overwrites the earlier entry, so the last one in the file wins.
            out.set(key, std::move(value));
            // Steps over the value to the next key; going on from child itself would take the
            // value for a key.
            child = valueElement->NextSiblingElement();
        }
        return true;
    }

    // The whole text must be one decimal number that fits a long long; blanks around it are
    // allowed.
    bool parseInteger(const char* text, PlistValue& out)
    {
        if (text == nullptr || *text == '\0') {
            return fail("empty <integer>");
        }
        // from_chars does not skip white space, so both ends are trimmed by hand: a 42 on its own
        // indented line still reads as 42.
        const char* begin = text;
        while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') ++begin;
        const char* end = begin + std::strlen(begin);
        while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r')) --end;
        // from_chars takes a minus sign but no plus sign. "+5" becomes "5", while "+-5" and a lone
        // "+" keep the plus and are refused below.
        if (*begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
        long long value = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        // ec reports text without a number and values too large for long long; ptr short of end
        // means leftovers, as in "12abc".
        if (ec != std::errc() || ptr != end || begin == end) {
            return fail(std::string("bad <integer> \"") + text + "\"");
        }
        out = PlistValue(value);
        return true;
    }

    bool parseReal(const char* text, PlistValue& out)
    {
        if (text == nullptr || *text == '\0') {
            return fail("empty <real>");
        }
        char* end = nullptr;
        errno = 0;
        // strtod skips leading blanks itself, so only those after the number are stepped over
        // next.
        const double value = std::strtod(text, &end);
        while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
        // Leftover text, such as the x in "1.5x", refuses the value.
        if (end == text || *end != '\0') {
            return fail(std::string("bad <real> \"") + text + "\"");
        }
        out = PlistValue(value);
        return true;
    }

    std::string error_;
};

// Our own escaping: a carriage return must be a character reference, or a reader
// normalising line ends would hand back "\n".
void appendEscaped(std::string& out, const std::string& text)
{
    // One pass over the source text, so the ampersand of an entity just written is not escaped
    // again.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

// Appends the value as complete lines, indented by four spaces per depth; containers call it again
// one level deeper.
void writeValue(std::string& out, const PlistValue& value, int depth)
{
    const std::string indent(static_cast<size_t>(depth) * 4, ' ');
    out += indent;
    switch (value.getType()) {
    case PlistValue::Type::None:
        // Nothing to say for an absent value; an empty string keeps the document valid.
        out += "<string/>\n";
        break;
    case PlistValue::Type::Dict:
        out += "<dict>\n";
        // The dict is a sorted map, so equal values give the same text whatever order their keys
        // were set in.
        for (const auto& [key, item] : value.asDict()) {
            out += indent + "    <key>";
            appendEscaped(out, key);
            out += "</key>\n";
            writeValue(out, item, depth + 1);
        }
        out += indent + "</dict>\n";
        break;
    case PlistValue::Type::Array:
        out += "<array>\n";
        for (const PlistValue& item : value.asArray()) {
            writeValue(out, item, depth + 1);
        }
        out += indent + "</array>\n";
        break;
    case PlistValue::Type::String:
        // The text stays on the line of its tags: a line break or indent added here would become
        // part of the string.
        out += "<string>";
        appendEscaped(out, value.asString());
        out += "</string>\n";
        break;
    case PlistValue::Type::Integer:
        out += "<integer>" + std::to_string(value.asInt()) + "</integer>\n";
        break;
    case PlistValue::Type::Real: {
        // Shortest text that reads back to the same double.
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.asDouble());
        // to_chars writes no terminating zero, so result.ptr marks the end. A whole number such as
        // 3.0 is written as 3, and the real tag keeps its type on reading.
        out += "<real>" + std::string(buffer, result.ptr) + "</real>\n";
        break;
    }
    case PlistValue::Type::Boolean:
        out += value.asBool() ? "<true/>\n" : "<false/>\n";
        break;
    }
}

} // namespace

// A real is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
long long PlistValue::asInt(long long fallback) const
{
    if (type_ == Type::Integer) {
        return integer_;
    }
    // Converting a double outside the range of long long is undefined behaviour. The bound lies
    // just under 2^63, about 9.223e18; NaN, infinities and larger values give the fallback.
    if (type_ == Type::Real && std::isfinite(real_) && std::fabs(real_) < 9.2e18) {
        return static_cast<long long>(real_);
    }
    return fallback;
}

// Integers beyond 2^53 may be rounded, as a double cannot hold them all exactly.
double PlistValue::asDouble(double fallback) const
{
    if (type_ == Type::Real) {
        return real_;
    }
    if (type_ == Type::Integer) {
        return static_cast<double>(integer_);
    }
    return fallback;
}

// Numbers are not converted: an Integer 1 gives the fallback, not true.
bool PlistValue::asBool(bool fallback) const
{
    return type_ == Type::Boolean ? boolean_ : fallback;
}

// Numbers are not turned into text. The result is a copy, so it may outlive this value.
std::string PlistValue::asString(const std::string& fallback) const
{
    return type_ == Type::String ? string_ : fallback;
}

// The reference points into this value, or to a static empty dict, so it must not be kept after
// the value changes or goes away.
const PlistValue::Dict& PlistValue::asDict() const
{
    static const Dict empty;
    return type_ == Type::Dict ? dict_ : empty;
}

const PlistValue::Array& PlistValue::asArray() const
{
    static const Array empty;
    return type_ == Type::Array ? array_ : empty;
}

// Looks up with find and never inserts. As a miss gives None, which can be indexed again, a chain
// of keys is fine even when the first one is absent.
const PlistValue& PlistValue::operator[](const std::string& key) const
{
    if (type_ != Type::Dict) {
        return noneValue();
    }
    const auto it = dict_.find(key);
    return it != dict_.end() ? it->second : noneValue();
}

const PlistValue& PlistValue::operator[](size_t index) const
{
    return type_ == Type::Array && index < array_.size() ? array_[index] : noneValue();
}

// Counts entries of a container; a string gives 0 whatever its length.
size_t PlistValue::size() const
{
    if (type_ == Type::Dict) {
        return dict_.size();
    }
    return type_ == Type::Array ? array_.size() : 0;
}

// Calling this on a value that is not a dict discards what it held. Returns this value so that
// calls can be chained.
PlistValue& PlistValue::set(const std::string& key, PlistValue value)
{
    if (type_ != Type::Dict) {
        *this = PlistValue(Dict{});
    }
    dict_[key] = std::move(value);
    return *this;
}

// As with set, a value that is not an array loses its old content first.
PlistValue& PlistValue::append(PlistValue value)
{
    if (type_ != Type::Array) {
        *this = PlistValue(Array{});
    }
    array_.push_back(std::move(value));
    return *this;
}

// Types must match exactly: Integer 1 and Real 1.0 differ, although asInt and asDouble convert
// between them.
bool PlistValue::operator==(const PlistValue& other) const
{
    if (type_ != other.type_) {
        return false;
    }
    switch (type_) {
    case Type::None: return true;
    case Type::Dict: return dict_ == other.dict_;
    case Type::Array: return array_ == other.array_;
    case Type::String: return string_ == other.string_;
    case Type::Integer: return integer_ == other.integer_;
    // NaN never equals itself, so without the second test a value holding NaN would differ from
    // its own copy.
    case Type::Real: return real_ == other.real_ || (std::isnan(real_) && std::isnan(other.real_));
    case Type::Boolean: return boolean_ == other.boolean_;
    }
    return false;
}

// Each stage that fails logs its own line and returns at once, so later stages may rely on a
// well-formed document, a plist root and a single top value.
PlistValue PlistReader::parse(const std::string& xml, const std::string& sourceName)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        const char* detail = document.ErrorStr();
        logError("plist %s: malformed XML (%s)", sourceName.c_str(), detail != nullptr ? detail : "?");
        return {};
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr || std::strcmp(root->Name(), "plist") != 0) {
        logError("plist %s: root element is not <plist>", sourceName.c_str());
        return {};
    }
    const tinyxml2::XMLElement* top = root->FirstChildElement();
    if (top == nullptr || top->NextSiblingElement() != nullptr) {
        logError("plist %s: <plist> must hold exactly one value", sourceName.c_str());
        return {};
    }
    Parser parser;
    PlistValue value;
    if (!parser.parseValue(*top, 0, value)) {
        logError("plist %s: %s", sourceName.c_str(), parser.error().c_str());
        return {};
    }
    return value;
}

// The name given here also labels the errors that parse logs.
PlistValue PlistReader::readFile(const std::string& filename)
{
    std::string contents;
    if (!FileUtils::getInstance()->readFile(filename, contents)) {
        logError("plist %s: not found", filename.c_str());
        return {};
    }
    return parse(contents, filename);
}

std::string PlistReader::write(const PlistValue& value)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    writeValue(out, value, 0);
    return out + "</plist>\n";
}

// Replaces an existing file. Binary mode keeps line ends as write produced them.
bool PlistReader::writeFile(const PlistValue& value, const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string text = write(value);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A failed open also leaves the stream in a failed state, so it needs no test of its own.
    if (!out) {
        logError("plist %s: cannot write", path.c_str());
        return false;
    }
    return true;
}

} // namespace engine
