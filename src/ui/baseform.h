#pragma once
// The foundation of the widget kit: the widget base classes, the widget list
// that owns a screen's widgets and hands them drawing, updates, clicks, keys
// and the keyboard focus, and the screen base class with its one-event pass.
//
// All widget positions and sizes are screen pixels; placing operations take
// design-space coordinates (1024 x 768) and scale them when they place.
#include <SDL/SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/blitter.h"

namespace zf {

class TLComponent;

// Fired with one byte: a widget's ID, a selected row or a mouse button.
using TLWidgetEvent = std::function<void(uint8_t value)>;
// Fired with the widget itself as sender.
using TLNotifyEvent = std::function<void(TLComponent* sender)>;

// --- Seams of the kit: where it reads events and time, and how it sleeps.
// The defaults are SDL_PollEvent, SDL_GetTicks and SDL_Delay; tests replace
// them to feed events and to run a clock of their own.
extern std::function<int(SDL_Event*)> UiPollEvent;
extern std::function<uint32_t()> UiGetTicks;
extern std::function<void(uint32_t ms)> UiDelay;
// Back to the SDL defaults.
void ResetUiSeams();

// Plays an entry of SoundList (7 hover, 8 click, 9 message box) when sound is on.
void PlayUiSound(int index);

// The line height of ScreenFont in pixels (0 without a font).
uint16_t LineHeight();
// Width of a text in ScreenFont (0 for an empty text or without a font).
uint16_t TextWidthOf(const std::string& text);
// The text rendered in ScreenFont, or null for an empty text. The caller owns it.
TLGraphic* RenderUiText(const std::string& text, TLColor color);
// Frees a graphic through Blitter and clears the variable.
void FreeUiGraphic(TLGraphic*& g);
// Blits a whole graphic (null draws nothing) onto Screen at (x, y).
void BlitAt(TLGraphic* g, int32_t x, int32_t y);
// The colour as FillRect takes it.
inline uint32_t PackedColor(TLColor c) { return PackColor(c.R, c.G, c.B); }
// Fills a rectangle of Screen (a copy is handed on; r stays as it is).
void FillScreenRect(const TLRect& r, uint32_t color);

// The base of every widget and of the message box.
class TLVisual {
public:
    virtual ~TLVisual() = default;

    TLColor Color{};      // texts, caret
    TLColor BackColor{};  // boxes, bars, highlights
    int16_t X = 0;
    int16_t Y = 0;
    uint16_t W = 0;
    uint16_t H = 0;

    // X < x < X + W and Y < y < Y + H (strict on all four sides).
    virtual bool IsInside(int16_t x, int16_t y);
    virtual void SetColor(TLColor color);

    // A copy of the own rectangle: the drawing interface may clip what it is
    // handed, the widget's rectangle never changes by drawing.
    TLRect Rect() const { return MakeRect(X, Y, W, H); }
};

// The interactive widget.
class TLComponent : public TLVisual {
public:
    TLComponent();  // Color := ScreenFont's colour, hidden, enabled

    bool Focused = false;
    uint8_t ID = 0;
    bool MouseOver = false;
    bool Visible = false;
    bool Enabled = true;
    TLNotifyEvent OnMouseLeave;
    TLNotifyEvent OnMouseEnter;

    // Visible and X <= x <= X + W and Y <= y <= Y + H (edges included).
    bool IsInside(int16_t x, int16_t y) override;
    virtual void SetEnabled(bool value);
    // Gives or takes the focus; true when the focus state changed. The base
    // refuses the focus.
    virtual bool SetFocus(bool value);
    // Every event while focused; true asks the list to take the focus away.
    virtual bool HandleEvent(const SDL_Event& event);
    // A click; true when the widget took it.
    virtual bool MouseDown(int16_t x, int16_t y, uint8_t button) = 0;
    // Hover tracking (OnMouseEnter, OnMouseLeave, MouseOver); true when inside.
    virtual bool MouseMove(int16_t x, int16_t y);
    virtual void Update();
    virtual void Draw() = 0;
};

// The ordered widgets of a screen; it owns them. List order is drawing and
// dispatch order. Widget constructors append themselves when given a list.
class TLWidGetList {
public:
    TLWidGetList() = default;
    ~TLWidGetList();  // ClearFocus, then Clear
    TLWidGetList(const TLWidGetList&) = delete;
    TLWidGetList& operator=(const TLWidGetList&) = delete;

    TLComponent* Focused = nullptr;

    void Add(TLComponent* widget);  // takes ownership
    TLComponent* Get(int index) const;
    int IndexOf(const TLComponent* widget) const;
    int Count() const { return static_cast<int>(Items.size()); }
    // Frees every widget, first to last; the focus is not touched.
    void Clear();
    bool HasFocus() const { return Focused != nullptr; }
    // Takes the focus away (an edit field holding text fires OnEnter).
    void ClearFocus();
    void DrawAll();
    void UpdateAll();
    void MouseMoveAll(int16_t x, int16_t y);
    // Every visible widget that takes the click acts on it; a widget that
    // accepts the focus takes it from the one that held it.
    void ClickAll(int16_t x, int16_t y, uint8_t button);
    // Hands the event to the focused widget and moves the focus on Tab (to the
    // next visible, enabled widget that accepts it).
    void HandleKey(const SDL_Event& event);

private:
    std::vector<std::unique_ptr<TLComponent>> Items;
};

// The backdrop of every screen's redraw; the main menu makes and frees it.
extern TLGraphic* MenuBackground;

// True for a key press that toggles full screen: Return or keypad Enter with
// Alt held (left, right or both) and no other modifier besides the lock keys.
bool IsFullScreenKey(const SDL_Event& event);
// Toggles full screen; a refusal shows the level-2 message mr15 (logged).
void ToggleFullScreenKey();

// The base class of all screens.
class TLBaseForm {
public:
    TLBaseForm();
    virtual ~TLBaseForm();
    TLBaseForm(const TLBaseForm&) = delete;
    TLBaseForm& operator=(const TLBaseForm&) = delete;

    // The screen's widgets (owned). A screen whose handlers reach into its own
    // members frees them first in its destructor (FreeWidgets), so that an
    // OnEnter fired while the list lets go of the focus finds the screen whole.
    std::unique_ptr<TLWidGetList> Widgets;
    bool Done = false;
    uint32_t LastDraw = 0;
    int32_t Result = 0;
    int16_t MouseDownX = 0;
    int16_t MouseDownY = 0;

    // The textual result (a level file for the screens that choose one).
    virtual std::string GetResult();
    // One pass: update, at most one event, a redraw when due, one loader step,
    // a 1 ms sleep.
    virtual void ProcessEvents();

    // The pieces of a pass, for screens that write their own.
    // Acts on one event as the base pass does (full screen, Escape, mouse,
    // window close); does not hand it to HandleKey.
    void HandleFormEvent(const SDL_Event& event);
    // Redraws when more than 50 ms passed since LastDraw; true when it drew.
    bool RedrawIfDue();
    // Draws the backdrop and every widget (no flip).
    virtual void DrawScreen();
    // One step of the image loader, then the 1 ms sleep.
    void FinishPass();

    void FreeWidgets() { Widgets.reset(); }
};

// Turns SDL's Unicode key translation on for as long as it lives (screens
// with an edit field hold one during their Run).
class TLUnicodeScope {
public:
    TLUnicodeScope();
    ~TLUnicodeScope();
    TLUnicodeScope(const TLUnicodeScope&) = delete;
    TLUnicodeScope& operator=(const TLUnicodeScope&) = delete;

private:
    int Previous;
};

}  // namespace zf
