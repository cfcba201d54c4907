#include "world/gamesetup.h"

namespace zf {

TGameSetup GameSetup;

uint16_t TPlayerKeys::At(int index) const {
  switch (index) {
    case 0: return Up;
    case 1: return Down;
    case 2: return Right;
    case 3: return Left;
    case 4: return Change;
    case 5: return Fire;
    default: return 0;
  }
}

void TPlayerKeys::Set(int index, uint16_t code) {
  switch (index) {
    case 0: Up = code; break;
    case 1: Down = code; break;
    case 2: Right = code; break;
    case 3: Left = code; break;
    case 4: Change = code; break;
    case 5: Fire = code; break;
    default: break;
  }
}

std::string CutUtf8(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  // When the byte just past the cut continues a character (10xxxxxx), that
  // character reaches over the cut: step back to its lead byte and drop it whole.
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

}  // namespace zf
