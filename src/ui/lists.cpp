/*
 * Keeps rows in two parallel vectors, Items for text, object and width and ItemGraphics for the
 * rendered picture, and lays them out for four kinds of list. AppendRow and RemoveRow change both
 * vectors in step, and the AddItem and Delete of each list call them and then fit W, H and any
 * window themselves. A press on a row goes through SelectRow, which fires OnSelect, while
 * SetItemIndex moves the selection silently. The scrolling lists also keep a window from TopIndex
 * up to, but not including, BottomIndex, which has to be refitted whenever the row count changes.
 */
#include "ui/lists.h"

#include <algorithm>

#include "media/fontcommon.h"
#include "shell/scaling.h"
#include "shell/texts.h"
#include "ui/widgets.h"

namespace zf {

namespace {

// Stops at 0 because a uint16_t would wrap: 10 less 16 gives 0 here, not 65530.
uint16_t Shrunk(uint16_t h, uint16_t by) { return h > by ? static_cast<uint16_t>(h - by) : 0; }

// An empty string counts as only spaces too, which is how WrapText drops empty rows.
bool OnlySpaces(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace

// --- TLTextList

TLTextList::TLTextList(TLWidgetEvent onSelect, TLWidGetList* list) : OnSelect(std::move(onSelect)) {
    BackColor = TLColor{0, 0, 180, 0};
    if (list) list->Add(this);
}

TLTextList::~TLTextList() { TLTextList::Clear(); }

void TLTextList::SetPos(int16_t x, int16_t y) {
    ScalePoint(x, y);
    X = x;
    Y = y;
    Visible = true;
}

int32_t TLTextList::RowWidthLimit() const { return ColumnWidth > 0 ? ScaleX(static_cast<int16_t>(ColumnWidth)) : 0; }

// Person texts take their own path even without a limit, since they may need reordering as well as
// cutting. The limit comes from the virtual RowWidthLimit, so each kind of list cuts to its own
// width.
std::string TLTextList::ShownText(const std::string& text, TTextDirection direction) const {
    const int32_t limit = RowWidthLimit();
    if (PersonTexts) return DrawnPersonText(ScreenFont, text, limit, direction);
    if (limit <= 0) return text;
    return CutToWidth(text, limit, [](const std::string& t) { return int32_t{TextWidthOf(t)}; },
                      CutMarkOf(ScreenFont));
}

// The width kept is that of the text as shown, after any cut or reordering, so WidestText matches
// what is on the screen. The old graphic is released before its slot is overwritten.
void TLTextList::RenderRow(int32_t index, TTextDirection direction) {
    TItem& item = Items[static_cast<size_t>(index)];
    const std::string shown = ShownText(item.Text, direction);
    item.Width = TextWidthOf(shown);
    FreeUiGraphic(ItemGraphics[static_cast<size_t>(index)]);
    ItemGraphics[static_cast<size_t>(index)] = RenderUiText(shown, Color);
}

void TLTextList::AppendRow(const std::string& text, void* obj, TTextDirection direction) {
    Items.push_back(TItem{text, obj, 0});
    // RenderRow indexes both vectors, so the slot must exist before it is called.
    ItemGraphics.push_back(nullptr);
    RenderRow(Count() - 1, direction);
}

// Leaves W, H and the scroll window to the caller. With row 3 selected, removing row 1 or row 3
// itself gives selection 2; removing a selected row 0 leaves 0, now the row that followed it.
bool TLTextList::RemoveRow(int32_t index) {
    if (index < 0 || index >= Count()) return false;
    // the selection stays on the row it named: a row before it moves it up
    if (index < ItemIndex) {
        --ItemIndex;
    } else if (index == ItemIndex) {
        ItemIndex = std::max(ItemIndex - 1, 0);
    }
    FreeUiGraphic(ItemGraphics[static_cast<size_t>(index)]);
    ItemGraphics.erase(ItemGraphics.begin() + index);
    Items.erase(Items.begin() + index);
    // An emptied list ends with selection 0, not -1; NothingToDraw and the getters recognise it by
    // Count.
    if (ItemIndex >= Count()) ItemIndex = std::max(Count() - 1, 0);
    return true;
}

uint16_t TLTextList::WidestText() const {
    uint16_t w = 0;
    for (const TItem& item : Items) w = std::max(w, item.Width);
    return w;
}

// The list must not be empty: the clamp needs an upper bound of at least 0, so the mouse handlers
// test Count first. OnSelect gets 44 for row 300, while ItemIndex keeps the full number.
void TLTextList::SelectRow(int32_t row) {
    ItemIndex = std::clamp(row, 0, Count() - 1);
    if (OnSelect) OnSelect(static_cast<uint8_t>(ItemIndex & 0xFF));
}

// ItemIndex is a public field and can be set to anything, and the Draw methods index ItemGraphics
// with it, so its range is tested here.
bool TLTextList::NothingToDraw() const {
    return !Visible || Count() == 0 || ItemIndex < 0 || ItemIndex >= Count();
}

int32_t TLTextList::AddItem(const std::string& text, void* obj) {
    AppendRow(text, obj);
    if (Items.back().Width > W) W = Items.back().Width;
    H = static_cast<uint16_t>(H + LineHeight());
    return Count() - 1;
}

void TLTextList::SetItemIndex(int32_t index) {
    if (index != ItemIndex && index >= 0 && index < Count()) ItemIndex = index;
}

void TLTextList::Delete(int32_t index) {
    if (!RemoveRow(index)) return;
    // The row that went may have been the widest, so the width is taken anew from the rest.
    W = WidestText();
    H = Shrunk(H, LineHeight());
}

void TLTextList::RemoveObject(void* obj) {
    // Rows added without an object hold null, so a search for null would delete the first of them.
    if (!obj) return;
    const int32_t i = IndexOfObject(obj);
    if (i >= 0) Delete(i);
}

void TLTextList::Remove(const std::string& text) {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items[static_cast<size_t>(i)].Text == text) {
            // The virtual Delete lets a derived list refit its own size and window. The loop ends
            // right after it because the row numbers have shifted.
            Delete(i);
            ItemIndex = 0;  // removing by text puts the selection back on the first row
            return;
        }
    }
}

void TLTextList::Clear() {
    W = 0;
    H = 0;
    ItemIndex = 0;
    // The vector holds plain pointers, so the graphics are freed before it is emptied.
    for (TLGraphic*& g : ItemGraphics) FreeUiGraphic(g);
    ItemGraphics.clear();
    Items.clear();
}

std::string TLTextList::GetText(int32_t index) const {
    if (index < 0 || index >= Count()) return std::string();
    return Items[static_cast<size_t>(index)].Text;
}

void TLTextList::SetText(int32_t index, const std::string& text) {
    if (index < 0 || index >= Count()) return;
    Items[static_cast<size_t>(index)].Text = text;
    RenderRow(index, TTextDirection::Auto);
}

void* TLTextList::GetObject(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return Items[static_cast<size_t>(index)].Obj;
}

int32_t TLTextList::IndexOfObject(const void* obj) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items[static_cast<size_t>(i)].Obj == obj) return i;
    return -1;
}

