#pragma once
// Texts as they go to SDL_ttf. The library (2.0.11) decodes UTF-8 without
// checking it and places every glyph after the first at its pen position plus
// its left bearing, so a mark that reaches left past the start of the text
// ("5" followed by U+0489) is written before its own pixel buffer. Every text
// is measured and drawn through here: it is decoded strictly into the
// library's 16-bit characters, and a text whose glyphs the library would place
// outside its surface is drawn glyph by glyph instead.
#include <SDL.h>
#include <SDL_ttf.h>

#include <string_view>
#include <vector>

namespace zf {

// The 16-bit characters of a UTF-8 text, ending in a 0: each malformed
// sequence (a stray or truncated byte run, an overlong form, a surrogate, a
// value past U+10FFFF) becomes one U+FFFD, and so do characters the library
// cannot hold in 16 bits and the reversed byte-order mark U+FFFE (which would
// switch the library's byte order); U+FEFF, which the library skips, is left
// out. The text ends at its first zero byte.
std::vector<Uint16> FontCharacters(std::string_view text);

// Width and height of the characters as the library lays them out; false
// when the library cannot measure them.
bool FontCharactersSize(TTF_Font* font, const std::vector<Uint16>& chars, int& w, int& h);

// True when the library's blended renderer keeps every glyph of the
// characters inside the surface it makes for them.
bool LibraryKeepsInside(TTF_Font* font, const std::vector<Uint16>& chars);

// The characters drawn one glyph at a time into a surface of the library's own
// size for them, each glyph where the library's measurement puts it and cut
// at the surface's edges; the same pixels as the library's blended renderer
// for every text it draws inside its surface. Null for an empty or zero-wide
// text.
SDL_Surface* RenderGlyphByGlyph(TTF_Font* font, const std::vector<Uint16>& chars, SDL_Color color);

// The blended renderer's result for the characters, never written outside its
// surface: the library's own renderer where it keeps inside, glyph by glyph
// otherwise. Null for an empty or zero-wide text.
SDL_Surface* RenderFontCharacters(TTF_Font* font, const std::vector<Uint16>& chars, SDL_Color color);

}  // namespace zf
