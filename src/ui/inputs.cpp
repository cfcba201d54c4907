/*
 * Runs four mouse and keyboard widgets that share one life cycle: the constructor loads images or
 * sets measures and appends the widget to the list that then owns it, Place scales design
 * coordinates to pixels and makes it visible, and Draw blits the state that clicks and keys left
 * behind. Place has to run before the first Draw, since a widget starts hidden without a position.
 * Clicks change the state first and then fire the handler. The edit field keeps its text in typing
 * order and goes through VisualText or VisualOrder whenever it measures, renders or places the
 * caret.
 */
#include "ui/inputs.h"

#include <algorithm>
#include <charconv>

#include "platform/osfiles.h"
#include "shell/config.h"
#include "shell/hooks.h"
#include "shell/scaling.h"
#include "shell/texts.h"

namespace zf {

namespace {

// Removes the last UTF-8 character: its continuation bytes and the byte before
// them, never reaching before the start of the text.
void DropLastChar(std::string& s) {
    if (s.empty()) return;
    // Steps back over continuation bytes (10xxxxxx) to the lead byte, so "a" followed by the three
    // bytes E2 82 AC becomes "a". A malformed text of continuation bytes only stops at index 0 and
    // ends up empty.
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<uint8_t>(s[i]) & 0xC0) == 0x80) --i;
    s.resize(i);
}

// Three bytes are the longest form needed, because Accepts refuses values above 0xFFFF and
// surrogates before a character gets here. Example: 0x5D0 gives 0xC0 | 0x17 = D7 and 0x80 | 0x10 =
// 90.
std::string EncodeUtf8(uint32_t c) {
    std::string u;
    if (c < 0x80) {
        u += static_cast<char>(c);
    } else if (c < 0x800) {
        u += static_cast<char>(0xC0 | (c >> 6));
        u += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        u += static_cast<char>(0xE0 | (c >> 12));
        u += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        u += static_cast<char>(0x80 | (c & 0x3F));
    }
    return u;
}

}  // namespace

// --- TLProgressBar

TLProgressBar::TLProgressBar(TLPositionEvent onChange, const std::string& knobFile,
                             TLWidGetList* list)
    : CaptionLabel(std::make_unique<TLLabel>(nullptr)), OnChange(std::move(onChange)) {
    BarLength = ScaleX(200);
    BarHeight = std::max<int16_t>(ScaleY(5), 1);
    BackColor = TLColor{0, 200, 0, 0};
    Knob = LoadKitImage(knobFile);
    if (list) list->Add(this);
}

TLProgressBar::~TLProgressBar() { FreeUiGraphic(Knob); }

void TLProgressBar::Place(int16_t x, int16_t y, const std::string& caption) {
    ScalePoint(x, y);
    X = x;
    Y = y;
    // The clickable width runs an eighth past the bar, so the far end is easy to hit: a bar of 200
    // gives 225, and a click at 220 counts as 200.
    W = static_cast<uint16_t>(BarLength + BarLength / 8);
    H = LineHeight();
    BarRect = MakeRect(X, static_cast<int16_t>(Y + H / 2), static_cast<uint16_t>(BarLength),
                       static_cast<uint16_t>(BarHeight));
    // X, Y and W are already screen pixels, while the label's Place scales what it is given; they
    // go back to design units first, or the scale would be applied twice.
    CaptionLabel->Place(static_cast<int16_t>(UnscaleX(X) + UnscaleX(static_cast<int16_t>(W))),
                        UnscaleY(Y), caption);
    Visible = true;
}

void TLProgressBar::SetPosition(uint16_t value) {
    if (value <= BarLength) Position = value;
}

void TLProgressBar::SetColor(TLColor color) {
    Color = color;
    CaptionLabel->Color = color;
}

bool TLProgressBar::MouseDown(int16_t x, int16_t y, uint8_t) {
    // IsInside includes the left edge, so this stricter test keeps the offset at 1 or more and the
    // cast to unsigned never sees a negative number.
    if (x > BarRect.x && IsInside(x, y)) {
        const int32_t p = std::min<int32_t>(x - X, BarLength);
        SetPosition(static_cast<uint16_t>(p));
        if (OnChange) OnChange(Position);
    }
    return false;
}