bool TLTextList::MouseDown(int16_t x, int16_t y, uint8_t) {
    if (!Enabled || !IsInside(x, y)) return false;
    // an empty list has nothing to select
    if (Count() == 0) return false;
    const int32_t lh = LineHeight();
    // With Y 100 and a line height of 20, a press at y 145 gives 45 / 20 = row 2. SelectRow brings
    // a press on the very bottom edge back to the last row.
    const int32_t row = lh > 0 ? (y - Y) / lh : 0;
    SelectRow(row);
    return true;
}

void TLTextList::Draw() {
    if (NothingToDraw()) return;
    const int32_t lh = LineHeight();
    for (int32_t i = 0; i < Count(); ++i) BlitAt(ItemGraphics[static_cast<size_t>(i)], X, Y + i * lh);
    // The bar is filled over the row already drawn, so that row's text has to be drawn again on
    // top of it.
    FillScreenRect(MakeRect(X, static_cast<int16_t>(Y + ItemIndex * lh), W, static_cast<uint16_t>(lh)),
                   PackedColor(BackColor));
    BlitAt(ItemGraphics[static_cast<size_t>(ItemIndex)], X, Y + ItemIndex * lh);
}

// --- TLTextListWSC

TLTextListWSC::TLTextListWSC(TLWidgetEvent onSelect, const std::string& path, TLWidGetList* list)
    : TLTextList(std::move(onSelect), nullptr) {
    Arrows[0] = LoadKitImage(path + "arrowup.png");
    Arrows[1] = LoadKitImage(path + "arrowmiddle.png");
    Arrows[2] = LoadKitImage(path + "arrowdown.png");
    // The base constructor was given no list, so the widget is added once, here, after its
    // pictures are loaded.
    if (list) list->Add(this);
}

