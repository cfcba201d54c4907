// The widget framework: hit tests, hover tracking, click delivery, focus and
// Tab, and one pass of a screen.
#include "kit_fixture.h"
#include "ui/inputs.h"
#include "ui/widgets.h"

namespace zf::kittest {
namespace {

// A widget that records what reaches it.
class Probe : public TLComponent {
public:
    Probe(TLWidGetList* list, bool takesClick, bool acceptsFocus)
        : TakesClick(takesClick), AcceptsFocus(acceptsFocus) {
        if (list) list->Add(this);
        Visible = true;
        X = 10;
        Y = 10;
        W = 100;
        H = 50;
    }
    bool TakesClick;
    bool AcceptsFocus;
    int Clicks = 0, Updates = 0, Draws = 0;
    int16_t LastX = 0, LastY = 0;
    bool MouseDown(int16_t x, int16_t y, uint8_t) override {
        if (!IsInside(x, y)) return false;
        ++Clicks;
        LastX = x;
        LastY = y;
        return TakesClick;
    }
    bool SetFocus(bool value) override {
        if (!AcceptsFocus || Focused == value) return false;
        Focused = value;
        return true;
    }
    // gives the focus up on the Tab key, as the edit field does
    bool HandleEvent(const SDL_Event& e) override {
        return e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_TAB;
    }
    void Update() override { ++Updates; }
    void Draw() override { ++Draws; }
};

class KitFrameworkTest : public KitFixture {};

TEST_F(KitFrameworkTest, HitTestsAndHoverTracking) {
    TLVisual v;
    v.X = 10;
    v.Y = 20;
    v.W = 30;
    v.H = 40;
    Probe p(nullptr, true, false);
    p.X = 10;
    p.Y = 20;
    p.W = 30;
    p.H = 40;
    struct Case {
        int16_t x, y;
        bool visual, component;
    } cases[] = {{10, 30, false, true}, {40, 30, false, true}, {20, 20, false, true},
                 {20, 60, false, true}, {11, 21, true, true},  {9, 30, false, false},
                 {41, 30, false, false}, {20, 61, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(v.IsInside(c.x, c.y), c.visual) << c.x << "," << c.y;
        EXPECT_EQ(p.IsInside(c.x, c.y), c.component) << c.x << "," << c.y;
    }
    p.Visible = false;
    EXPECT_FALSE(p.IsInside(20, 30));

    p.Visible = true;
    int enters = 0, leaves = 0;
    p.OnMouseEnter = [&](TLComponent* s) { enters += s == &p; };
    p.OnMouseLeave = [&](TLComponent* s) { leaves += s == &p; };
    EXPECT_TRUE(p.MouseMove(20, 30));
    EXPECT_TRUE(p.MouseMove(25, 35));  // still inside: no second enter
    EXPECT_FALSE(p.MouseMove(200, 200));
    EXPECT_FALSE(p.MouseMove(201, 200));
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
    p.Visible = false;  // a hidden widget is never inside
    EXPECT_FALSE(p.MouseMove(20, 30));
    EXPECT_EQ(enters, 1);
}

TEST_F(KitFrameworkTest, ClickDeliveryAndFocus) {
    TLWidGetList list;
    auto* a = new Probe(&list, true, false);
    auto* b = new Probe(&list, true, false);  // overlaps a
    auto* hidden = new Probe(&list, true, false);
    hidden->Visible = false;
    auto* edit1 = new Probe(&list, true, true);
    auto* edit2 = new Probe(&list, true, true);
    edit1->X = edit2->X = 300;

    list.ClickAll(20, 20, 1);
    EXPECT_EQ(a->Clicks, 1);
    EXPECT_EQ(b->Clicks, 1);
    EXPECT_EQ(hidden->Clicks, 0);
    EXPECT_EQ(list.Focused, nullptr);

    // overlapping focusable widgets: each takes the click, the last keeps the focus
    list.ClickAll(310, 20, 1);
    EXPECT_EQ(list.Focused, edit2);
    EXPECT_FALSE(edit1->Focused);
    EXPECT_TRUE(edit2->Focused);

    edit1->X = 500;
    list.ClickAll(510, 20, 1);
    EXPECT_EQ(list.Focused, edit1);
    EXPECT_FALSE(edit2->Focused);

    // a click on a widget that takes no focus leaves it where it was
    list.ClickAll(20, 20, 1);
    EXPECT_EQ(list.Focused, edit1);
    EXPECT_TRUE(edit1->Focused);
    // and a click on the focused one changes nothing
    list.ClickAll(510, 20, 1);
    EXPECT_EQ(list.Focused, edit1);
    EXPECT_TRUE(edit1->Focused);

    // hidden widgets still update
    list.UpdateAll();
    EXPECT_EQ(hidden->Updates, 1);
}

TEST_F(KitFrameworkTest, TabTraversalTable) {
    TLWidGetList list;
    new Probe(&list, true, false);
    auto* e1 = new Probe(&list, true, true);
    new Probe(&list, true, false);
    // passed over: a hidden field and a disabled one, which no click reaches either
    auto* hidden = new Probe(&list, true, true);
    hidden->Visible = false;
    auto* disabled = new Probe(&list, true, true);
    disabled->SetEnabled(false);
    auto* e2 = new Probe(&list, true, true);
    const SDL_Event tab = KeyDown(SDLK_TAB, 9);
    TLComponent* expected[] = {e1, e2, nullptr, e1};
    for (TLComponent* want : expected) {
        list.HandleKey(tab);
        EXPECT_EQ(list.Focused, want);
    }
    // Tab without Unicode translation is no Tab
    list.ClearFocus();
    list.HandleKey(KeyDown(SDLK_TAB, 0));
    EXPECT_EQ(list.Focused, nullptr);

    TLWidGetList none;
    new Probe(&none, true, false);
    none.HandleKey(tab);
    EXPECT_EQ(none.Focused, nullptr);
}

TEST_F(KitFrameworkTest, TabMovesFocusBetweenEditFields) {
    TLWidGetList list;
    int entered = 0;
    auto* e1 = new TLEdit([&](uint8_t) { ++entered; }, &list, 100);
    new TLLabel(&list);
    auto* e2 = new TLEdit(nullptr, &list, 100);
    e1->Place(10, 10, emAny, "abc");
    e2->Place(10, 60, emAny, "");
    list.HandleKey(KeyDown(SDLK_TAB, 9));
    EXPECT_EQ(list.Focused, e1);
    list.HandleKey(KeyDown(SDLK_TAB, 9));
    EXPECT_EQ(list.Focused, e2);
    EXPECT_EQ(entered, 1);  // e1 left with text in it
    list.HandleKey(KeyDown(SDLK_TAB, 9));
    EXPECT_EQ(list.Focused, nullptr);
    // Ctrl+I gives the tab character without the Tab key: the field keeps the
    // focus and the traversal stops there
    list.HandleKey(KeyDown(SDLK_TAB, 9));
    ASSERT_EQ(list.Focused, e1);
    list.HandleKey(KeyDown(SDLK_i, 9, KMOD_LCTRL));
    EXPECT_EQ(list.Focused, e1);
    EXPECT_EQ(e1->Text, "abc");
}

class TestForm : public TLBaseForm {};

TEST_F(KitFrameworkTest, PassDeliversClickAtPressPositionOnRelease) {
    TestForm form;
    auto* p = new Probe(form.Widgets.get(), true, false);
    auto* far = new Probe(form.Widgets.get(), true, false);
    far->X = 0;
    far->Y = 0;
    far->W = 5;
    far->H = 5;
    struct Case {
        std::vector<SDL_Event> events;
        int probeClicks, farClicks;
        int16_t downX, downY;
    } cases[] = {
        // press on the probe, release elsewhere: the probe is clicked
        {{Mouse(SDL_MOUSEBUTTONDOWN, 20, 20), Mouse(SDL_MOUSEBUTTONUP, 500, 500)}, 1, 0, -1, -1},
        // a release without a press goes to (-1, -1): nobody
        {{Mouse(SDL_MOUSEBUTTONUP, 20, 20)}, 0, 0, -1, -1},
        // a press alone dispatches nothing
        {{Mouse(SDL_MOUSEBUTTONDOWN, 20, 20)}, 0, 0, 20, 20},
    };
    for (const Case& c : cases) {
        p->Clicks = 0;
        for (const SDL_Event& e : c.events) Events.push_back(e);
        form.Result = 7;
        for (size_t i = 0; i < c.events.size(); ++i) form.ProcessEvents();
        EXPECT_EQ(p->Clicks, c.probeClicks);
        EXPECT_EQ(far->Clicks, c.farClicks);
        EXPECT_EQ(form.MouseDownX, c.downX);
        EXPECT_EQ(form.MouseDownY, c.downY);
    }

    // a new screen that has seen no press clicks at (0, 0)
    TestForm fresh;
    auto* corner = new Probe(fresh.Widgets.get(), true, false);
    corner->X = 0;
    corner->Y = 0;
    Events.push_back(Mouse(SDL_MOUSEBUTTONUP, 300, 300));
    fresh.Result = 3;
    fresh.ProcessEvents();
    EXPECT_EQ(corner->Clicks, 1);
    EXPECT_EQ(corner->LastX, 0);
    EXPECT_EQ(fresh.Result, 0);  // reset at every release
}

TEST_F(KitFrameworkTest, EscapeFirstTakesFocusThenEndsScreen) {
    TestForm form;
    int entered = 0;
    auto* edit = new TLEdit([&](uint8_t) { ++entered; }, form.Widgets.get(), 200);
    edit->Place(100, 100, emAny, "name");
    form.Widgets->ClickAll(110, 110, 1);
    ASSERT_EQ(form.Widgets->Focused, edit);

    Events.push_back(KeyDown(SDLK_ESCAPE, 27));
    form.ProcessEvents();
    EXPECT_FALSE(form.Done);
    EXPECT_EQ(form.Widgets->Focused, nullptr);
    EXPECT_EQ(entered, 1);

    Events.push_back(KeyDown(SDLK_ESCAPE, 27));
    form.ProcessEvents();
    EXPECT_TRUE(form.Done);
}

TEST_F(KitFrameworkTest, PassesRedrawAtMostEvery51MsAndSleep) {
    TestForm form;
    auto* p = new Probe(form.Widgets.get(), true, false);
    std::vector<uint32_t> draws;
    uint32_t last = form.LastDraw;
    for (int i = 0; i < 400; ++i) {
        const uint32_t before = Now;
        form.ProcessEvents();  // no events: still updates, sleeps 1 ms
        EXPECT_EQ(Now, before + 1);
        if (form.LastDraw != last) draws.push_back(form.LastDraw);
        last = form.LastDraw;
        Now += 2;  // other work between passes
    }
    EXPECT_EQ(p->Updates, 400);
    EXPECT_EQ(p->Draws, static_cast<int>(draws.size()));
    ASSERT_GE(draws.size(), 5u);
    for (size_t i = 1; i < draws.size(); ++i) EXPECT_GE(draws[i] - draws[i - 1], 51u);
}

TEST_F(KitFrameworkTest, WindowCloseCallsQuitProc) {
    TestForm form;
    auto saved = QuitProc;
    int quits = 0;
    QuitProc = [&](bool halt) { quits += halt; };
    Events.push_back(QuitEvent());
    form.ProcessEvents();
    QuitProc = saved;
    EXPECT_EQ(quits, 1);
}

TEST_F(KitFrameworkTest, FullScreenKeyTable) {
    struct Case {
        SDLKey sym;
        unsigned mod;
        bool toggles;
    } cases[] = {
        {SDLK_RETURN, KMOD_LALT | KMOD_RALT, true},
        {SDLK_KP_ENTER, KMOD_LALT, true},
        {SDLK_RETURN, KMOD_RALT | KMOD_NUM, true},  // Num Lock does not spoil it
        {SDLK_RETURN, KMOD_LALT | KMOD_CAPS, true},
        {SDLK_RETURN, 0, false},
        {SDLK_RETURN, KMOD_LALT | KMOD_LCTRL, false},
        {SDLK_RETURN, KMOD_LSHIFT, false},
        {SDLK_a, KMOD_LALT, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsFullScreenKey(KeyDown(c.sym, 0, c.mod)), c.toggles) << c.sym << " " << c.mod;
}

TEST_F(KitFrameworkTest, RefusedFullScreenSwitchShowsMessageOnce) {
    // the dummy driver refuses the switch in place; the 2-D back end then
    // opens the mode anew, which is a switch that happened
    std::vector<std::string> shown;
    auto saved = ShowMessageProc;
    ShowMessageProc = [&](uint8_t, const std::string& t, bool) { shown.push_back(t); };
    const bool wasFull = Blitter->GetFullScreen();
    TLGraphic* before = Screen;
    ToggleFullScreenKey();
    const bool switched = Screen != before || Blitter->GetFullScreen() != wasFull;
    EXPECT_EQ(shown.size(), switched ? 0u : 1u);
    if (switched) ToggleFullScreenKey();  // back to the window for the other tests
    EXPECT_EQ(Blitter->GetFullScreen(), wasFull);
    EXPECT_EQ(Screen->Width, 1024);
    ShowMessageProc = saved;
}

}  // namespace
}  // namespace zf::kittest