void TLProgressBar::Draw() {
    if (!Visible) return;
    FillScreenRect(BarRect, PackColor(50, 50, 50));
    if (Position > 0)
        FillScreenRect(MakeRect(BarRect.x, BarRect.y, Position, BarRect.h), PackedColor(BackColor));
    // Half the knob's width is taken off so that its middle, not its left edge, marks Position.
    if (Knob) BlitAt(Knob, BarRect.x + Position - Knob->Width / 2, Y);
    // The label was created without a list, so its owner has to draw it.
    CaptionLabel->Draw();
}

// --- TLCheckBox

TLCheckBox::TLCheckBox(TLWidgetEvent onChange, const std::string& folder, TLWidGetList* list)
    : CaptionLabel(std::make_unique<TLLabel>(nullptr)), OnChange(std::move(onChange)) {
    OnImage = LoadKitImage(folder + "checkon.png");
    OffImage = LoadKitImage(folder + "checkoff.png");
    if (list) list->Add(this);
}

TLCheckBox::~TLCheckBox() {
    FreeUiGraphic(OnImage);
    FreeUiGraphic(OffImage);
}

void TLCheckBox::Place(int16_t x, int16_t y, const std::string& caption) {
    ScalePoint(x, y);
    X = x;
    Y = y;
    // Width and height are both the line height, which makes the box a square that scales with the
    // font.
    W = LineHeight();
    H = LineHeight();
    BoxRect = MakeRect(X, Y, W, H);
    CaptionLabel->Place(
        static_cast<int16_t>(UnscaleX(X) + UnscaleX(static_cast<int16_t>(W)) + 10), UnscaleY(Y),
        caption);
    Visible = true;
}

void TLCheckBox::SetColor(TLColor color) {
    Color = color;
    CaptionLabel->Color = color;
}

bool TLCheckBox::MouseDown(int16_t x, int16_t y, uint8_t) {
    if (!Enabled || !IsInside(x, y)) return false;
    // Flipped before the event, so a handler that reads Checked sees the new state.
    Checked = !Checked;
    if (OnChange) OnChange(ID);
    return true;
}

void TLCheckBox::Draw() {
    if (!Visible) return;
    TLGraphic* image = Checked ? OnImage : OffImage;
    if (image && Blitter && Screen) {
        const TLRect r = BoxRect;
        Blitter->Blit(image, Screen, nullptr, &r);
    }
    CaptionLabel->Draw();
}

// --- TLEdit

TLEdit::TLEdit(TLWidgetEvent onEnter, TLWidGetList* list, uint16_t width)
    : OnEnter(std::move(onEnter)) {
    BackColor = TLColor{80, 80, 80, 0};
    // W is fixed here because SetText, which Place calls, trims against it.
    W = static_cast<uint16_t>(ScaleX(static_cast<int16_t>(width)));
    const uint16_t lh = LineHeight();
    CaretRect = MakeRect(0, 0, static_cast<uint16_t>(lh / 3), static_cast<uint16_t>(lh / 6));
    if (list) list->Add(this);
}

TLEdit::~TLEdit() { FreeUiGraphic(TextGraphic); }

void TLEdit::Place(int16_t x, int16_t y, int32_t mode, const std::string& text) {
    Mode = mode;
    PadLeft = ScaleX(4);
    PadTop = ScaleY(2);
    ScalePoint(x, y);
    X = x;
    Y = y;
    SetText(text);
    H = LineHeight();
    CaretRect.x = static_cast<int16_t>(X + 5);
    CaretRect.y = static_cast<int16_t>(Y + H - CaretRect.h - 5);
    Visible = true;
}

void TLEdit::SetText(const std::string& text) {
    std::string s = text;
    while (!s.empty() && DrawnWidth(s) > W) DropLastChar(s);
    // Text holds what survived the trimming, which may be shorter than the argument. The direction
    // and the graphic below are derived from it and must be renewed with it, so change the text
    // through SetText only.
    Text = s;
    TextRightToLeft = ParagraphDirection(Text) == TTextDirection::RightToLeft;
    FreeUiGraphic(TextGraphic);
    // Rendered once with the Color of this moment; Draw only blits the result.
    TextGraphic = RenderUiText(VisualText(Text), Color);
}