TLTextListWSC::~TLTextListWSC() {
    for (TLGraphic*& a : Arrows) FreeUiGraphic(a);
}

int32_t TLTextListWSC::RowWidthLimit() const {
    const int32_t column = TLTextList::RowWidthLimit();
    // At least 1, because 0 would mean no limit: a column of 20 beside an arrow 24 wide gives 1.
    return column > 0 ? std::max<int32_t>(column - UpWidth(), 1) : 0;
}

uint16_t TLTextListWSC::UpWidth() const {
    return Arrows[0] ? static_cast<uint16_t>(Arrows[0]->Width) : 0;
}

uint16_t TLTextListWSC::KnobHeight() const {
    return Arrows[1] ? static_cast<uint16_t>(Arrows[1]->Height) : 0;
}

// Counts of 2 or less are ignored. With 10 rows and the window at 4 to 10, going from 6 to 8
// visible rows moves the top to 2 and leaves the bottom at 10.
void TLTextListWSC::SetRows(int32_t n) {
    if (n <= 2) return;
    Rows = n;
    // the window and the box follow the new row count
    TopIndex = std::clamp(TopIndex, 0, std::max(Count() - Rows, 0));
    BottomIndex = std::min(TopIndex + Rows, Count());
    H = static_cast<uint16_t>(std::min(Count(), Rows) * LineHeight());
}

// Moves the window one row at most and tells whether it can go further up.
bool TLTextListWSC::ScrollUp() {
    if (TopIndex > 0) --TopIndex;
    BottomIndex = std::min(TopIndex + Rows, Count());
    return TopIndex > 0;
}

// Moves the bottom first and derives the top from it: with 10 rows, 6 visible, a window of 0 to 6
// becomes 1 to 7. The result tells whether rows remain below.
bool TLTextListWSC::ScrollDown() {
    if (BottomIndex < Count()) ++BottomIndex;
    TopIndex = BottomIndex < Rows ? 0 : BottomIndex - Rows;
    return BottomIndex < Count();
}

// Maps a point on the track to a top row. With Y 100, H 120, a knob 10 high, 16 rows and 6
// visible, the track is 100 and the span 10, so y 160 gives 0.5 and a window of 5 to 11.
bool TLTextListWSC::ScrollToY(int16_t y) {
    const int32_t kh = KnobHeight();
    const int32_t track = H - 2 * kh;
    const int32_t span = Count() - Rows;
    float f = 0.0f;
    // no track or nothing to scroll: the window stays at the top
    if (track > 0) f = static_cast<float>(y - (Y + kh)) / static_cast<float>(track);
    f = std::clamp(f, 0.0f, 1.0f);
    TopIndex = span > 0 ? RoundEven(f * static_cast<float>(span)) : 0;
    BottomIndex = std::min(TopIndex + Rows, Count());
    return true;
}

int32_t TLTextListWSC::AddItem(const std::string& text, void* obj) {
    AppendRow(text, obj);
    // W covers the scroll column as well as the text, which Draw relies on when it sizes the
    // selection bar.
    const int32_t w = Items.back().Width + UpWidth();
    if (W < w) W = static_cast<uint16_t>(w);
    // The box and the window grow only until Rows rows are there; later rows are added below
    // without scrolling to them.
    if (Count() <= Rows) {
        H = static_cast<uint16_t>(H + LineHeight());
        ++BottomIndex;
    }
    if (BottomIndex > Rows) BottomIndex = TopIndex + Rows;
    return Count() - 1;
}

