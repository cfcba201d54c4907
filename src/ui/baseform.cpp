/*
 * Runs a screen pass by pass and spreads what happens in a pass over the widgets. ProcessEvents
 * updates them, takes at most one event, lets HandleFormEvent act on it for the screen and then
 * gives the same event to HandleKey, before it redraws and sleeps. A mouse press is only
 * remembered; the release turns it into a click. The focus is kept twice, as the list's Focused
 * pointer and as the widget's own state, and the list changes the latter through SetFocus. BlitAt
 * and FillScreenRect draw nothing while Blitter or Screen is null.
 */
#include "ui/baseform.h"

#include "media/loader.h"
#include "media/sound.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/texts.h"

namespace zf {

std::function<int(SDL_Event*)> UiPollEvent;
std::function<uint32_t()> UiGetTicks;
std::function<void(uint32_t)> UiDelay;

void ResetUiSeams() {
    UiPollEvent = [](SDL_Event* e) { return SDL_PollEvent(e); };
    UiGetTicks = [] { return static_cast<uint32_t>(SDL_GetTicks()); };
    UiDelay = [](uint32_t ms) { Delay(ms); };
}

namespace {
// The seams start out on SDL before any screen runs.
struct TSeamInit {
    // Objects of one source file are built in the order of their definition, so seamInit has to
    // stay below the three seams: it assigns to them, and they must exist by then.
    TSeamInit() { ResetUiSeams(); }
} seamInit;
}  // namespace

TLGraphic* MenuBackground = nullptr;

void PlayUiSound(int index) {
    if (!SoundEnabled || !SoundList) return;
    PlaySoundEffect(SoundList->GetSound(index));
}

uint16_t LineHeight() { return Blitter ? Blitter->TextHeight(ScreenFont) : 0; }

uint16_t TextWidthOf(const std::string& text) {
    if (text.empty() || !Blitter) return 0;
    return Blitter->TextWidth(ScreenFont, text);
}

TLGraphic* RenderUiText(const std::string& text, TLColor color) {
    if (text.empty() || !Blitter || !ScreenFont) return nullptr;
    return Blitter->RenderText(ScreenFont, text, color);
}

void FreeUiGraphic(TLGraphic*& g) {
    TLGraphic* old = g;
    // Cleared before the free, so the owner's variable does not point at a graphic that is already
    // gone; a second call with it does nothing.
    g = nullptr;
    if (old && Blitter) Blitter->FreeGraphic(old);
}

void BlitAt(TLGraphic* g, int32_t x, int32_t y) {
    if (!g || !Blitter || !Screen) return;
    const TLRect r = MakeRect(static_cast<int16_t>(x), static_cast<int16_t>(y),
                              static_cast<uint16_t>(g->Width), static_cast<uint16_t>(g->Height));
    Blitter->Blit(g, Screen, nullptr, &r);
}

void FillScreenRect(const TLRect& r, uint32_t color) {
    if (!Blitter || !Screen) return;
    const TLRect copy = r;
    Blitter->FillRect(Screen, &copy, color);
}

// --- TLVisual

bool TLVisual::IsInside(int16_t x, int16_t y) {
    // With X = 10 and W = 20 this takes x from 11 to 29; the override in TLComponent takes 10 to
    // 30.
    return X < x && x < X + W && Y < y && y < Y + H;
}

void TLVisual::SetColor(TLColor color) { Color = color; }

// --- TLComponent

TLComponent::TLComponent() {
    if (ScreenFont) Color = ScreenFont->Color;
}

bool TLComponent::IsInside(int16_t x, int16_t y) {
    return Visible && X <= x && x <= X + W && Y <= y && y <= Y + H;
}

void TLComponent::SetEnabled(bool value) { Enabled = value; }

bool TLComponent::SetFocus(bool) { return false; }

bool TLComponent::HandleEvent(const SDL_Event&) { return false; }

bool TLComponent::MouseMove(int16_t x, int16_t y) {
    if (IsInside(x, y)) {
        // Fires only on the step from outside to inside. A hovered widget that gets hidden counts
        // as outside, so the next motion fires its OnMouseLeave.
        if (!MouseOver && OnMouseEnter) OnMouseEnter(this);
        MouseOver = true;
        return true;
    }
    if (MouseOver && OnMouseLeave) OnMouseLeave(this);
    MouseOver = false;
    return false;
}

void TLComponent::Update() {}

// --- TLWidGetList

TLWidGetList::~TLWidGetList() {
    // Clear frees a focused widget without calling SetFocus, so the focus has to go first, while
    // the widget can still answer.
    ClearFocus();
    Clear();
}

void TLWidGetList::Add(TLComponent* widget) {
    if (widget) Items.emplace_back(widget);
}

TLComponent* TLWidGetList::Get(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return Items[static_cast<size_t>(index)].get();
}

int TLWidGetList::IndexOf(const TLComponent* widget) const {
    for (int i = 0; i < Count(); ++i)
        if (Items[static_cast<size_t>(i)].get() == widget) return i;
    return -1;
}

void TLWidGetList::Clear() {
    // first to last; a widget that holds the focus is forgotten with it
    for (auto& item : Items) {
        if (item.get() == Focused) Focused = nullptr;
        item.reset();
    }
    Items.clear();
}

void TLWidGetList::ClearFocus() {
    TLComponent* old = Focused;
    // Emptied before the widget is told, because SetFocus(false) may run a handler: it already
    // finds HasFocus false, and a nested ClearFocus has nothing left to do.
    Focused = nullptr;
    if (old) old->SetFocus(false);
}

// Handlers may open nested screens or change widgets: walk by index.
void TLWidGetList::DrawAll() {
    for (int i = 0; i < Count(); ++i) Items[static_cast<size_t>(i)]->Draw();
}

void TLWidGetList::UpdateAll() {
    for (int i = 0; i < Count(); ++i) Items[static_cast<size_t>(i)]->Update();
}

void TLWidGetList::MouseMoveAll(int16_t x, int16_t y) {
    for (int i = 0; i < Count(); ++i) Items[static_cast<size_t>(i)]->MouseMove(x, y);
}

void TLWidGetList::ClickAll(int16_t x, int16_t y, uint8_t button) {
    for (int i = 0; i < Count(); ++i) {
        TLComponent* w = Items[static_cast<size_t>(i)].get();
        if (!w->Visible) continue;
        if (!w->MouseDown(x, y, button)) continue;
        // The click may have run a handler that changed the list, so w may be freed by now. Its
        // address is compared with the slot before anything is called on it.
        if (i >= Count() || Items[static_cast<size_t>(i)].get() != w) continue;
        if (w->SetFocus(true)) {
            TLComponent* old = Focused;
            // The new owner is entered before the old one is told, so a handler fired by the loss
            // already sees the new focus.
            Focused = w;
            if (old && old != w) old->SetFocus(false);
        }
    }
}

void TLWidGetList::HandleKey(const SDL_Event& event) {
    // Kept for its place in the list. ClearFocus may run a handler that frees the widget, so the
    // pointer is only looked up by address; if it is gone, the traversal starts at 0.
    TLComponent* previous = Focused;
    if (Focused && Focused->HandleEvent(event)) ClearFocus();
    // Depends on the Unicode key translation that TLUnicodeScope turns on, as it tests the
    // character and not the key.
    const bool tab = event.type == SDL_KEYDOWN && event.key.keysym.unicode == 9;
    if (!tab) return;
    // a widget that kept the focus through a Tab stops the traversal here
    if (Focused) return;
    int start = 0;
    if (previous) {
        const int i = IndexOf(previous);
        start = i >= 0 ? i + 1 : 0;
    }
    // No wrap-around: with four widgets and the focus on index 1, indexes 2 and 3 are tried. If
    // neither accepts, nothing has the focus and the next Tab starts at 0.
    for (int i = start; i < Count(); ++i) {
        TLComponent* w = Items[static_cast<size_t>(i)].get();
        // Tab goes only where a click could: a hidden or disabled field is
        // passed over, so nothing can be typed into it
        if (!w->Visible || !w->Enabled) continue;
        if (w->SetFocus(true)) {
            Focused = w;
            return;
        }
    }
}

// --- full screen

bool IsFullScreenKey(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN) return false;
    const SDLKey sym = event.key.keysym.sym;
    if (sym != SDLK_RETURN && sym != SDLK_KP_ENTER) return false;
    const unsigned mod = event.key.keysym.mod;
    // the lock keys do not count; one Alt key or both, and nothing else
    const unsigned others = mod & ~unsigned(KMOD_NUM | KMOD_CAPS | KMOD_MODE);
    // Num Lock with left Alt passes, since the lock bit is masked out; Ctrl with Alt fails on the
    // second test.
    return (others & KMOD_ALT) != 0 && (others & ~unsigned(KMOD_ALT)) == 0;
}

