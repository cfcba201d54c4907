#include "ui/messagebox.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "media/loader.h"
#include "media/sound.h"
#include "platform/osfiles.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/scaling.h"
#include "shell/texts.h"

namespace zf {

// A message box that cannot be built is a failure: the program ends with code 1.
std::function<void()> MessageBoxHalt = [] { Halt(1); };

namespace {

constexpr int SoundMessage = 9;

bool IsCloseKey(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN) return false;
    const SDLKey k = e.key.keysym.sym;
    return k == SDLK_RETURN || k == SDLK_ESCAPE || k == SDLK_KP_ENTER;
}

std::string OKButtonFolder() { return GfxDir + "menu/buttons/keys/"; }

// True while a box is being built: a message that arrives then (a fatal error
// raised by the box's own pieces) must not build another box.
bool buildingBox = false;

}  // namespace

// --- TLMessage

TLMessage::TLMessage() {
    if (ScreenFont) Color = ScreenFont->Color;
    BackColor = TLColor{0, 80, 50, 0};
    const std::string folder = OKButtonFolder();
    // checked here so that a missing set ends in one logged error, not in a
    // fatal error that would need this very box
    if (!FileExists(folder + "button0.png"))
        throw std::runtime_error("ERROR: File not found: " + folder + "button0.png");
    OKButton = std::make_unique<TLBitButton>(255, nullptr, folder, nullptr);
    OKButton->Color = TLColor{0, 0, 0, 0};
    OKButton->CaptionDY = 3;
}

TLMessage::~TLMessage() { FreeLines(); }

void TLMessage::FreeLines() {
    for (TLGraphic*& g : LineGraphics) FreeUiGraphic(g);
    LineGraphics.clear();
}

void TLMessage::WrapText(const std::string& text) {
    Lines.clear();
    std::string rest = text + "\r\n";
    size_t p;
    while ((p = rest.find("\r\n")) != std::string::npos) {
        std::string para = rest.substr(0, p);
        while (TextWidthOf(para) > WrapWidth) {
            // grow the prefix a character at a time; remember the last space
            // that still fits, cut there or before the first character that
            // does not fit
            size_t end = 0;
            size_t lastFit = 0;
            size_t space = 0;
            while (end < para.size()) {
                const size_t next = end + static_cast<size_t>(Utf8CharLength(para, end));
                if (TextWidthOf(para.substr(0, next)) > WrapWidth) break;
                if (para[end] == ' ' && end > 0) space = next;
                lastFit = next;
                end = next;
            }
            if (space > 0) {
                Lines.push_back(para.substr(0, space - 1));
                para.erase(0, space);
            } else {
                // at least one character, so that the wrap always moves on
                const size_t cut =
                    lastFit > 0 ? lastFit : static_cast<size_t>(Utf8CharLength(para, 0));
                Lines.push_back(para.substr(0, cut));
                para.erase(0, cut);
            }
        }
        if (!para.empty()) Lines.push_back(para);
        rest.erase(0, p + 2);
    }
}

void TLMessage::Layout(int16_t centreX, int16_t centreY) {
    const int32_t lh = LineHeight();
    const int32_t n = static_cast<int32_t>(Lines.size());
    int32_t widest = 0;
    for (const std::string& line : Lines) widest = std::max<int32_t>(widest, TextWidthOf(line));
    const int32_t bw = OKButton->W;
    const int32_t bh = OKButton->H;
    const int32_t top = ScaleY(15);
    const int32_t gap = ScaleY(10);
    // a one-line box: lh + 150 high with the button a fifth of that above the
    // bottom; more lines make the box taller and keep the button below them
    const int32_t bottom = (lh + 150) / 5;
    int32_t w = std::max(widest + 100, bw + 40);
    const int32_t h = std::max(n * lh + 150, top + n * lh + gap + bh + bottom);
    // on a small screen (800 wide and a 750-pixel line) the margins give way
    // first, so that the box stays on the screen with its lines inside
    const int32_t screenW = Screen ? Screen->Width : ResX;
    const int32_t screenH = Screen ? Screen->Height : ResY;
    if (w > screenW) w = std::max(screenW, std::max(widest, bw));
    int32_t x = centreX - w / 2;
    int32_t y = centreY - h / 2;
    if (w <= screenW) x = std::clamp(x, 0, screenW - w);
    if (h <= screenH) y = std::clamp(y, 0, screenH - h);
    W = static_cast<uint16_t>(w);
    H = static_cast<uint16_t>(h);
    X = static_cast<int16_t>(x);
    Y = static_cast<int16_t>(y);
    LineRects.clear();
    for (int32_t i = 0; i < n; ++i) {
        const int32_t lw = TextWidthOf(Lines[static_cast<size_t>(i)]);
        LineRects.push_back(MakeRect(static_cast<int16_t>(X + (w - lw) / 2),
                                     static_cast<int16_t>(Y + top + i * lh),
                                     static_cast<uint16_t>(lw), static_cast<uint16_t>(lh)));
    }
    ButtonRect = MakeRect(static_cast<int16_t>(X + w / 2 - bw / 2),
                          static_cast<int16_t>(Y + h - bh - bottom), static_cast<uint16_t>(bw),
                          static_cast<uint16_t>(bh));
    OKButton->Place(ButtonRect.x, ButtonRect.y, "OK", true);
}

void TLMessage::DrawFrame() {
    if (!Blitter || !Screen) return;
    Blitter->FillRect(Screen, nullptr, 0x000000);
    FillScreenRect(Rect(), PackColor(BackColor.R, BackColor.G, BackColor.B));
    for (size_t i = 0; i < LineGraphics.size() && i < LineRects.size(); ++i)
        BlitAt(LineGraphics[i], LineRects[i].x, LineRects[i].y);
    OKButton->Place(ButtonRect.x, ButtonRect.y, "OK", true);
    OKButton->Draw();
    Blitter->Flip(Screen);
}