// Moves the window only as far as needed. With 6 visible rows and a window of 0 to 6, index 8
// gives 3 to 9; index 1 after that gives 1 to 7.
void TLTextListWSC::SetItemIndex(int32_t index) {
    if (index < 0 || index >= Count()) return;
    ItemIndex = index;
    if (index >= BottomIndex) {
        BottomIndex = index + 1;
        TopIndex = std::max(0, BottomIndex - Rows);
    } else if (index < TopIndex) {
        TopIndex = index;
        BottomIndex = std::min(TopIndex + Rows, Count());
    }
}

void TLTextListWSC::FitAfterRemoval() {
    W = Count() > 0 ? static_cast<uint16_t>(WidestText() + UpWidth()) : 0;
    // Computed anew, not reduced by a line, since the box keeps its full height while at least
    // Rows rows are left.
    H = static_cast<uint16_t>(std::min(Count(), Rows) * LineHeight());
    TopIndex = std::clamp(TopIndex, 0, std::max(Count() - Rows, 0));
    BottomIndex = std::min(TopIndex + Rows, Count());
}

void TLTextListWSC::Delete(int32_t index) {
    if (RemoveRow(index)) FitAfterRemoval();
}

void TLTextListWSC::Clear() {
    TLTextList::Clear();
    TopIndex = 0;
    BottomIndex = 0;
}

// True only when a row was selected; presses on the scroll column and wheel steps act but return
// false.
bool TLTextListWSC::MouseDown(int16_t x, int16_t y, uint8_t button) {
    if (!Enabled || !IsInside(x, y)) return false;
    const int32_t up = UpWidth();
    if (button >= 1 && button <= 3) {
        if (x - X > up) {
            // An empty window would give the clamp below an upper bound under its lower one.
            if (Count() == 0 || BottomIndex <= TopIndex) return false;
            const int32_t lh = LineHeight();
            // Rows are counted from the top of the window: with TopIndex 4 and a line height of
            // 20, a press 45 pixels down is row 6.
            const int32_t row = TopIndex + (lh > 0 ? (y - Y) / lh : 0);
            // the bottom edge belongs to the last visible row, never to a hidden one
            SelectRow(std::clamp(row, TopIndex, std::min(BottomIndex, Count()) - 1));
            return true;
        }
        const int32_t kh = KnobHeight();
        const int32_t downH = Arrows[2] ? Arrows[2]->Height : 0;
        if (y <= Y + up) {
            ScrollUp();
        } else if (y >= Y + H - up) {
            ScrollDown();
        } else if (Y + kh <= y && y <= Y + kh + (H - 2 * downH) && Count() > Rows) {
            ScrollToY(y);
        }
        return false;
    }
    if (button == SDL_BUTTON_WHEELUP) ScrollUp();
    if (button == SDL_BUTTON_WHEELDOWN) ScrollDown();
    return false;
}

// The knob travels over H less three knob heights: one for each end and one for itself. With H
// 120, a knob 10 high, 16 rows, 6 visible and TopIndex 5, the travel is 90 and the knob lies at Y
// + 10 + 45.
int32_t TLTextListWSC::KnobY() const {
    const int32_t hm = KnobHeight();
    const int32_t span = Count() - Rows;
    float f = span > 0 ? static_cast<float>(TopIndex) / static_cast<float>(span) : 0.0f;
    f = std::clamp(f, 0.0f, 1.0f);
    const int32_t travel = std::max<int32_t>(H - 3 * hm, 0);
    return Y + hm + RoundEven(static_cast<float>(travel) * f);
}

void TLTextListWSC::Draw() {
    if (NothingToDraw()) return;
    const int32_t up = UpWidth();
    const int32_t lh = LineHeight();
    if (Count() > Rows) {
        BlitAt(Arrows[0], X, Y);
        const int32_t downH = Arrows[2] ? Arrows[2]->Height : 0;
        BlitAt(Arrows[2], X, Y + H - downH);
        const int32_t ky = KnobY();
        BlitAt(Arrows[1], X, ky);
        KnobRect = MakeRect(X, static_cast<int16_t>(ky),
                            static_cast<uint16_t>(Arrows[2] ? Arrows[2]->Width : 0), KnobHeight());
    }
    const int32_t bottom = std::min(BottomIndex, Count());
    for (int32_t i = std::max(TopIndex, 0); i < bottom; ++i)
        BlitAt(ItemGraphics[static_cast<size_t>(i)], X + up, Y + (i - TopIndex) * lh);
    // Scrolling does not change the selection, so the selected row may lie outside the window and
    // then gets no bar.
    if (ShowSelection && TopIndex <= ItemIndex && ItemIndex < bottom) {
        const int32_t by = Y + (ItemIndex - TopIndex) * lh;
        FillScreenRect(MakeRect(static_cast<int16_t>(X + up), static_cast<int16_t>(by),
                                static_cast<uint16_t>(std::max<int32_t>(W - up, 0)),
                                static_cast<uint16_t>(lh)),
                       PackedColor(BackColor));
        BlitAt(ItemGraphics[static_cast<size_t>(ItemIndex)], X + up, by);
    }
}