void ToggleFullScreenKey() {
    if (!Blitter) return;
    const TLGraphic* oldScreen = Screen;
    const bool wasFull = Blitter->GetFullScreen();
    if (Blitter->ToggleFullScreen(Screen)) return;
    // the 2-D back end answers false when it had to open the mode anew; that
    // switch did happen and is no refusal
    if (Screen != oldScreen || Blitter->GetFullScreen() != wasFull) return;
    ShowMessage(2, mr15, true);
}

// --- TLBaseForm

TLBaseForm::TLBaseForm() : Widgets(std::make_unique<TLWidGetList>()) {}

TLBaseForm::~TLBaseForm() = default;

std::string TLBaseForm::GetResult() { return std::string(); }

void TLBaseForm::HandleFormEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            if (IsFullScreenKey(event)) {
                ToggleFullScreenKey();
            } else if (event.key.keysym.sym == SDLK_ESCAPE) {
                // While a widget has the focus, Escape belongs to it. HandleKey sees the event
                // afterwards and may drop the focus; a further Escape then closes the screen.
                if (!Widgets->HasFocus()) Done = true;
            }
            break;
        case SDL_MOUSEMOTION:
            Widgets->MouseMoveAll(static_cast<int16_t>(event.motion.x),
                                  static_cast<int16_t>(event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
            MouseDownX = static_cast<int16_t>(event.button.x);
            MouseDownY = static_cast<int16_t>(event.button.y);
            break;
        case SDL_MOUSEBUTTONUP:
            // Reset ahead of the dispatch, so a value set by a click handler survives this event.
            Result = 0;
            // The click counts where the button went down, not where it was released.
            Widgets->ClickAll(MouseDownX, MouseDownY, event.button.button);
            MouseDownX = -1;
            MouseDownY = -1;
            break;
        case SDL_QUIT:
            if (QuitProc) QuitProc(true);
            break;
        default:
            break;
    }
}

