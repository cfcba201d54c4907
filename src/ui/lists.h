#pragma once
// The text lists: a plain list with a selection bar, a scrolling list with a
// scroll column, the chat history and a horizontal list of cells. Rows carry
// an object the list only refers to (never frees).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/texts.h"
#include "ui/baseform.h"

namespace zf {

class TLTextList : public TLComponent {
public:
    TLTextList(TLWidgetEvent onSelect, TLWidGetList* list);
    ~TLTextList() override;

    struct TItem {
        std::string Text;
        void* Obj = nullptr;
        uint16_t Width = 0;  // the text's width, measured when the row was set
    };

    int32_t ItemIndex = 0;
    std::vector<TItem> Items;
    // The design width of the column the list stands in, from its left edge;
    // 0 when it has none. A row wider than its part of the column is drawn
    // cut, with a mark; its text stays whole.
    uint16_t ColumnWidth = 0;
    // The rows are texts people typed or peers sent: drawn in reading order.
    bool PersonTexts = false;
    TLWidgetEvent OnSelect;  // with the low byte of the selected row
    std::vector<TLGraphic*> ItemGraphics;

    void SetPos(int16_t x, int16_t y);
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    virtual int32_t AddItem(const std::string& text, void* obj = nullptr);
    virtual void SetItemIndex(int32_t index);
    virtual void Delete(int32_t index);
    virtual void RemoveObject(void* obj);
    // Removes the first row with exactly this text (through Delete) and
    // selects the first row.
    virtual void Remove(const std::string& text);
    virtual void Clear();
    std::string GetText(int32_t index) const;
    std::string SelectedText() const { return GetText(ItemIndex); }
    void SetText(int32_t index, const std::string& text);
    void* GetObject(int32_t index) const;
    void* SelectedObject() const { return GetObject(ItemIndex); }  // null when empty
    int32_t IndexOfObject(const void* obj) const;

    bool MouseDown(int16_t x, int16_t y, uint8_t button) override;
    void Draw() override;

protected:
    // Appends a row and its rendered text; W and H are the caller's business.
    void AppendRow(const std::string& text, void* obj,
                   TTextDirection direction = TTextDirection::Auto);
    // The row's text as it is drawn: in reading order for person texts, cut
    // to RowWidthLimit.
    std::string ShownText(const std::string& text, TTextDirection direction = TTextDirection::Auto) const;
    // Screen pixels a row's drawn text may take; 0 for no limit.
    virtual int32_t RowWidthLimit() const;
    // Renders the row's text into its graphic and measures it.
    void RenderRow(int32_t index, TTextDirection direction);
    // Removes a row and its graphic, keeping the selection on the same row
    // where it survives; true when a row went.
    bool RemoveRow(int32_t index);
    // The widest row text (0 for none), from the widths the rows keep: a
    // long list that loses its oldest row at every new one (the chat) is not
    // measured again row by row.
    uint16_t WidestText() const;
    // Selects the row (kept within the rows) and fires OnSelect.
    void SelectRow(int32_t row);
    // Invisible, empty or without a selected row.
    bool NothingToDraw() const;
};

// A list with a fixed number of visible rows and a scroll column at its left
// edge ("arrowup.png", "arrowmiddle.png" the knob, "arrowdown.png").
class TLTextListWSC : public TLTextList {
public:
    TLTextListWSC(TLWidgetEvent onSelect, const std::string& path, TLWidGetList* list);
    ~TLTextListWSC() override;

    TLRect KnobRect{};
    int32_t Rows = 6;
    int32_t TopIndex = 0;
    int32_t BottomIndex = 0;  // one past the last visible row
    bool ShowSelection = true;
    std::array<TLGraphic*, 3> Arrows{};  // up, knob, down

    void SetRows(int32_t n);
    bool ScrollUp();
    bool ScrollDown();
    bool ScrollToY(int16_t y);

    int32_t AddItem(const std::string& text, void* obj = nullptr) override;
    void SetItemIndex(int32_t index) override;
    void Delete(int32_t index) override;
    void Clear() override;
    bool MouseDown(int16_t x, int16_t y, uint8_t button) override;
    void Draw() override;

protected:
    int32_t RowWidthLimit() const override;  // the column right of the scroll column
    uint16_t UpWidth() const;
    uint16_t KnobHeight() const;
    // After a row went: window, height and width fitted to the rows left.
    void FitAfterRemoval();
    // Y of the knob for the current window.
    int32_t KnobY() const;
};

// The chat history: every text is wrapped into rows 343 design pixels wide;
// the newest rows stay in view; no selection bar.
class TLChatList : public TLTextListWSC {
public:
    TLChatList(TLWidgetEvent onSelect, const std::string& path, TLWidGetList* list);

    std::vector<std::string> Lines;

    // The index of the last row added, -1 when the text gave none.
    int32_t AddItem(const std::string& text, void* obj = nullptr) override;
    // Fills Lines: cuts at the last space that fits, else before the first
    // character that does not fit; never inside a character, no empty rows.
    void WrapText(const std::string& text);

protected:
    int32_t RowWidthLimit() const override;  // the wrap width
};

// The rows side by side in equal cells; the selected cell highlighted.
class TLHorizontalTextList : public TLTextList {
public:
    TLHorizontalTextList(TLWidgetEvent onSelect, TLWidGetList* list);

    int32_t Spacing = 0;    // ScaleX(10)
    int32_t CellWidth = 0;  // the widest text seen

    int32_t Cell() const { return CellWidth + Spacing; }
    int32_t AddItem(const std::string& text, void* obj = nullptr) override;
    void Delete(int32_t index) override;
    void Clear() override;
    bool MouseDown(int16_t x, int16_t y, uint8_t button) override;
    void Draw() override;
};

}  // namespace zf