// --- TLChatList

TLChatList::TLChatList(TLWidgetEvent onSelect, const std::string& path, TLWidGetList* list)
    : TLTextListWSC(std::move(onSelect), path, list) {
    ShowSelection = false;
}

// Builds one row at a time in cur: take the longest run of characters that fits, then let the next
// character force a break. W must hold the wrap width before the call.
void TLChatList::WrapText(const std::string& text) {
    Lines.clear();
    const auto keep = [this](const std::string& line) {
        if (!OnlySpaces(line)) Lines.push_back(line);
    };
    // Where each character of the text begins, and the end.
    std::vector<size_t> at;
    for (size_t i = 0; i < text.size(); i += static_cast<size_t>(Utf8CharLength(text, i))) at.push_back(i);
    const size_t chars = at.size();
    // The extra entry gives the last character an end, so at[k + 1] is valid for each character.
    // For a one-byte, a two-byte and a one-byte character the offsets are 0, 1, 3 and 4.
    at.push_back(text.size());

    std::string cur;
    size_t spaceAt = std::string::npos;  // where the last space lies in cur
    size_t c = 0;                        // the next character to look at
    // Measured as drawn: a row of a person's text is drawn in reading order.
    const TTextDirection direction = PersonTexts ? ParagraphDirection(text) : TTextDirection::Auto;
    const auto widthOf = [&](const std::string& line) -> int32_t {
        return TextWidthOf(PersonTexts ? VisualText(line, direction) : line);
    };
    const auto fits = [&](size_t more) {
        return widthOf(cur + text.substr(at[c], at[c + more] - at[c])) <= W;
    };
    while (c < chars) {
        // A text only grows wider as characters are added to it, so the run
        // of characters that still fit is found by doubling and halving
        // instead of measuring the line again for every character: a long
        // chat line costs a few measurements per row.
        size_t good = 0, bad = 1;
        // good characters are known to fit; bad is a count that does not fit or one more than are
        // left. If 6 of 10 fit, doubling accepts 1, 2 and 4 and fails at 8; halving then accepts 6
        // and rejects 7, leaving good at 6.
        while (c + bad <= chars && fits(bad)) {
            good = bad;
            bad = std::min(bad * 2, chars - c + 1);
        }
        while (bad - good > 1) {
            const size_t mid = good + (bad - good) / 2;
            (fits(mid) ? good : bad) = mid;
        }
        // Done before cur grows, because a space's place in cur is computed from the old length.
        for (size_t k = c; k < c + good; ++k) {
            if (text.compare(at[k], at[k + 1] - at[k], " ") == 0) spaceAt = cur.size() + at[k] - at[c];
        }
        cur += text.substr(at[c], at[c + good] - at[c]);
        c += good;
        if (c >= chars) break;

        // character c overflows the line
        const std::string ch = text.substr(at[c], at[c + 1] - at[c]);
        const size_t n = ch.size();
        // The character is consumed on each pass, so the loop moves on even when a single
        // character is wider than W.
        ++c;
        // An overflowing space is itself the break: the whole of cur becomes a row and the next
        // one starts empty.
        if (ch == " ") spaceAt = cur.size();
        const std::string candidate = cur + ch;
        // With "hello wor" in cur and an overflowing "l", the space is at 5, so "hello" is kept
        // and "worl" carries on.
        if (spaceAt != std::string::npos) {
            // break at the last space; the space itself is dropped
            keep(candidate.substr(0, spaceAt));
            cur = candidate.substr(spaceAt + 1);
            spaceAt = std::string::npos;
            // what followed the space may still be too wide with this character
            if (widthOf(cur) > W && cur.size() > n) {
                keep(cur.substr(0, cur.size() - n));
                cur = ch;
            }
        } else {
            keep(cur);
            cur = ch;
        }
    }
    keep(cur);
}

