// Key names, the stored key bindings and the volume sliders of the settings
// screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/xmlconfig.h"
#include "shell/scaling.h"
#include "shell/texts.h"
#include "ui/settingsform.h"

namespace zf {
namespace {

// True when the text is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        // The leading bits give the sequence length, 1 to 4. A continuation byte in first place
        // (10xxxxxx) matches none of them and gets 0, which the next line refuses.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        // The mask keeps the payload bits of the first byte. For C3 89, 0xC3 & 0x1F is 3 and (3 <<
        // 6) | 9 is 201, the code that shows these two bytes below.
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) {
            unsigned char d = s[i + k];
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Indexed by n, the smallest code point that needs n bytes: C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

TEST(KeyName, ShowsEveryCodeAsItsNameCharacterOrNumber) {
    ResetTexts();
    LoadTexts();
    struct Case {
        uint16_t code;
        const char* name;
    };
    // Names need not be unique: 0, 48 and 256 all show "0". From 256 to 300 the listed codes
    // without a key name show the character 208 lower, so 282 gives 74, "J".
    const Case cases[] = {
        {0, "0"},          {1, "1"},          {8, "BckSpc"},     {9, "Tab"},
        {13, "Enter"},     {27, "Esc"},       {31, "31"},        {32, "Space"},
        {97, "a"},         {122, "z"},        {48, "0"},         {127, "Delete"},
        {128, "128"},      {159, "159"},      {160, "160"},      {173, "173"},
        {201, "\xC3\x89"}, {255, "\xC3\xBF"}, {256, "0"},        {261, "5"},
        {266, "\x3A"},     {271, "REnter"},   {273, "Up"},       {276, "Left"},
        {281, "PageDown"}, {282, "J"},        {300, "\\"},       {301, "301"},
        {303, "RShift"},   {306, "LCtrl"},    {311, "LWin"},     {312, "RWin"},
        {313, "313"},      {65535, "65535"},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyName(c.code), c.name) << "code " << c.code;

    // The counter is wider than a key code; a uint16_t would wrap from 65535 to 0 and the loop
    // would never end.
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
        std::string name = KeyName(uint16_t(code));
        ASSERT_FALSE(name.empty()) << "code " << code;
        ASSERT_TRUE(IsValidUtf8(name)) << "code " << code;
        // Taken as unsigned, the bytes of a multi-byte character are 0x80 or more and pass; only
        // control characters fail.
        for (unsigned char ch : name) ASSERT_GE(ch, 0x20) << "code " << code;
    }
}

TEST(KeyName, EmptyTranslationFallsBackToTheNumber) {
    ResetTexts();
    LoadTexts();
    // The texts are shared globals, so the second LoadTexts also puts the emptied one back for the
    // tests that follow.
    krspace.clear();
    EXPECT_EQ(KeyName(32), "32");
    LoadTexts();
    EXPECT_EQ(KeyName(32), "Space");
}

TEST(Bindings, FirstStartGivesTheDefaultsAndStoresAllEighteen) {
    TXMLConfig config;
    auto b = ReadBindings(config);
    EXPECT_EQ(b, DefaultBindings);
    EXPECT_TRUE(config.Modified());
    const char* keys[] = {"Up", "Down", "Left", "Right", "Change", "Fire"};
    // Players count from 1 in the store but from 0 in the array. The fallback -1 is no key code,
    // so getting it back means the entry was not written.
    for (int p = 1; p <= 3; ++p)
        for (const char* k : keys)
            EXPECT_NE(config.GetValue("Options/Controls/Player" + std::to_string(p) + "/" + k, -1),
                      -1)
                << p << k;
    EXPECT_EQ(config.GetValue("Options/Controls/Player1/Fire", 0), 303);
    EXPECT_EQ(config.GetValue("Options/Controls/Player2/Left", 0), 97);
    EXPECT_EQ(config.GetValue("Options/Controls/Player3/Right", 0), 108);
}

TEST(Bindings, StoredEntriesAreReadLeftAndRightIntoTheirPlaces) {
    TXMLConfig config;
    // Cut to 16 bits, 70000 would become 4464 and -5 would become 65531, both plausible codes, so
    // the range has to be checked before narrowing.
    config.LoadFromString(
        "<CONFIG><Options><Controls>"
        "<Player1 Left=\"1000\" Right=\"1001\" Fire=\"32\"/>"
        "<Player2 Up=\"-5\" Down=\"70000\" Change=\"abc\"/>"
        "</Controls></Options></CONFIG>");
    auto b = ReadBindings(config);
    EXPECT_EQ(b[0].Left, 1000);
    EXPECT_EQ(b[0].Right, 1001);
    EXPECT_EQ(b[0].Fire, 32);
    EXPECT_EQ(b[0].Up, 273);  // missing: default
    // Values no key can have and malformed ones take the defaults.
    EXPECT_EQ(b[1].Up, 119);
    EXPECT_EQ(b[1].Down, 115);
    EXPECT_EQ(b[1].Change, 304);
    EXPECT_EQ(b[2], DefaultBindings[2]);

    // A second read changes nothing in the store.
    TXMLConfig again;
    again.LoadFromString(config.SaveToString());
    EXPECT_EQ(ReadBindings(again), b);
    // Stays unmodified only if the first read wrote back every missing or refused entry, not just
    // returned defaults for them.
    EXPECT_FALSE(again.Modified());
}

TEST(VolumeSlider, PositionsAndVolumesAtSeveralScreenWidths) {
    struct Case {
        uint16_t resX;
        int32_t volume;
        uint16_t position;
    };
    const Case cases[] = {
        {1024, 0, 0},    {1024, 64, 100},  {1024, 128, 200}, {1024, 1, 2},
        {1600, 128, 312}, {1600, 64, 156}, {1920, 128, 375}, {1920, 64, 188},
        {1920, 127, 372}, {800, 128, 156},
    };
    for (const Case& c : cases) {
        // ScaleX works from this global, so it is set before the bar is measured: 200 design
        // points are 312 pixels at 1600.
        ResX = c.resX;
        int32_t bar = ScaleX(200);
        uint16_t pos = VolumeToSlider(c.volume, bar);
        EXPECT_EQ(pos, c.position) << c.resX << " " << c.volume;
        EXPECT_LE(pos, bar) << c.resX << " " << c.volume;  // the slider never ignores it
        // Both directions round to the nearest: at 1920, 127 * 375 / 128 is 372.07, giving 372,
        // and 372 * 128 / 375 is 126.98, giving 127 again.
        EXPECT_EQ(SliderToVolume(pos), c.volume) << c.resX << " " << c.volume;
        // The far ends of the bar are silence and full volume.
        EXPECT_EQ(SliderToVolume(uint16_t(bar)), 128) << c.resX;
        EXPECT_EQ(SliderToVolume(0), 0) << c.resX;
    }
    // The literal bar length of 200 below belongs to this width.
    ResX = 1024;
    // Out-of-range volumes stay on the bar.
    EXPECT_EQ(VolumeToSlider(500, 200), 200);
    EXPECT_EQ(VolumeToSlider(-3, 200), 0);
    EXPECT_EQ(SliderToVolume(60000), 128);
    ResX = 800;
}

}  // namespace
}  // namespace zf
