// Text lists: selection through deletions, clicks, the scrolling window and
// its knob, the chat wrap and the horizontal cells.
#include "kit_fixture.h"
#include "shell/texts.h"
#include "ui/lists.h"

namespace zf::kittest {
namespace {

class KitListsTest : public KitFixture {
public:
    static void Fill(TLTextList& l, int n) {
        for (int i = 0; i < n; ++i) l.AddItem("row " + std::to_string(i), reinterpret_cast<void*>(intptr_t(i + 1)));
    }
    static bool ValidUtf8(const std::string& s) {
        for (size_t i = 0; i < s.size();) {
            const int n = Utf8CharLength(s, i);
            if (n == 1 && static_cast<uint8_t>(s[i]) >= 0x80) return false;
            i += static_cast<size_t>(n);
        }
        return true;
    }
};

TEST_F(KitListsTest, DeletingKeepsTheSelectedRowTable) {
    struct Case {
        int rows, selected, deleted;
        int index;            // the selection afterwards
        std::string text;     // the row it names
    } cases[] = {
        {5, 0, 0, 0, "row 1"},  // the selected first row: the new first row
        {5, 3, 3, 2, "row 2"},  // the selected row: the one before it
        {5, 3, 1, 2, "row 3"},  // a row before the selection: the same row stays selected
        {3, 2, 1, 1, "row 2"},
        {5, 1, 3, 1, "row 1"},  // a row after it changes nothing
        {5, 4, 4, 3, "row 3"},
        {1, 0, 0, 0, ""},
        {5, 2, 9, 2, "row 2"},  // out of range: ignored
    };
    for (const Case& c : cases) {
        TLTextList l(nullptr, nullptr);
        Fill(l, c.rows);
        l.SetItemIndex(c.selected);
        l.Delete(c.deleted);
        EXPECT_EQ(l.ItemIndex, c.index) << c.rows << "/" << c.selected << "/" << c.deleted;
        EXPECT_EQ(l.SelectedText(), c.text) << c.rows << "/" << c.selected << "/" << c.deleted;
        EXPECT_EQ(l.H, l.Count() * LineHeight());
    }
    // a kick by object after a player before the selected one left
    TLTextList players(nullptr, nullptr);
    Fill(players, 4);
    players.SetItemIndex(2);
    players.RemoveObject(reinterpret_cast<void*>(intptr_t(1)));
    EXPECT_EQ(players.SelectedObject(), reinterpret_cast<void*>(intptr_t(3)));
    players.RemoveObject(nullptr);
    EXPECT_EQ(players.Count(), 3);
    players.Clear();
    EXPECT_EQ(players.SelectedObject(), nullptr);
}

TEST_F(KitListsTest, RemovingByTextSelectsTheFirstRow) {
    struct Case {
        int selected;
        std::string removed;
        int count;           // rows left
        std::string first;   // the first row left, now selected
    } cases[] = {
        {3, "row 1", 4, "row 0"},  // a row before the selection
        {1, "row 3", 4, "row 0"},  // a row after it
        {2, "row 2", 4, "row 0"},  // the selected row itself
        {0, "row 0", 4, "row 1"},
        {4, "row 4", 4, "row 0"},
        {3, "no such row", 5, "row 0"},  // nothing removed: the selection stays
    };
    for (const Case& c : cases) {
        TLTextList plain(nullptr, nullptr);
        TLTextListWSC scrolling(nullptr, Gfx + "arrows/", nullptr);
        TLHorizontalTextList cells(nullptr, nullptr);
        for (TLTextList* l : std::vector<TLTextList*>{&plain, &scrolling, &cells}) {
            Fill(*l, 5);
            l->SetItemIndex(c.selected);
            l->Remove(c.removed);
            EXPECT_EQ(l->Count(), c.count) << c.removed;
            EXPECT_EQ(l->SelectedText(), c.removed == "no such row" ? "row " + std::to_string(c.selected) : c.first)
                << c.removed << " with row " << c.selected << " selected";
        }
        EXPECT_EQ(plain.H, plain.Count() * LineHeight());
    }
    // Later rows of the same text stay; the last row gone leaves the empty selection.
    TLTextList l(nullptr, nullptr);
    l.AddItem("twin");
    l.AddItem("twin");
    l.SetItemIndex(1);
    l.Remove("twin");
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.ItemIndex, 0);
    l.Remove("twin");
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.ItemIndex, 0);
    EXPECT_EQ(l.SelectedObject(), nullptr);
}