uint16_t TLEdit::DrawnWidth(const std::string& text) { return TextWidthOf(VisualText(text)); }

int32_t TLEdit::AsInteger() {
    const char* first = Text.data();
    const char* last = Text.data() + Text.size();
    // from_chars takes a leading minus but no plus, so one plus is skipped here.
    if (first != last && *first == '+') ++first;
    int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // The whole text must be a number: "12a" fails on ptr, a value beyond 32 bits fails on ec, and
    // a lone "+" leaves nothing to read.
    if (Text.empty() || ec != std::errc() || ptr != last || first == last) {
        Log(llError, "Cannot convert text to numeric");
        return 0;
    }
    return value;
}

int16_t TLEdit::DesignWidth() const { return UnscaleX(static_cast<int16_t>(W)); }

bool TLEdit::Accepts(int32_t mode, uint32_t c) {
    // control characters (C0, DEL, C1) and lone UTF-16 surrogates never type
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    // Keeps the character within what EncodeUtf8 can write.
    if (c > 0xFFFF) return false;
    switch (mode) {
        case emAny:
            return true;
        case emDigits:
            return c >= '0' && c <= '9';
        case emDigitsAndDot:
            return (c >= '0' && c <= '9') || c == '.';
        default:
            return false;
    }
}

int32_t TLEdit::CaretOffset() const {
    // The caret follows the last character typed, on the side where the next
    // one comes: right of a left-to-right character, left of a right-to-left
    // one (in "abc" + Hebrew, between the space and the Hebrew word).
    const TVisualText v = VisualOrder(Text);
    // An empty field puts the caret 5 pixels in, as Place does.
    if (v.LogicalToVisual.empty()) return 5;
    const size_t last = v.LogicalToVisual.size() - 1;
    const auto at = static_cast<size_t>(v.LogicalToVisual[last]);
    // Starts has one entry more than there are drawn characters, so at + 1 is valid even for the
    // last one and the prefix includes the character itself.
    if (!v.CharRightToLeft[last]) return TextWidthOf(v.Text.substr(0, v.Starts[at + 1])) + 5;
    // The prefix stops before the character, and the caret goes one pixel left of it: with PadLeft
    // 4, a prefix of 30 and a caret 5 wide, the offset is 28. For a purely right-to-left text the
    // prefix is empty and the result can be negative; CaretBehindText clamps it to 0.
    return PadLeft + TextWidthOf(v.Text.substr(0, v.Starts[at])) - 1 - CaretRect.w;
}

void TLEdit::CaretBehindText() {
    // Behind the text, but a full field keeps its caret inside the box.
    const int32_t last = std::max<int32_t>(W - CaretRect.w, 0);
    // With W 100 and a caret 5 wide, an offset of 103 becomes 95.
    CaretRect.x = static_cast<int16_t>(X + std::clamp(CaretOffset(), 0, last));
}

bool TLEdit::SetFocus(bool value) {
    if (Focused == value) return false;
    // Set before OnEnter fires, so a handler that takes the focus away again gets false at once
    // and the event does not repeat.
    Focused = value;
    if (value) {
        CaretBehindText();
    } else if (!Text.empty() && OnEnter) {
        OnEnter(ID);
    }
    return true;
}

bool TLEdit::HandleEvent(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN) return false;
    const int sym = event.key.keysym.sym;
    switch (sym) {
        case SDLK_BACKSPACE:
            if (!Text.empty()) {
                std::string s = Text;
                DropLastChar(s);
                SetText(s);
                CaretBehindText();
            }
            return false;
        case SDLK_TAB:
        case SDLK_RETURN:
        case SDLK_ESCAPE:
        case SDLK_KP_ENTER:
            // True asks the list to end the focus; OnEnter then fires from SetFocus, not from
            // here.
            return true;
        case SDLK_DELETE:
        case SDLK_INSERT:
        case SDLK_HOME:
        case SDLK_END:
        case SDLK_PAGEUP:
        case SDLK_PAGEDOWN:
        case SDLK_RSHIFT:
        case SDLK_LSHIFT:
        case SDLK_RALT:
        case SDLK_LALT:
            return false;
        default:
            break;
    }
    const uint32_t c = event.key.keysym.unicode;
    // The code is 0 for keys without a character, and also while SDL's Unicode translation is off,
    // so typing needs a live TLUnicodeScope.
    if (c == 0 || !Accepts(Mode, c)) return false;
    const std::string longer = Text + EncodeUtf8(c);
    // Measures the whole new text rather than adding up widths, and drops the character if it does
    // not fit. The strict comparison means SetText has nothing to trim from it.
    if (DrawnWidth(longer) < W) {
        SetText(longer);
        CaretBehindText();
    }
    return false;
}

