#pragma once
// The input widgets: slider, check box, one-line edit field, image toggle.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/widgets.h"

namespace zf {

// The slider's event carries its position, an unsigned 16-bit value.
using TLPositionEvent = std::function<void(uint16_t position)>;

// A horizontal slider (the volumes). Position is the knob's offset from the
// bar's left end in screen pixels, 0 .. BarLength.
class TLProgressBar : public TLComponent {
public:
    TLProgressBar(TLPositionEvent onChange, const std::string& knobFile, TLWidGetList* list);
    ~TLProgressBar() override;

    uint16_t Position = 0;
    std::unique_ptr<TLLabel> CaptionLabel;
    int16_t BarLength = 0;  // ScaleX(200)
    TLPositionEvent OnChange;
    int16_t BarHeight = 1;  // ScaleY(5), at least 1
    TLRect BarRect{};
    TLGraphic* Knob = nullptr;

    void Place(int16_t x, int16_t y, const std::string& caption);
    // A value beyond BarLength is ignored; fires nothing.
    void SetPosition(uint16_t value);
    void SetColor(TLColor color) override;
    bool MouseDown(int16_t x, int16_t y, uint8_t button) override;  // never takes the click
    void Draw() override;
};

// A check box with a caption to its right; only the box toggles.
class TLCheckBox : public TLComponent {
public:
    // Loads Folder + "checkon.png" and Folder + "checkoff.png".
    TLCheckBox(TLWidgetEvent onChange, const std::string& folder, TLWidGetList* list);
    ~TLCheckBox() override;

    std::unique_ptr<TLLabel> CaptionLabel;
    TLRect BoxRect{};
    bool Checked = false;
    TLWidgetEvent OnChange;
    TLGraphic* OnImage = nullptr;
    TLGraphic* OffImage = nullptr;

    void Place(int16_t x, int16_t y, const std::string& caption);
    void SetChecked(bool value) { Checked = value; }
    void SetColor(TLColor color) override;
    bool MouseDown(int16_t x, int16_t y, uint8_t button) override;
    void Draw() override;
};

// Input modes of the edit field.
enum : int32_t { emAny = 0, emDigits = 1, emDigitsAndDot = 2 };

// A one-line edit field; the only widget that takes the keyboard focus. It
// reads typed characters from SDL's Unicode key translation. Text is kept in
// typing order and drawn in reading order (a Hebrew name reads right).
class TLEdit : public TLComponent {
public:
    // Mind the order: the list comes before the width (design pixels).
    TLEdit(TLWidgetEvent onEnter, TLWidGetList* list, uint16_t width);
    ~TLEdit() override;

    TLRect CaretRect{};
    std::string Text;
    int16_t PadLeft = 0;
    int16_t PadTop = 0;
    int32_t Mode = emAny;
    TLWidgetEvent OnEnter;  // with ID, when the focus goes with text in the field
    TLGraphic* TextGraphic = nullptr;

    void Place(int16_t x, int16_t y, int32_t mode, const std::string& text);
    // Keeps the longest beginning (whole characters) that fits the box.
    void SetText(const std::string& text);
    // Text as a decimal integer; 0 and the log line "Cannot convert text to
    // numeric" when it is none.
    int32_t AsInteger();
    int16_t DesignWidth() const;
    // True when the character may be typed in the mode (controls and UTF-16
    // surrogates never).
    static bool Accepts(int32_t mode, uint32_t c);

    bool SetFocus(bool value) override;
    bool HandleEvent(const SDL_Event& event) override;
    bool MouseDown(int16_t x, int16_t y, uint8_t button) override;
    void Draw() override;

private:
    bool TextRightToLeft = false;  // Text reads from the right
    void CaretBehindText();
    // Where the caret goes from X: beside the last character typed, as the
    // text is drawn (in reading order).
    int32_t CaretOffset() const;
    // The width of a text as the field draws it.
    static uint16_t DrawnWidth(const std::string& text);
};

// A picture that steps to the next of its images on a click (person or
// computer player).
class TLBitList : public TLComponent {
public:
    TLBitList(const std::vector<std::string>& files, TLWidGetList* list);
    ~TLBitList() override;

    std::vector<TLGraphic*> Images;  // null where a file was missing
    int32_t Index = 0;
    TLWidgetEvent OnClick;  // with the mouse button

    void Place(int16_t x, int16_t y);
    void Next();
    void Reset() { Index = 0; }
    bool MouseDown(int16_t x, int16_t y, uint8_t button) override;
    void Draw() override;
};

}  // namespace zf