bool TLMessage::ClickOK(int16_t x, int16_t y) {
    if (!Open) return false;
    if (!TLVisual::IsInside(x, y)) return false;
    if (!OKButton->MouseDown(x, y, 0)) return false;
    Open = false;
    return true;
}

void TLMessage::Show(int16_t x, int16_t y, const std::string& text, bool unscaled) {
    if (!unscaled) ScalePoint(x, y);
    if (!Open) {
        Open = true;
        WrapText(text);
        Layout(x, y);
        FreeLines();
    }
    // rendered once per showing; a box shown again after a key closed it
    // renders its lines anew
    if (LineGraphics.empty())
        for (const std::string& line : Lines) LineGraphics.push_back(RenderUiText(line, Color));
    bool close = false;
    while (!close) {
        SDL_Event e;
        while (UiPollEvent(&e)) {
            if (IsCloseKey(e)) {
                close = true;
            } else if (e.type == SDL_MOUSEBUTTONDOWN) {
                if (ClickOK(static_cast<int16_t>(e.button.x), static_cast<int16_t>(e.button.y)))
                    close = true;
            } else if (e.type == SDL_QUIT) {
                if (QuitProc) QuitProc(true);
            }
        }
        DrawFrame();
        UiDelay(1);
    }
    FreeLines();
    if (Blitter && Screen) Blitter->UpdateRect(Screen, Rect());
}

void TLMessage::ShowCentered(const std::string& text) {
    const int32_t w = Screen ? Screen->Width : ResX;
    const int32_t h = Screen ? Screen->Height : ResY;
    Show(static_cast<int16_t>(w / 2), static_cast<int16_t>(h / 2), text, true);
}

// --- ShowMessage

void ShowMessageBox(uint8_t level, const std::string& text, bool logIt) {
    if (buildingBox) {
        Log(llError, text);
        buildingBox = false;
        MessageBoxHalt();
        return;
    }
    if (logIt) Log(level, text);
    if (!Blitter || !Screen) {
        // no window (yet): the log and standard error have to do
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    try {
        buildingBox = true;
        TLMessage box;
        buildingBox = false;
        Blitter->ShowCursor(true);
        if (SoundEnabled) PlayUiSound(SoundMessage);
        box.ShowCentered(text);
    } catch (const std::exception& e) {
        buildingBox = false;
        Log(llError, e.what());
        MessageBoxHalt();
    }
}

void InstallMessageBox() {
    ShowMessageProc = [](uint8_t level, const std::string& text, bool logIt) {
        ShowMessageBox(level, text, logIt);
    };
    FatalBoxProc = [](const std::string& text) {
        ShowMessageBox(2, text, true);
        if (Blitter) Blitter->ShowCursor(true);
    };
}

// --- TLKeyMessage

TLKeyMessage::TLKeyMessage(const std::string& text) : Text(text) {
    W = 280;
    H = 40;
}

uint16_t TLKeyMessage::Execute(int16_t x, int16_t y, TLBaseForm* over) {
    ScalePoint(x, y);
    X = x;
    Y = y;
    if (Blitter) Blitter->ShowCursor(false);
    if (Blitter && Screen) {
        if (over) {
            // OpenGL keeps no frame between flips: draw the screen anew below
            over->DrawScreen();
            Blitter->DrawText(ScreenFont, X + 50, Y + 3, Text);
            Blitter->Flip(Screen);
        } else {
            Blitter->DrawText(ScreenFont, X + 50, Y + 3, Text);
            Blitter->UpdateRect(Screen, Rect());
        }
    }
    bool got = false;
    uint16_t key = 0;
    while (!got) {
        SDL_Event e;
        while (UiPollEvent(&e)) {
            if (e.type == SDL_KEYDOWN) {
                key = static_cast<uint16_t>(e.key.keysym.sym);
                got = true;
            }
        }
        UiDelay(1);
    }
    if (Blitter && Screen) {
        if (over) {
            over->DrawScreen();
            Blitter->Flip(Screen);
        } else {
            Blitter->UpdateRect(Screen, Rect());
        }
    }
    if (Blitter) Blitter->ShowCursor(true);
    return key;
}

// --- ShowSplash

void ShowSplash(uint32_t time, const std::string& fileName, bool stepLoader) {
    if (!FileExists(fileName)) FatalError("ERROR: I/O error: File not found: " + fileName);
    uint32_t step = time / 20;
    if (step == 0) step = 500;
    const uint32_t frameDelay = step / 10;
    TLGraphic* image = Blitter->LoadGraphic(fileName);
    const uint32_t deadline = UiGetTicks() + time;
    uint8_t alpha = 0;
    bool done = false;
    while (!done) {
        Blitter->SetAlpha(image, alpha);
        if (stepLoader && Loader) Loader->LoadNext();
        if (alpha < 245) alpha = static_cast<uint8_t>(alpha + 10);
        Blitter->FillRect(Screen, nullptr, 0x000000);
        if (image) {
            const TLRect r = MakeRect(0, 0, static_cast<uint16_t>(image->Width),
                                      static_cast<uint16_t>(image->Height));
            Blitter->Blit(image, Screen, nullptr, &r);
        }
        SDL_Event e;
        while (UiPollEvent(&e)) {
            if (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN) {
                done = true;
            } else if (e.type == SDL_QUIT) {
                if (QuitProc) QuitProc(true);
            }
        }
        if (time > 0 && static_cast<int32_t>(UiGetTicks() - deadline) > 0) done = true;
        UiDelay(frameDelay);
        Blitter->Flip(Screen);
    }
    Blitter->FreeGraphic(image);
}

}  // namespace zf
