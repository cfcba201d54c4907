#include "platform/mofile.h"

#include "platform/osfiles.h"

namespace zf {
namespace {

constexpr uint32_t MagicLE = 0x950412DEu;  // as read in the file's own order
constexpr uint32_t MagicSwapped = 0xDE120495u;

uint32_t ReadWord(std::string_view d, size_t at, bool swap) {
    const auto* p = reinterpret_cast<const unsigned char*>(d.data()) + at;
    if (swap) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    }
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

bool TMOFile::LoadFromFile(const std::string& fileName) {
    messages_.clear();
    std::string data;
    if (!ReadWholeFile(fileName, data)) return false;
    return LoadFromMemory(data);
}

bool TMOFile::LoadFromMemory(std::string_view d) {
    messages_.clear();
    constexpr size_t HeaderSize = 28;
    if (d.size() < HeaderSize) return false;
    // The magic number tells the byte order: read it little-endian.
    const uint32_t magic = ReadWord(d, 0, false);
    bool swap;
    if (magic == MagicLE) {
        swap = false;
    } else if (magic == MagicSwapped) {
        swap = true;
    } else {
        return false;
    }
    const uint32_t revision = ReadWord(d, 4, swap);
    if ((revision >> 16) > 1) return false;  // unknown major revision
    const uint64_t count = ReadWord(d, 8, swap);
    const uint64_t originals = ReadWord(d, 12, swap);
    const uint64_t translations = ReadWord(d, 16, swap);
    const uint64_t size = d.size();
    // Each table holds Count pairs of (length, offset), 8 bytes each.
    if (count > size / 8) return false;
    if (originals + count * 8 > size || translations + count * 8 > size) return false;

    // The string at Offset is Length bytes followed by a terminating zero.
    auto stringAt = [&](uint64_t table, uint64_t i, std::string_view& out) {
        const uint64_t length = ReadWord(d, static_cast<size_t>(table + i * 8), swap);
        const uint64_t offset = ReadWord(d, static_cast<size_t>(table + i * 8 + 4), swap);
        if (offset >= size || length >= size - offset) return false;  // room for the zero too
        if (d[static_cast<size_t>(offset + length)] != '\0') return false;
        out = d.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
        return true;
    };

    std::unordered_map<std::string, std::string> messages;
    messages.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        std::string_view id, str;
        if (!stringAt(originals, i, id) || !stringAt(translations, i, str)) return false;
        // Plural entries hold "singular\0plural" and their forms "\0"-separated:
        // the singular is the key, the first form the text.
        id = id.substr(0, id.find('\0'));
        str = str.substr(0, str.find('\0'));
        if (id.empty()) continue;  // the catalogue's header entry
        messages.emplace(std::string(id), std::string(str));
    }
    messages_ = std::move(messages);
    return true;
}

const std::string* TMOFile::Find(std::string_view msgId) const {
    const auto it = messages_.find(std::string(msgId));
    return it == messages_.end() ? nullptr : &it->second;
}

std::string TMOFile::Translate(std::string_view msgId) const {
    const std::string* s = Find(msgId);
    return s ? *s : std::string();
}

}  // namespace zf