int32_t TLChatList::AddItem(const std::string& text, void* obj) {
    // Set at each call and before anything else: WrapText and RowWidthLimit both read W, and Clear
    // and FitAfterRemoval change it.
    W = static_cast<uint16_t>(ScaleX(343));
    WrapText(text);
    // every row of a line runs the way the whole line does
    const TTextDirection direction = PersonTexts ? ParagraphDirection(text) : TTextDirection::Auto;
    int32_t last = -1;
    for (const std::string& line : Lines) {
        // The rows of one text share its object, so RemoveObject takes away just the topmost of
        // them per call.
        AppendRow(line, obj, direction);
        if (Count() <= Rows) H = static_cast<uint16_t>(H + LineHeight());
        last = Count() - 1;
    }
    // Jumps to the newest rows even if the user had scrolled up, and even if the text gave no row.
    BottomIndex = Count();
    TopIndex = Count() <= Rows ? 0 : Count() - Rows;
    ItemIndex = std::max(Count() - 1, 0);
    return last;
}

int32_t TLChatList::RowWidthLimit() const { return W; }

// --- TLHorizontalTextList

TLHorizontalTextList::TLHorizontalTextList(TLWidgetEvent onSelect, TLWidGetList* list)
    : TLTextList(std::move(onSelect), list) {
    // The one place that sets the height; AddItem and Delete leave it alone and Clear restores it.
    H = LineHeight();
    Spacing = ScaleX(10);
    BackColor = TLColor{170, 0, 0, 0};
}

int32_t TLHorizontalTextList::AddItem(const std::string& text, void* obj) {
    CellWidth = std::max<int32_t>(CellWidth, TextWidthOf(text));
    AppendRow(text, obj);
    // Uses Cell after CellWidth has grown, so a wider text widens all cells: 3 rows of 50 with a
    // spacing of 10 give 180.
    W = static_cast<uint16_t>(Count() * Cell());
    return Count() - 1;
}

void TLHorizontalTextList::Delete(int32_t index) {
    // the cells keep their width and the list its one line of height
    if (RemoveRow(index)) W = static_cast<uint16_t>(Count() * Cell());
}

void TLHorizontalTextList::Clear() {
    // The base Clear zeroes H, and without the old value the list would stay without height after
    // new rows came.
    const uint16_t h = H;
    TLTextList::Clear();
    H = h;
}

bool TLHorizontalTextList::MouseDown(int16_t x, int16_t y, uint8_t) {
    if (!Enabled || !IsInside(x, y) || Count() == 0) return false;
    const int32_t cell = Cell();
    // With cells 60 wide, a press 130 pixels from the left edge is cell 2; SelectRow holds the
    // right edge to the last cell.
    const int32_t index = cell > 0 ? (x - X) / cell : 0;
    SelectRow(index);
    return true;
}

void TLHorizontalTextList::Draw() {
    if (NothingToDraw()) return;
    const int32_t cell = Cell();
    for (int32_t i = 0; i < Count(); ++i) {
        TLGraphic* g = ItemGraphics[static_cast<size_t>(i)];
        // Centres the text in its cell: a graphic 40 wide in a cell of 60 starts 10 pixels in.
        if (g) BlitAt(g, X + i * cell + (cell - g->Width) / 2, Y);
    }
    TLGraphic* sel = ItemGraphics[static_cast<size_t>(ItemIndex)];
    // The highlight is as high as the selected graphic, or as the list when the row has none.
    const uint16_t h = sel ? static_cast<uint16_t>(sel->Height) : H;
    FillScreenRect(MakeRect(static_cast<int16_t>(X + ItemIndex * cell), Y,
                            static_cast<uint16_t>(cell), h),
                   PackedColor(BackColor));
    if (sel) BlitAt(sel, X + ItemIndex * cell + (cell - sel->Width) / 2, Y);
}

}  // namespace zf
