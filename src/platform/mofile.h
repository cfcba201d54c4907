#pragma once
// A reader of GNU gettext message catalogues (.mo), either byte order.
// Every offset and length is checked against the file; a damaged catalogue is
// refused as a whole and never read out of bounds.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zf {

class TMOFile {
public:
    TMOFile() = default;

    // Reads a catalogue; false (and an empty catalogue) when the file cannot
    // be read or is damaged.
    bool LoadFromFile(const std::string& fileName);
    // The same for catalogue bytes in memory.
    bool LoadFromMemory(std::string_view data);

    // The translation of MsgId, or nullptr when the catalogue has none. For a
    // plural entry the key is the singular and the result the first form.
    const std::string* Find(std::string_view msgId) const;
    // The translation, or an empty text.
    std::string Translate(std::string_view msgId) const;

    size_t Count() const { return messages_.size(); }
    void Clear() { messages_.clear(); }

private:
    std::unordered_map<std::string, std::string> messages_;
};

}  // namespace zf