TEST_F(KitListsTest, PlainListClicks) {
    std::vector<int> selected;
    TLTextList l([&](uint8_t r) { selected.push_back(r); }, nullptr);
    l.SetPos(100, 100);
    // an empty list selects nothing, even on its corner
    EXPECT_FALSE(l.MouseDown(100, 100, 1));
    EXPECT_TRUE(selected.empty());
    Fill(l, 4);
    const int lh = LineHeight();
    struct Case {
        int16_t y;
        uint8_t button;
        int row;
    } cases[] = {{100, 1, 0}, {static_cast<int16_t>(100 + lh), 1, 1},
                 {static_cast<int16_t>(100 + 4 * lh), 1, 3},  // the bottom edge: the last row
                 {static_cast<int16_t>(100 + 2 * lh + 3), 4, 2}};  // the wheel selects too
    for (const Case& c : cases) {
        EXPECT_TRUE(l.MouseDown(110, c.y, c.button));
        EXPECT_EQ(l.ItemIndex, c.row) << c.y;
        EXPECT_EQ(selected.back(), c.row);
    }
    l.SetEnabled(false);
    EXPECT_FALSE(l.MouseDown(110, 100, 1));
    // a longer text keeps the box width
    const uint16_t w = l.W;
    l.SetText(0, "a much much longer row than before");
    EXPECT_EQ(l.W, w);
    EXPECT_EQ(l.GetText(0), "a much much longer row than before");
    EXPECT_EQ(l.GetText(9), "");
    l.Draw();
    // empty rows (a nameless server, a blank line) render and draw nothing
    const int at = l.AddItem("");
    EXPECT_EQ(l.ItemGraphics[size_t(at)], nullptr);
    l.SetItemIndex(at);
    l.Draw();
    l.SetText(0, "");
    EXPECT_EQ(l.ItemGraphics[0], nullptr);
    l.Draw();
}

TEST_F(KitListsTest, ScrollingWindowTable) {
    TLTextListWSC l(nullptr, Gfx + "arrows/", nullptr);
    l.SetPos(100, 100);
    Fill(l, 8);
    const int lh = LineHeight();
    EXPECT_EQ(l.H, 6 * lh);
    struct Step {
        std::function<bool()> act;
        bool result;
        int top, bottom;
    } steps[] = {
        {[] { return true; }, true, 0, 6},
        {[&] { return l.ScrollDown(); }, true, 1, 7},
        {[&] { return l.ScrollDown(); }, false, 2, 8},
        {[&] { return l.ScrollDown(); }, false, 2, 8},  // at the end: nothing moves
        {[&] { return l.ScrollUp(); }, true, 1, 7},
        {[&] { return l.ScrollUp(); }, false, 0, 6},
        {[&] { return l.ScrollUp(); }, false, 0, 6},
        {[&] { l.SetItemIndex(7); return true; }, true, 2, 8},
        {[&] { l.SetItemIndex(1); return true; }, true, 1, 7},
        {[&] { l.SetItemIndex(4); return true; }, true, 1, 7},  // visible: no move
    };
    int i = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(s.act(), s.result) << "step " << i;
        EXPECT_EQ(l.TopIndex, s.top) << "step " << i;
        EXPECT_EQ(l.BottomIndex, s.bottom) << "step " << i;
        ++i;
    }
}

TEST_F(KitListsTest, KnobTravelsBetweenTheArrows) {
    TLTextListWSC l(nullptr, Gfx + "arrows/", nullptr);
    l.SetPos(100, 100);
    Fill(l, 8);
    const int hm = 16;
    l.Draw();
    EXPECT_EQ(l.KnobRect.y, l.Y + hm);  // at the top
    l.ScrollDown();
    l.ScrollDown();
    l.Draw();
    EXPECT_EQ(l.KnobRect.y, l.Y + hm + (l.H - 3 * hm));  // at the bottom, above the down arrow
    EXPECT_EQ(l.KnobRect.h, hm);
}

