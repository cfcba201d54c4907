#pragma once
// The display widgets: label, text button, the animated image buttons, the
// one-shot frame animation and the typewriter text.
//
// Image widgets load numbered PNG frames from a folder (path ending in "/")
// at construction: "button<n>.png", "double00.png" / "double0<n>.png" /
// "double1<n>.png", "anim<n>.png". Placing takes design coordinates.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/baseform.h"

namespace zf {

// Counts the files Path + Stem + n + ".png" for n = First, First + 1, ...
// while they exist.
int CountFrameFiles(const std::string& path, const std::string& stem, int first);
// The frame file name Path + Stem + n + ".png".
std::string FrameFile(const std::string& path, const std::string& stem, int n);
// Ends the program: "ERROR: File not found: " + file (through FatalError).
[[noreturn]] void FrameFileMissing(const std::string& file);
// Loads a widget picture through Blitter; a missing file ends the program as
// FrameFileMissing says.
TLGraphic* LoadKitImage(const std::string& file);

// A text at a fixed place.
class TLLabel : public TLComponent {
public:
    explicit TLLabel(TLWidGetList* list);
    ~TLLabel() override;

    std::string Caption;
    TLGraphic* CaptionGraphic = nullptr;

    // Design position; W := the caption's width, H := the line height.
    void Place(int16_t x, int16_t y, const std::string& caption);
    void SetVisible(bool value) { Visible = value; }
    bool MouseDown(int16_t x, int16_t y, uint8_t button) override;  // takes clicks inside
    void Draw() override;
};

// A text that can be clicked; no frames, no sound.
class TLButton : public TLComponent {
public:
    TLButton(uint8_t id, TLWidgetEvent onClick, TLWidGetList* list);
    ~TLButton() override;

    TLWidgetEvent OnClick;
    std::string Caption;
    TLGraphic* CaptionGraphic = nullptr;

    // AsIs: x, y are screen pixels; else design points.
    void Place(int16_t x, int16_t y, const std::string& caption, bool asIs = false);
    void SetCaption(const std::string& caption);
    bool MouseDown(int16_t x, int16_t y, uint8_t button) override;
    void Draw() override;
};

// The image button: frames animate while the pointer is over it.
class TLBitButton : public TLComponent {
public:
    TLBitButton(uint8_t id, TLWidgetEvent onClick, const std::string& path, TLWidGetList* list);
    ~TLBitButton() override;

    std::string Caption;
    TLWidgetEvent OnClick;
    uint8_t FrameCount = 0;
    std::vector<TLGraphic*> Frames;
    TLGraphic* CaptionGraphic = nullptr;
    bool Animating = false;
    uint32_t LastStep = 0;
    int32_t Frame = 0;
    bool HoverMode = false;  // leaving plays the run back to frame 0
    bool Reverse = false;
    int32_t StepMs = 50;
    int32_t LoopFrame = -1;  // where a run goes on after the last frame; -1 holds it
    int16_t CaptionDX = 0;
    int16_t CaptionDY = 0;

    void Place(int16_t x, int16_t y, const std::string& caption, bool asIs = false);
    void SetCaption(const std::string& caption);
    bool MouseDown(int16_t x, int16_t y, uint8_t button) override;
    bool MouseMove(int16_t x, int16_t y) override;
    void Update() override;
    void Draw() override;

private:
    TLColor CaptionColor{};  // the colour the caption picture was rendered in
};

// The two-halved image button: the left half clicks with ID, the right half
// with ID + 1; each half has its own frames over the shared "double00.png".
class TLDoubleButton : public TLComponent {
public:
    TLDoubleButton(uint8_t id, TLWidgetEvent onClick, const std::string& path,
                   TLWidGetList* list);
    ~TLDoubleButton() override;

