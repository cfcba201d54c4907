// The translation catalogues and the default configuration of the run tree,
// read with the game's own catalogue reader, text table and XML store.
#include <string>

#include "platform/mofile.h"
#include "platform/xmlconfig.h"
#include "shell/texts.h"

#include <gtest/gtest.h>

namespace zf {
namespace {

const std::string kGame = std::string(ZF_GAME_DIR) + "/";

bool HasHebrewLetter(const std::string& s) {
  // U+05D0..U+05EA are D7 90..D7 AA in UTF-8.
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) == 0xD7 && static_cast<unsigned char>(s[i + 1]) >= 0x90 &&
        static_cast<unsigned char>(s[i + 1]) <= 0xAA)
      return true;
  return false;
}

TEST(Catalogues, EveryTextIsTranslated) {
  for (const char* code : {"de", "he"}) {
    TMOFile mo;
    ASSERT_TRUE(mo.LoadFromFile(kGame + "intl/rsunit." + code + ".mo")) << code;
    ASSERT_EQ(TextTable().size(), TextCount);
    for (const TTextEntry& e : TextTable()) {
      const std::string* t = mo.Find(e.English);
      ASSERT_NE(t, nullptr) << code << " lacks " << e.Identifier << " \"" << e.English << "\"";
      EXPECT_FALSE(t->empty()) << code << " " << e.Identifier;
      // English left in the Hebrew catalogue would show mirrored.
      if (std::string(code) == "he") {
        EXPECT_TRUE(HasHebrewLetter(*t)) << e.Identifier << ": " << *t;
      }
    }
  }
}

struct Shown {
  const char* code;
  const std::string* text;
  const char* expected;
};

// Through the game's language selection: German as it stands, Hebrew mirrored
// for the left-to-right renderer, with numbers and Latin words the right way.
TEST(Catalogues, TheGameShowsTheTranslations) {
  const Shown cases[] = {
      {"de", &rquit, "Beenden"},
      {"de", &mr04, "Alle Spieler müssen „bereit“ sein"},
      {"he", &rquit, "האיצי"},
      {"he", &rstart3, "תדקפתמ הניא #13592 הדיחי"},
      {"he", &mr08, "TCP וא UDP תרש ליעפהל ןתינ אל"},
  };
  for (const Shown& c : cases) {
    SelectLanguageFrom(c.code, kGame + "intl/");
    EXPECT_EQ(*c.text, c.expected) << c.code;
  }
  ResetTexts();
  RightToLeft = false;
  LoadTexts();
}

TEST(DefaultConfig, HoldsEveryOptionWithItsDefault) {
  TXMLConfig config(kGame + "config.xml");
  const std::pair<const char*, const char*> keys[] = {
      {"Options/Audio/Frequency", "44100"}, {"Options/Audio/Channels", "2"},
      {"Options/Audio/ChunkSize", "2048"},  {"Options/Audio/Enabled", "True"},
      {"Options/Audio/SoundVolume", "128"}, {"Options/Audio/MusicVolume", "64"},
      {"Options/Video/OpenGL", "True"},     {"Options/Video/FullScreen", "False"},
      {"Options/Video/ResX", "1024"},       {"Options/Video/ResY", "768"},
      {"Options/Language/Code", ""},        {"Options/Net/Port", "4665"},
  };
  for (auto [path, value] : keys) EXPECT_EQ(config.GetValue(path, "<missing>"), value) << path;

  // Up, Down, Left, Right, Change, Fire of players 1 to 3 (SDL key codes).
  const char* actions[6] = {"Up", "Down", "Left", "Right", "Change", "Fire"};
  const int32_t bindings[3][6] = {{273, 274, 276, 275, 13, 303},
                                  {119, 115, 97, 100, 304, 306},
                                  {105, 107, 106, 108, 103, 116}};
  for (int p = 0; p < 3; ++p)
    for (int a = 0; a < 6; ++a) {
      std::string path = "Options/Controls/Player" + std::to_string(p + 1) + "/" + actions[a];
      EXPECT_EQ(config.GetValue(path, int32_t(-1)), bindings[p][a]) << path;
    }
  EXPECT_FALSE(config.Modified());
}

}  // namespace
}  // namespace zf