TEST_F(KitListsTest, ScrollingListClicks) {
    std::vector<int> selected;
    TLTextListWSC l([&](uint8_t r) { selected.push_back(r); }, Gfx + "arrows/", nullptr);
    l.SetPos(100, 100);
    EXPECT_FALSE(l.MouseDown(140, 100, 1));  // empty: nothing to select
    EXPECT_TRUE(selected.empty());
    Fill(l, 8);
    l.Draw();
    const int lh = LineHeight();
    const int16_t rowX = 140, colX = 105;
    // the wheel scrolls without changing the selection
    l.SetItemIndex(0);
    EXPECT_FALSE(l.MouseDown(rowX, 110, 5));
    EXPECT_EQ(l.TopIndex, 1);
    EXPECT_EQ(l.ItemIndex, 0);
    EXPECT_FALSE(l.MouseDown(rowX, 110, 4));
    EXPECT_EQ(l.TopIndex, 0);
    // the arrows move by one row
    EXPECT_FALSE(l.MouseDown(colX, static_cast<int16_t>(l.Y + l.H - 2), 1));
    EXPECT_EQ(l.TopIndex, 1);
    EXPECT_FALSE(l.MouseDown(colX, static_cast<int16_t>(l.Y + 2), 1));
    EXPECT_EQ(l.TopIndex, 0);
    // the track just below the up arrow puts the window at the top, its end at the bottom
    l.ScrollDown();
    l.MouseDown(colX, static_cast<int16_t>(l.Y + 17), 1);
    EXPECT_EQ(l.TopIndex, 0);
    l.MouseDown(colX, static_cast<int16_t>(l.Y + l.H - 17), 1);
    EXPECT_EQ(l.TopIndex, 2);
    EXPECT_EQ(l.BottomIndex, 8);
    // a row click counts from the top of the window; the bottom edge is the
    // last visible row, never the hidden one below it
    selected.clear();
    EXPECT_TRUE(l.MouseDown(rowX, static_cast<int16_t>(l.Y + lh + 2), 1));
    EXPECT_EQ(l.ItemIndex, 3);
    l.ScrollUp();
    l.ScrollUp();  // window 0..5, rows 6 and 7 hidden
    EXPECT_TRUE(l.MouseDown(rowX, static_cast<int16_t>(l.Y + l.H), 1));
    EXPECT_EQ(l.ItemIndex, 5);
    EXPECT_EQ(selected, std::vector<int>({3, 5}));
}

TEST_F(KitListsTest, ScrollingNeverDividesByZero) {
    TLTextListWSC l(nullptr, Gfx + "arrows/", nullptr);
    l.SetPos(100, 100);
    EXPECT_TRUE(l.ScrollToY(150));  // no rows at all
    EXPECT_EQ(l.TopIndex, 0);
    Fill(l, 1);  // a box lower than two knobs
    EXPECT_TRUE(l.ScrollToY(120));
    EXPECT_EQ(l.TopIndex, 0);
    Fill(l, 5);  // exactly as many rows as the window
    l.Draw();
    EXPECT_TRUE(l.ScrollToY(400));
    EXPECT_EQ(l.TopIndex, 0);
    EXPECT_EQ(l.BottomIndex, 6);
    l.SetRows(3);
    EXPECT_EQ(l.H, 3 * LineHeight());
    EXPECT_EQ(l.BottomIndex - l.TopIndex, 3);
    l.Delete(0);
    l.Delete(0);
    l.Delete(0);
    l.Delete(0);
    EXPECT_EQ(l.BottomIndex, 2);
    EXPECT_EQ(l.H, 2 * LineHeight());
    l.Draw();
}

TEST_F(KitListsTest, ChatWrapTable) {
    TLChatList chat(nullptr, Gfx + "arrows/", nullptr);
    chat.SetPos(100, 100);
    chat.AddItem("x");  // sets the wrap width
    const uint16_t w = chat.W;
    ASSERT_EQ(w, 343);
    // words as wide as 60 % of the list, so that the second overflows
    std::string word;
    while (TextWidthOf(word + "a") <= w * 6 / 10) word += "a";
    std::string noSpaces(60, 'm');
    std::string accents;
    for (int i = 0; i < 60; ++i) accents += "\xC3\xA9";
    struct Case {
        std::string text;
        std::vector<std::string> rows;  // empty: check widths and bytes only
        size_t count;
    } cases[] = {
        {word + " " + word, {word, word}, 2},
        {"", {}, 0},
        {"     ", {}, 0},                         // only spaces: no rows
        {word + "     " + word, {}, 2},
        {noSpaces, {}, 0},                        // cut at the overflowing bytes
        {accents, {}, 0},                         // never inside a character
    };
    for (const Case& c : cases) {
        chat.WrapText(c.text);
        if (!c.rows.empty()) EXPECT_EQ(chat.Lines, c.rows);
        if (c.count) EXPECT_EQ(chat.Lines.size(), c.count);
        std::string joined;
        for (const std::string& line : chat.Lines) {
            EXPECT_FALSE(line.empty());
            EXPECT_NE(line.find_first_not_of(' '), std::string::npos);
            EXPECT_LE(TextWidthOf(line), w);
            EXPECT_TRUE(ValidUtf8(line));
            joined += line;
        }
        if (c.text == noSpaces || c.text == accents) {
            EXPECT_GT(chat.Lines.size(), 1u);
            EXPECT_EQ(joined, c.text);
        }
    }
}

