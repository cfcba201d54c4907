#pragma once
// The modal pieces of the interface: the message box, the key prompt and the
// splash screen. Each runs its own event loop until it ends.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/widgets.h"

namespace zf {

// The message box of the whole program (Level serves only the log line).
// Returns when the user has closed the box. A box that cannot be built logs
// the failure once at level 2 and ends the program.
void ShowMessageBox(uint8_t level, const std::string& text, bool logIt);
// Makes ShowMessage (shell/hooks.h) and the shell's fatal error box use the
// real message box; the program body calls it once its window exists.
void InstallMessageBox();
// How the program ends when a message box cannot be built; by default
// Halt(1), a failure. Tests replace it.
extern std::function<void()> MessageBoxHalt;

class TLMessage : public TLVisual {
public:
    TLMessage();  // the OK button comes from GfxDir + "menu/buttons/keys/"
    ~TLMessage() override;

    std::vector<std::string> Lines;
    bool Open = false;
    std::unique_ptr<TLBitButton> OKButton;

    // The wrap width in screen pixels.
    static constexpr uint16_t WrapWidth = 750;

    // Lays the box out centred on (x, y) (design points unless unscaled) and
    // runs its loop until Return, Escape, keypad Enter or a click on OK.
    void Show(int16_t x, int16_t y, const std::string& text, bool unscaled);
    void ShowCentered(const std::string& text);
    // A mouse press at a screen point; true when it closed the box.
    bool ClickOK(int16_t x, int16_t y);
    // Fills Lines: paragraphs at CR LF, each wrapped at 750 pixels.
    void WrapText(const std::string& text);

    // The layout of the last Show (or of Layout): box size, where each line
    // and the OK button go. Every line lies inside the box, below the one
    // before, and above the button.
    void Layout(int16_t centreX, int16_t centreY);
    std::vector<TLRect> LineRects;  // top-left and size of each line
    TLRect ButtonRect{};

    // One frame of the box (black screen, box, lines, OK button), flipped.
    void DrawFrame();

private:
    std::vector<TLGraphic*> LineGraphics;
    void FreeLines();
};

// The prompt of the settings screen that reads one key for a binding.
class TLKeyMessage : public TLVisual {
public:
    explicit TLKeyMessage(const std::string& text);

    std::string Text;

    // Shows the prompt at a design point and returns the next key pressed
    // (Escape too). Mouse clicks and the window's close request are dropped.
    // With a screen given, that screen is drawn afresh first and the prompt
    // goes over it (the OpenGL back end keeps no frame between flips).
    uint16_t Execute(int16_t x, int16_t y, TLBaseForm* over = nullptr);
};

// Shows an image over the whole screen, fading in, until a key, a mouse
// press or Time ms (0: no time-out). StepLoader: one loader step per frame.
void ShowSplash(uint32_t time, const std::string& fileName, bool stepLoader);

}  // namespace zf
