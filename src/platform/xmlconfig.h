#pragma once
// TXMLConfig: a path-addressed store on an XML file.
//
// Layout: the root element is "CONFIG". A path is names joined by "/": every
// name but the last is an element (the first a child of the root, each next
// one a child of the one before; among same-named children the first counts),
// the last name is an attribute of the last element. "Options/Audio/Channels"
// is the attribute Channels of <Audio> inside <Options> inside <CONFIG>; a
// one-name path is an attribute of the root. A path ending in "/" names
// nothing.
//
// Values are attribute texts: integers in decimal, Booleans "True"/"False"
// (read in any letter case). Every read names its default, which it returns
// for anything missing or malformed.
//
// Writing creates missing elements (appended as last child) and counts as a
// change only when the text differs. Flush writes the whole document, and only
// when the store changed since it was loaded or last written. The destructor
// flushes.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace pugi {
class xml_document;
}

namespace zf {

// The deepest nesting of elements a store holds, the root counting as 1: far
// more than any file of the game needs, and little enough that the written
// document's indentation stays small beside what it holds.
inline constexpr int MaxXmlDepth = 64;

// A well-formed document nested deeper than MaxXmlDepth: no file of ours.
class TXMLTooDeep : public std::runtime_error {
public:
    TXMLTooDeep();
};

class TXMLConfig {
public:
    // An empty store that belongs to no file (Flush writes nothing).
    TXMLConfig();
    // A store for FileName: the file is read when it exists, a missing file
    // gives an empty store. Throws std::runtime_error when the file cannot be
    // read, is not well-formed XML ("XML parse error: ..."), or its root is not
    // "CONFIG" ("XML file has wrong root element name"); TXMLTooDeep when it
    // is nested deeper than MaxXmlDepth.
    explicit TXMLConfig(const std::string& fileName);
    virtual ~TXMLConfig();

    TXMLConfig(const TXMLConfig&) = delete;
    TXMLConfig& operator=(const TXMLConfig&) = delete;

    // Replaces the contents with the given XML text (the store keeps its
    // file name and counts as unchanged). Throws like the constructor.
    void LoadFromString(const std::string& xml);

    std::string GetValue(const std::string& path, const std::string& def) const;
    std::string GetValue(const std::string& path, const char* def) const;
    int32_t GetValue(const std::string& path, int32_t def) const;
    bool GetValue(const std::string& path, bool def) const;

    // A path of more elements than MaxXmlDepth leaves room for is refused
    // (logged), like a name that cannot stand in the file.
    void SetValue(const std::string& path, const std::string& value);
    void SetValue(const std::string& path, const char* value);
    void SetValue(const std::string& path, int32_t value);
    void SetValue(const std::string& path, bool value);

    // Writes the store to its file when it changed (atomically: the old file
    // stays whole when the write fails). True when there was nothing to write
    // or the write succeeded; a failure is reported through PlatformLog and
    // the store stays "changed", so a later Flush tries again.
    bool Flush();

    // The whole document as text (what Flush writes).
    std::string SaveToString() const;

    const std::string& FileName() const { return fileName_; }
    // Makes the store belong to the file without reading it: for a store of
    // defaults in place of a damaged file, which a changed value then replaces.
    void SetFileName(const std::string& fileName) { fileName_ = fileName; }
    bool Modified() const { return modified_; }

private:
    std::unique_ptr<pugi::xml_document> doc_;
    std::string fileName_;
    bool modified_ = false;
};

// Strict decimal integer (optional sign, digits only, in 32-bit range).
bool ParseDecimal(const std::string& text, int32_t& value);

}  // namespace zf