// The wrap, one character at a time: the line plus each next character is
// measured, and the first that does not fit breaks the line.
static std::vector<std::string> WrapOneByOne(const std::string& text, uint16_t w) {
    std::vector<std::string> lines;
    const auto keep = [&](const std::string& line) {
        if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
    };
    std::string cur;
    size_t spaceAt = std::string::npos;
    for (size_t i = 0; i < text.size();) {
        const size_t n = static_cast<size_t>(Utf8CharLength(text, i));
        const std::string ch = text.substr(i, n);
        i += n;
        if (ch == " ") spaceAt = cur.size();
        const std::string candidate = cur + ch;
        if (TextWidthOf(candidate) <= w) {
            cur = candidate;
        } else if (spaceAt != std::string::npos) {
            keep(candidate.substr(0, spaceAt));
            cur = candidate.substr(spaceAt + 1);
            spaceAt = std::string::npos;
            if (TextWidthOf(cur) > w && cur.size() > n) {
                keep(cur.substr(0, cur.size() - n));
                cur = ch;
            }
        } else {
            keep(cur);
            cur = ch;
        }
    }
    keep(cur);
    return lines;
}

TEST_F(KitListsTest, ChatWrapsLongTextsLikeMeasuringEveryCharacter) {
    TLChatList chat(nullptr, Gfx + "arrows/", nullptr);
    chat.SetPos(100, 100);
    chat.AddItem("x");
    const uint16_t w = chat.W;
    std::string words, tight, mixed;
    for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i * 37 % 1000) + (i % 5 ? " " : "  ");
    for (int i = 0; i < 300; ++i) tight += (i % 7 == 6) ? ' ' : static_cast<char>('a' + i % 26);
    for (int i = 0; i < 80; ++i) mixed += (i % 3 ? "\xC3\xA9W" : " \xD7\x90 ");
    const std::string texts[] = {
        words, tight, mixed, std::string(255, 'W'), std::string(255, ' ') + "x", "a " + std::string(200, 'i'),
        std::string(100, 'm') + " " + std::string(3, 'm'), "\xE2\x80\x94" + std::string(120, '.') + " \xFF\xFE end",
    };
    for (const std::string& text : texts) {
        chat.WrapText(text);
        EXPECT_EQ(chat.Lines, WrapOneByOne(text, w)) << text;
    }
}

