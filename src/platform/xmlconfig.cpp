/*
 * Keeps settings as attributes in a pugixml document and reads or writes them by slash-separated
 * paths. Both directions cut the path with SplitPath and walk down from the root with Child; a
 * read that meets a gap returns the default, a write fills it. The typed overloads convert to or
 * from text and go through the string ones. SetValue raises modified_, and Flush, which the
 * destructor also calls, writes the file only while that flag is set.
 */
#include "platform/xmlconfig.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "platform/osfiles.h"

namespace zf {
namespace {

constexpr const char* RootName = "CONFIG";

// Splits a path into its element names and the attribute name; false for a
// path that names no attribute (empty, or ending in "/"), or holds an empty
// element name.
bool SplitPath(const std::string& path, std::vector<std::string_view>& elements,
               std::string_view& attribute) {
    if (path.empty() || path.back() == '/') return false;
    // The resulting views point into the characters of path, so they hold only while the caller's
    // string lives unchanged.
    std::string_view rest(path);
    while (true) {
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos) {
            attribute = rest;
            return true;
        }
        // Catches a leading or doubled slash: "Options//ResX" leaves "/ResX" after the first cut,
        // with its slash at 0.
        if (slash == 0) return false;
        elements.push_back(rest.substr(0, slash));
        rest.remove_prefix(slash + 1);
    }
}

// A name that can stand as an XML element or attribute name as it is. The
// program's own names are letters and digits; anything else would make the
// written file unreadable, so such a write is refused.
bool IsPlainName(std::string_view name) {
    if (name.empty()) return false;
    // The cast matters: std::isalpha is undefined for negative char values other than EOF.
    const auto first = static_cast<unsigned char>(name[0]);
    if (!(std::isalpha(first) || first == '_')) return false;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (!(std::isalnum(b) || b == '_' || b == '-' || b == '.')) return false;
    }
    return true;
}

// Compares as views because the names from SplitPath are not zero-terminated. Gives a null node
// when no element matches, which callers test for.
pugi::xml_node Child(pugi::xml_node parent, std::string_view name) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && name == c.name()) return c;
    }
    return {};
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The depth of the deepest element below and with root (root: 1), walked
// without recursion; stops as soon as it passes limit.
int ElementDepth(pugi::xml_node root, int limit) {
    // depth belongs to the current node, deepest is the maximum so far.
    int depth = 1, deepest = 1;
    pugi::xml_node node = root;
    while (deepest <= limit) {
        pugi::xml_node down = node.first_child();
        while (down && down.type() != pugi::node_element) down = down.next_sibling();
        if (down) {
            node = down;
            deepest = std::max(deepest, ++depth);
            continue;
        }
        // Up to the first ancestor with an element after it, and on there.
        for (;;) {
            // Tested before looking for siblings, so the walk never leaves the subtree of root.
            if (node == root) return deepest;
            pugi::xml_node next = node.next_sibling();
            while (next && next.type() != pugi::node_element) next = next.next_sibling();
            if (next) {
                node = next;
                break;
            }
            node = node.parent();
            --depth;
        }
    }
    // Reached only once the limit is passed; depth grows by one at a time, so the result is limit
    // + 1 (65 for a limit of 64).
    return deepest;
}

}  // namespace

TXMLTooDeep::TXMLTooDeep()
    : std::runtime_error("XML document nested deeper than " + std::to_string(MaxXmlDepth) + " levels") {}