bool TLEdit::MouseDown(int16_t x, int16_t y, uint8_t) { return Enabled && IsInside(x, y); }

void TLEdit::Draw() {
    if (!Visible) return;
    FillScreenRect(Rect(), PackedColor(BackColor));
    // Drawn before the text, so glyphs that overlap the caret stay on top.
    if (Focused) FillScreenRect(CaretRect, PackedColor(Color));
    if (Text.empty() || !TextGraphic || !Blitter || !Screen) return;
    // The text starts PadLeft in and may be nearly as wide as the box: its
    // end is cut at the box's edge, the right one, or the left one for a text
    // that runs right to left and starts on the right.
    const int32_t w = std::min<int32_t>(TextGraphic->Width, W - PadLeft);
    if (w <= 0) return;
    const uint16_t h = static_cast<uint16_t>(TextGraphic->Height);
    // Example: a graphic 98 wide in a box of 100 with PadLeft 4 shows 96 pixels; right-to-left
    // text skips the first 2, which hold its end, and other text loses the last 2.
    const int16_t from = TextRightToLeft ? static_cast<int16_t>(TextGraphic->Width - w) : 0;
    const TLRect src = MakeRect(from, 0, static_cast<uint16_t>(w), h);
    const TLRect dst = MakeRect(static_cast<int16_t>(X + PadLeft), static_cast<int16_t>(Y + PadTop),
                                static_cast<uint16_t>(w), h);
    Blitter->Blit(TextGraphic, Screen, &src, &dst);
}

// --- TLBitList

TLBitList::TLBitList(const std::vector<std::string>& files, TLWidGetList* list) {
    for (const std::string& file : files) {
        if (FileExists(file)) {
            Images.push_back(Blitter->LoadGraphic(file));
        } else {
            ShowMessage(2, "File not found: " + file, true);
            // The null keeps Images in step with the file list, so Index still names the same
            // entry when a file is missing.
            Images.push_back(nullptr);
        }
    }
    // sized by the first image there is
    for (TLGraphic* g : Images) {
        if (!g) continue;
        W = static_cast<uint16_t>(g->Width);
        H = static_cast<uint16_t>(g->Height);
        break;
    }
    if (list) list->Add(this);
}

TLBitList::~TLBitList() {
    // Taken by reference, so FreeUiGraphic clears the entry in the vector and not a copy.
    for (TLGraphic*& g : Images) FreeUiGraphic(g);
}

void TLBitList::Place(int16_t x, int16_t y) {
    ScalePoint(x, y);
    X = x;
    Y = y;
    Visible = true;
}

void TLBitList::Next() {
    ++Index;
    // Wraps to the first image: with three images, 2 is followed by 0. An empty list stays at 0.
    if (Index >= static_cast<int32_t>(Images.size())) Index = 0;
}

bool TLBitList::MouseDown(int16_t x, int16_t y, uint8_t button) {
    if (!Enabled || !IsInside(x, y)) return false;
    // Steps before the event, so OnClick finds the new Index.
    Next();
    if (OnClick) OnClick(button);
    return true;
}

void TLBitList::Draw() {
    // Index is a public member and the list may be empty, so the range is checked before the
    // vector is read.
    if (!Visible || Index < 0 || Index >= static_cast<int32_t>(Images.size())) return;
    TLGraphic* g = Images[static_cast<size_t>(Index)];
    if (!g || !Blitter || !Screen) return;
    const TLRect r = Rect();
    Blitter->Blit(g, Screen, nullptr, &r);
}

}  // namespace zf