TEST_F(KitListsTest, ChatKeepsTheNewestRowsInView) {
    TLChatList chat(nullptr, Gfx + "arrows/", nullptr);
    chat.SetPos(100, 100);
    EXPECT_EQ(chat.AddItem(""), -1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(chat.AddItem("line " + std::to_string(i)), i);
    EXPECT_EQ(chat.BottomIndex, 9);
    EXPECT_EQ(chat.TopIndex, 3);
    EXPECT_EQ(chat.ItemIndex, 8);
    EXPECT_EQ(chat.H, 6 * LineHeight());
    chat.ScrollUp();
    chat.ScrollUp();
    EXPECT_EQ(chat.AddItem(""), -1);  // even an empty text brings the newest back
    EXPECT_EQ(chat.TopIndex, 3);
    EXPECT_FALSE(chat.ShowSelection);
    chat.Draw();
}

TEST_F(KitListsTest, PersonTextsReadRightAndStayInTheirColumn) {
    const std::string shalom = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";  // as typed
    const std::string molash = "\xd7\x9d\xd7\x95\xd7\x9c\xd7\xa9";  // as read
    const std::string mark = "\xe2\x80\xa6";
    const std::string wide = "[*] Kanalarbeiterin " + std::string(20, 'W');
    const std::string hebrew = "[ ] " + shalom + " " + shalom + " " + shalom + " " + shalom;
    TLTextList plain(nullptr, nullptr);
    TLTextListWSC scrolling(nullptr, Gfx + "arrows/", nullptr);
    for (TLTextList* list : {&plain, static_cast<TLTextList*>(&scrolling)}) {
        SCOPED_TRACE(list == &plain ? "plain" : "scrolling");
        list->Color = TLColor{200, 200, 200, 0};
        list->PersonTexts = true;
        list->ColumnWidth = 150;
        list->SetPos(350, 300);
        const int up = list == &scrolling ? 16 : 0;
        const int room = ScaleX(150) - up;
        for (const std::string& t : {"[*] " + shalom, wide, hebrew}) list->AddItem(t);
        // the texts stay whole; only the drawing is cut
        EXPECT_EQ(list->GetText(1), wide);
        EXPECT_EQ(list->GetText(2), hebrew);
        EXPECT_TRUE(DrawnAs(list->ItemGraphics[0], molash + " [*]", list->Color));
        EXPECT_LE(list->W, ScaleX(150));
        // a cut row is a whole-character beginning with the mark behind it,
        // the longest that fits; a right-to-left one keeps its start on the
        // right and shows the mark on its left
        const auto cutAs = [&](int row, const std::string& text, bool rightToLeft) {
            std::vector<size_t> ends;
            for (size_t i = 0; i < text.size(); i += size_t(Utf8CharLength(text, i))) ends.push_back(i);
            for (size_t k = ends.size(); k-- > 0;) {
                const std::string logical = text.substr(0, ends[k]) + mark;
                const std::string drawn =
                    VisualText(logical, rightToLeft ? TTextDirection::RightToLeft : TTextDirection::LeftToRight);
                if (TextWidthOf(drawn) > room) continue;
                return DrawnAs(list->ItemGraphics[size_t(row)], drawn, list->Color);
            }
            return false;
        };
        EXPECT_TRUE(cutAs(1, wide, false));
        EXPECT_TRUE(cutAs(2, hebrew, true));
    }

    // a chat line wraps as it is typed; every row reads the way the line runs
    TLChatList chat(nullptr, Gfx + "arrows/", nullptr);
    chat.Color = TLColor{200, 200, 200, 0};
    chat.PersonTexts = true;
    chat.SetPos(59, 564);
    std::string line = "Dana: " + shalom;
    for (int i = 0; i < 30; ++i) line += " " + shalom;
    chat.AddItem(line);
    ASSERT_GE(chat.Count(), 2);
    EXPECT_EQ(chat.GetText(0).substr(0, 6), "Dana: ");
    for (int i = 0; i < chat.Count(); ++i) {
        EXPECT_TRUE(DrawnAs(chat.ItemGraphics[size_t(i)], VisualText(chat.GetText(i), TTextDirection::LeftToRight),
                            chat.Color))
            << i;
        EXPECT_LE(chat.Items[size_t(i)].Width, chat.W);
    }
    // "Dana" starts the first row on the left, the words read from the right
    EXPECT_TRUE(DrawnAs(chat.ItemGraphics[1], VisualText(chat.GetText(1)), chat.Color));
}

TEST_F(KitListsTest, HorizontalCells) {
    std::vector<int> selected;
    TLHorizontalTextList h([&](uint8_t r) { selected.push_back(r); }, nullptr);
    const uint16_t lh = LineHeight();
    EXPECT_EQ(h.H, lh);
    EXPECT_EQ(h.Spacing, 10);
    h.SetPos(100, 100);
    EXPECT_FALSE(h.MouseDown(100, 100, 1));  // empty
    h.AddItem("Controls");
    h.AddItem("Video");
    h.AddItem("Sound");
    const int cell = h.CellWidth + h.Spacing;
    EXPECT_EQ(h.W, 3 * cell);
    EXPECT_TRUE(h.MouseDown(static_cast<int16_t>(100 + cell + 1), 105, 1));
    EXPECT_EQ(h.ItemIndex, 1);
    EXPECT_TRUE(h.MouseDown(static_cast<int16_t>(100 + 3 * cell), 105, 1));  // the right edge
    EXPECT_EQ(h.ItemIndex, 2);
    EXPECT_EQ(selected, std::vector<int>({1, 2}));
    const int32_t widest = h.CellWidth;
    h.Delete(0);
    EXPECT_EQ(h.H, lh);
    EXPECT_EQ(h.ItemIndex, 1);
    h.Clear();
    h.AddItem("a");
    EXPECT_EQ(h.CellWidth, widest);  // the cells keep the widest width seen
    EXPECT_EQ(h.H, lh);
    h.Draw();
}

}  // namespace
}  // namespace zf::kittest