// Leaves value untouched when it returns false.
bool ParseDecimal(const std::string& text, int32_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // Checked at each digit so that a long number cannot overflow v. The extra 1 lets
        // "-2147483648" through: its digits give 2147483648, which fits once negated, while the
        // same digits without the sign fail the range test below.
        if (v > static_cast<int64_t>(INT32_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// The root must exist from the start, since reads and writes begin at the document element.
TXMLConfig::TXMLConfig() : doc_(std::make_unique<pugi::xml_document>()) {
    doc_->append_child(RootName);
}

// Once the delegated constructor has finished, an exception thrown here runs the destructor;
// modified_ is still false then, so its Flush leaves the unreadable file alone.
TXMLConfig::TXMLConfig(const std::string& fileName) : TXMLConfig() {
    fileName_ = fileName;
    if (!FileExists(fileName)) {
        // FileExists accepts regular files only, so a folder of that name would otherwise pass for
        // a missing file.
        if (DirectoryExists(fileName)) throw std::runtime_error("Unable to read file " + fileName);
        return;
    }
    std::string text;
    if (!ReadWholeFile(fileName, text)) throw std::runtime_error("Unable to read file " + fileName);
    LoadFromString(text);
}

TXMLConfig::~TXMLConfig() {
    try {
        Flush();
    } catch (...) {
        // a destructor never throws; Flush reports its own failures
    }
}

void TXMLConfig::LoadFromString(const std::string& xml) {
    auto doc = std::make_unique<pugi::xml_document>();
    // parse_default alone drops the XML declaration; the added flag keeps it as a node, so saving
    // writes it back. Comments are not kept and vanish from a rewritten file.
    const pugi::xml_parse_result r =
        doc->load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration);
    if (!r) {
        std::ostringstream msg;
        msg << "XML parse error: " << r.description() << " at offset " << r.offset;
        throw std::runtime_error(msg.str());
    }
    pugi::xml_node root = doc->document_element();
    if (!root || std::string_view(root.name()) != RootName)
        throw std::runtime_error("XML file has wrong root element name");
    // Refused before anything else walks or writes it: written back with
    // its indentation, a file of a few thousand nested elements would take
    // gigabytes.
    if (ElementDepth(root, MaxXmlDepth) > MaxXmlDepth) throw TXMLTooDeep();
    // The old document is replaced only here, after the last check, so a throw above leaves the
    // contents and modified_ as they were.
    doc_ = std::move(doc);
    modified_ = false;
}

std::string TXMLConfig::GetValue(const std::string& path, const std::string& def) const {
    std::vector<std::string_view> elements;
    std::string_view attribute;
    if (!SplitPath(path, elements, attribute)) return def;
    pugi::xml_node node = doc_->document_element();
    for (std::string_view e : elements) {
        node = Child(node, e);
        if (!node) return def;
    }
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (attribute == a.name()) return a.value();
    }
    return def;
}

// Without this overload a string literal as default would select the bool version, because pointer
// to bool is a standard conversion and outranks building a std::string.
std::string TXMLConfig::GetValue(const std::string& path, const char* def) const {
    return GetValue(path, std::string(def ? def : ""));
}

int32_t TXMLConfig::GetValue(const std::string& path, int32_t def) const {
    // The marker is no decimal number, so a missing attribute fails in ParseDecimal just like a
    // malformed one and both give def.
    static const std::string missing("\x01");
    const std::string text = GetValue(path, missing);
    int32_t v;
    return ParseDecimal(text, v) ? v : def;
}

bool TXMLConfig::GetValue(const std::string& path, bool def) const {
    const std::string text = GetValue(path, std::string());
    if (EqualsNoCase(text, "true")) return true;
    if (EqualsNoCase(text, "false")) return false;
    return def;
}

void TXMLConfig::SetValue(const std::string& path, const std::string& value) {
    std::vector<std::string_view> elements;
    std::string_view attribute;
    // All names are checked before any element is created, so a refused path leaves the document
    // unchanged.
    bool plain = SplitPath(path, elements, attribute) && IsPlainName(attribute);
    for (std::string_view e : elements) plain = plain && IsPlainName(e);
    // The root takes one level: 63 elements make 64 levels and pass, 64 are refused. A deeper
    // document would be rejected by LoadFromString at the next start.
    plain = plain && static_cast<int>(elements.size()) < MaxXmlDepth;
    if (!plain) {
        PlatformLog(1, "Not storing a value under the unusable path \"" + path + "\"");
        return;
    }
    pugi::xml_node node = doc_->document_element();
    for (std::string_view e : elements) {
        pugi::xml_node c = Child(node, e);
        if (!c) {
            c = node.append_child(std::string(e).c_str());
            modified_ = true;
        }
        node = c;
    }
    const std::string name(attribute);
    pugi::xml_attribute a = node.attribute(name.c_str());
    // A missing attribute counts as a change even for an empty value; an equal text returns before
    // modified_ is raised.
    if (!a) {
        a = node.append_attribute(name.c_str());
    } else if (value == a.value()) {
        return;
    }
    a.set_value(value.c_str());
    modified_ = true;
}

void TXMLConfig::SetValue(const std::string& path, const char* value) {
    SetValue(path, std::string(value ? value : ""));
}

void TXMLConfig::SetValue(const std::string& path, int32_t value) {
    SetValue(path, std::to_string(value));
}

void TXMLConfig::SetValue(const std::string& path, bool value) {
    SetValue(path, std::string(value ? "True" : "False"));
}

std::string TXMLConfig::SaveToString() const {
    std::ostringstream out;
    doc_->save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

bool TXMLConfig::Flush() {
    // A changed store without a file name stays marked as changed, so a Flush after SetFileName
    // still writes it.
    if (!modified_ || fileName_.empty()) return true;
    std::string error;
    if (!WriteFileAtomic(fileName_, SaveToString(), error)) {
        PlatformLog(2, "Unable to write " + fileName_ + ": " + error);
        return false;
    }
    modified_ = false;
    return true;
}

}  // namespace zf