    int32_t StepMs = 50;
    bool HoverMode = false;
    bool Reverse = false;
    std::array<std::string, 2> Captions;
    TLWidgetEvent OnClick;
    bool LeftHalf = false;
    int32_t HeldHalf = 2;  // the half whose last frame stays; 2 none
    int32_t AnimHalf = 0;  // the half whose frames are drawn
    std::array<std::vector<TLGraphic*>, 2> Frames;  // 0..K each; [h][0] shared
    std::array<bool, 2> Animating{};
    std::array<TLGraphic*, 2> CaptionGraphics{};
    uint32_t LastStep = 0;
    int32_t Frame = 0;
    struct TOffset {
        int16_t DX = 0;
        int16_t DY = 0;
    };
    std::array<TOffset, 2> CaptionOffsets{};

    int32_t FramesPerHalf() const { return static_cast<int32_t>(Frames[0].size()) - 1; }  // K
    void Place(int16_t x, int16_t y, const std::string& left, const std::string& right);
    void Reset();
    bool MouseDown(int16_t x, int16_t y, uint8_t button) override;
    bool MouseMove(int16_t x, int16_t y) override;
    void Update() override;
    void Draw() override;

private:
    void StepHalf(int half, uint32_t now);
};

// The image button with intro (0 .. LoopFrom), loop (LoopFrom .. LoopTo, while
// hovered) and outro (LoopTo .. the end); it rests on frame 0.
class TLSettingsButton : public TLComponent {
public:
    TLSettingsButton(uint8_t id, TLWidgetEvent onClick, const std::string& path,
                     TLWidGetList* list);
    ~TLSettingsButton() override;

    TLWidgetEvent OnClick;
    std::string Caption;
    int32_t FrameCount = 0;  // N, the frame files found
    int32_t StepMs = 75;
    std::vector<TLGraphic*> Frames;  // N + 1: 0 .. N-2 loaded, N-1 frame 0 again, N empty
    bool Animating = false;
    uint32_t LastStep = 0;
    uint8_t Frame = 0;
    bool Leaving = false;
    TLGraphic* CaptionGraphic = nullptr;
    int32_t LoopFrom = 0;
    int32_t LoopTo = 0;
    int16_t CaptionDX = 0;
    int16_t CaptionDY = 0;

    // Also checks that the frames reach the loop: too few frames end the
    // program with "File not found" for the first missing file.
    void Place(int16_t x, int16_t y, const std::string& caption);
    bool MouseDown(int16_t x, int16_t y, uint8_t button) override;
    bool MouseMove(int16_t x, int16_t y) override;
    void Update() override;
    void Draw() override;

private:
    std::string Path;
    // LoopFrom and LoopTo as far as the frames allow.
    int32_t LoopStart() const;
    int32_t LoopEnd() const;
};

// A frame animation that runs once per Place or PlayBackward.
class TLAnimBlob : public TLComponent {
public:
    TLAnimBlob(const std::string& path, TLWidGetList* list);
    ~TLAnimBlob() override;

    std::vector<TLGraphic*> Frames;
    bool Backward = false;
    bool Running = false;
    uint32_t LastStep = 0;
    int32_t Frame = 0;
    int32_t StepMs = 100;

    void Place(int16_t x, int16_t y);
    void PlayBackward();
    bool MouseDown(int16_t, int16_t, uint8_t) override { return false; }
    void Update() override;
    void Draw() override;
};

// A text that types itself in, one character every 31 ms or more.
class TLAnimText : public TLComponent {
public:
    explicit TLAnimText(TLWidGetList* list);
    ~TLAnimText() override;

    std::string Text;
    std::string Shown;
    int32_t NextPos = 1;  // 1-based byte position of the next character
    int32_t StartDelay = 0;
    uint32_t LastChar = 0;
    uint32_t StartTime = 0;
    TLGraphic* TextGraphic = nullptr;

    // Begins the reveal anew (after Delay ms) with the given text.
    void Start(int16_t x, int16_t y, const std::string& text, int32_t delay);
    bool Complete() const { return NextPos > static_cast<int32_t>(Text.size()); }
    bool MouseDown(int16_t, int16_t, uint8_t) override { return false; }
    void Update() override;
    void Draw() override;
};

}  // namespace zf
