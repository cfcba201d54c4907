// The values behind the settings screen: key names, the stored key bindings
// and the volume sliders.
#include <algorithm>
#include <string>

#include "platform/xmlconfig.h"
#include "shell/scaling.h"
#include "shell/texts.h"
#include "ui/settingsform.h"

namespace zf {

const std::array<TPlayerKeys, 3> DefaultBindings = {{
    // Up, Down, Right, Left, Change, Fire
    {273, 274, 275, 276, 13, 303},
    {119, 115, 100, 97, 304, 306},
    {105, 107, 108, 106, 103, 116},
}};

namespace {

// The configuration names of the six keys, in the order they are read and
// written, with the place each takes in TPlayerKeys.
struct KeyEntry {
    const char* Name;
    int Place;
};
constexpr KeyEntry KeyEntries[6] = {
    {"Up", 0}, {"Down", 1}, {"Left", 3}, {"Right", 2}, {"Change", 4}, {"Fire", 5},
};

std::string ControlsPath(int player, const char* key) {
    return "Options/Controls/Player" + std::to_string(player) + "/" + key;
}

// The keys shown by a translated name.
const std::string* NamedKey(uint16_t code) {
    switch (code) {
        case 8: return &krbackspace;
        case 9: return &krtab;
        case 13: return &krenter;
        case 27: return &krescape;
        case 32: return &krspace;
        case 127: return &krdelete;
        case 271: return &krrenter;
        case 273: return &krup;
        case 274: return &krdown;
        case 275: return &krright;
        case 276: return &krleft;
        case 277: return &krinsert;
        case 278: return &krhome;
        case 279: return &krend;
        case 280: return &krpageup;
        case 281: return &krpagedown;
        case 303: return &krrshift;
        case 304: return &krlshift;
        case 305: return &krrctrl;
        case 306: return &krlctrl;
        case 307: return &krralt;
        case 308: return &krlalt;
        case 311: return &krlwin;
        case 312: return &krrwin;
        default: return nullptr;
    }
}

// One code point below 0x800 as UTF-8.
std::string Utf8Of(uint16_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

// Latin-1 characters that draw as nothing visible: the C1 controls, the
// no-break space and the soft hyphen.
bool InvisibleLatin1(uint16_t c) { return (c >= 0x80 && c <= 0xA0) || c == 0xAD; }


}  // namespace

std::string KeyName(uint16_t code) {
    if (const std::string* named = NamedKey(code)) {
        if (!named->empty()) return *named;
        return std::to_string(code);
    }
    uint16_t c = code;
    if (code >= 256 && code <= 300) c = code - 208;  // keypad digits and the like
    else if (code > 300) return std::to_string(code);
    // Control characters have no picture; they show their number.
    if (c < 32 || c == 127 || InvisibleLatin1(c)) return std::to_string(code);
    return Utf8Of(c);
}

std::array<TPlayerKeys, 3> ReadBindings(TXMLConfig& config) {
    std::array<TPlayerKeys, 3> result = DefaultBindings;
    for (int p = 0; p < 3; ++p) {
        for (const KeyEntry& e : KeyEntries) {
            int32_t def = DefaultBindings[p].At(e.Place);
            int32_t v = config.GetValue(ControlsPath(p + 1, e.Name), def);
            // A value no key can have falls back to the default.
            if (v < 0 || v > 0xFFFF) v = def;
            result[p].Set(e.Place, uint16_t(v));
        }
    }
    WriteBindings(config, result);
    return result;
}

void WriteBindings(TXMLConfig& config, const std::array<TPlayerKeys, 3>& bindings) {
    for (int p = 0; p < 3; ++p)
        for (const KeyEntry& e : KeyEntries)
            config.SetValue(ControlsPath(p + 1, e.Name), int32_t(bindings[p].At(e.Place)));
}

uint16_t VolumeToSlider(int32_t volume, int32_t barLength) {
    volume = std::clamp(volume, 0, 128);
    // Two screen pixels per step of 100 over the 128 volumes; where rounding
    // the scaled step carries the knob past the bar (1920 wide), it stops at
    // the bar's end.
    int32_t half = RoundEven(float(volume) * 100.0f / 128.0f);
    int32_t pos = 2 * ScaleX(int16_t(half));
    return uint16_t(std::clamp(pos, 0, std::max(barLength, 0)));
}

int32_t SliderToVolume(uint16_t position) {
    int32_t design = UnscaleX(int16_t(std::min<uint16_t>(position, 0x7FFF)));
    float v = float(design / 2) / 100.0f * 128.0f;
    return std::clamp(RoundEven(v), 0, 128);
}

}  // namespace zf