void TLBaseForm::DrawScreen() {
    if (Blitter && Screen && MenuBackground) Blitter->Blit(MenuBackground, Screen, nullptr, nullptr);
    Widgets->DrawAll();
}

bool TLBaseForm::RedrawIfDue() {
    // Unsigned subtraction keeps this right when the tick counter wraps: LastDraw = 0xFFFFFFF0 and
    // now = 0x30 give 64, so a redraw is due.
    if (static_cast<uint32_t>(UiGetTicks() - LastDraw) <= 50) return false;
    LastDraw = UiGetTicks();
    DrawScreen();
    if (Blitter && Screen) Blitter->Flip(Screen);
    return true;
}

void TLBaseForm::FinishPass() {
    if (Loader) Loader->LoadNext();
    UiDelay(1);
}

void TLBaseForm::ProcessEvents() {
    Widgets->UpdateAll();
    SDL_Event event;
    if (UiPollEvent(&event)) {
        // Must come before HandleKey: the other way round, the Escape that leaves an edit field
        // would find no focus and close the screen too.
        HandleFormEvent(event);
        Widgets->HandleKey(event);
    }
    RedrawIfDue();
    FinishPass();
}

// --- TLUnicodeScope

TLUnicodeScope::TLUnicodeScope() : Previous(SDL_EnableUNICODE(1)) {}

// Puts back the earlier setting instead of 0, so an inner scope does not switch the translation
// off for an outer one.
TLUnicodeScope::~TLUnicodeScope() { SDL_EnableUNICODE(Previous); }

}  // namespace zf
