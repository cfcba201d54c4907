/*
 * Implements labels, text and image buttons, a frame animation and a text that types itself in.
 * The image widgets count their numbered files, load them and join the widget list last, so a
 * failed load leaves no entry there. Place turns design coordinates into screen pixels, fixes the
 * size and makes the widget visible. For the animated buttons, MouseMove chooses the direction of
 * the animation, Update advances Frame by the clock, and Draw shows whatever Frame points to. Each
 * widget frees the pictures it loaded or rendered in its destructor.
 */
#include "ui/widgets.h"

#include <algorithm>

#include "platform/osfiles.h"
#include "shell/config.h"
#include "shell/scaling.h"
#include "shell/texts.h"

namespace zf {

namespace {

constexpr int SoundHover = 7;
constexpr int SoundClick = 8;

// Replaces a caption picture: the old one goes first; an empty text keeps none.
void RenderCaption(TLGraphic*& picture, const std::string& text, TLColor color) {
    FreeUiGraphic(picture);
    picture = RenderUiText(text, color);
}

// Where a caption goes over an image button: centred, offset, never left of or
// above the screen's edge.
void DrawButtonCaption(TLGraphic* picture, int32_t x, int32_t y, int32_t w, int32_t h,
                       int16_t dx, int16_t dy) {
    if (!picture) return;
    // A picture 80 wide on a button 200 wide at x 100 starts at 100 + 100 - 40 = 160, before the
    // offset. The height comes from the line height rather than the picture, so captions share one
    // line.
    int32_t cx = x + w / 2 - picture->Width / 2 + dx;
    int32_t cy = y + h / 2 - LineHeight() / 2 + dy;
    BlitAt(picture, std::max(cx, 0), std::max(cy, 0));
}

void BlitFrame(TLGraphic* frame, const TLRect& r) {
    if (!frame || !Blitter || !Screen) return;
    const TLRect copy = r;
    Blitter->Blit(frame, Screen, nullptr, &copy);
}

}  // namespace

// Counts consecutive files from first and stops at the first gap: with button0, button1 and
// button3 present, the result is 2.
int CountFrameFiles(const std::string& path, const std::string& stem, int first) {
    int n = first;
    while (n < 10000 && FileExists(FrameFile(path, stem, n))) ++n;
    return n - first;
}

std::string FrameFile(const std::string& path, const std::string& stem, int n) {
    return path + stem + std::to_string(n) + ".png";
}

// Callers have no fallback after this call and go on to use the frames, so they depend on it not
// returning.
void FrameFileMissing(const std::string& file) { FatalError("ERROR: File not found: " + file); }

TLGraphic* LoadKitImage(const std::string& file) {
    if (!FileExists(file)) FrameFileMissing(file);
    return Blitter->LoadGraphic(file);
}

// --- TLLabel

TLLabel::TLLabel(TLWidGetList* list) {
    if (list) list->Add(this);
}

TLLabel::~TLLabel() { FreeUiGraphic(CaptionGraphic); }

void TLLabel::Place(int16_t x, int16_t y, const std::string& caption) {
    ScalePoint(x, y);
    X = x;
    Y = y;
    Caption = caption;
    // The colour is fixed in the picture at this point, so Color has to be set before Place.
    RenderCaption(CaptionGraphic, caption, Color);
    W = TextWidthOf(caption);
    H = LineHeight();
    Visible = true;
}

bool TLLabel::MouseDown(int16_t x, int16_t y, uint8_t) { return IsInside(x, y); }

void TLLabel::Draw() {
    if (Visible && CaptionGraphic) BlitFrame(CaptionGraphic, Rect());
}

// --- TLButton

TLButton::TLButton(uint8_t id, TLWidgetEvent onClick, TLWidGetList* list)
    : OnClick(std::move(onClick)) {
    ID = id;
    if (list) list->Add(this);
}

TLButton::~TLButton() { FreeUiGraphic(CaptionGraphic); }

void TLButton::Place(int16_t x, int16_t y, const std::string& caption, bool asIs) {
    // With asIs the caller passes screen pixels, which must not be scaled a second time.
    if (!asIs) ScalePoint(x, y);
    X = x;
    Y = y;
    H = LineHeight();
    W = TextWidthOf(caption);
    SetCaption(caption);
    Visible = true;
}

void TLButton::SetCaption(const std::string& caption) {
    Caption = caption;
    // An empty caption keeps the former width, so clearing the text does not shrink the button to
    // nothing.
    if (!caption.empty()) W = TextWidthOf(caption);
    RenderCaption(CaptionGraphic, caption, Color);
}

bool TLButton::MouseDown(int16_t x, int16_t y, uint8_t) {
    if (!IsInside(x, y)) return false;
    if (OnClick) OnClick(ID);
    return true;
}

void TLButton::Draw() {
    if (!Visible || !CaptionGraphic) return;
    BlitAt(CaptionGraphic, X + (W - CaptionGraphic->Width) / 2, Y);
}

// --- TLBitButton

TLBitButton::TLBitButton(uint8_t id, TLWidgetEvent onClick, const std::string& path,
                         TLWidGetList* list)
    : OnClick(std::move(onClick)) {
    ID = id;
    // FrameCount is a single byte, so files beyond the 255th are ignored.
    const int count = std::min(CountFrameFiles(path, "button", 0), 255);
    if (count == 0) FrameFileMissing(FrameFile(path, "button", 0));
    FrameCount = static_cast<uint8_t>(count);
    // join the list only once the frames are there: a fatal error above leaves
    // no half-built widget behind in it
    for (int n = 0; n < count; ++n) Frames.push_back(LoadKitImage(FrameFile(path, "button", n)));
    // Frame 0 sets the size for the whole set; Draw puts the other frames into the same rectangle.
    W = static_cast<uint16_t>(Frames[0]->Width);
    H = static_cast<uint16_t>(Frames[0]->Height);
    if (list) list->Add(this);
}

TLBitButton::~TLBitButton() {
    for (TLGraphic*& f : Frames) FreeUiGraphic(f);
    FreeUiGraphic(CaptionGraphic);
}

void TLBitButton::Place(int16_t x, int16_t y, const std::string& caption, bool asIs) {
    if (!asIs) ScalePoint(x, y);
    X = x;
    Y = y;
    SetCaption(caption);
    W = static_cast<uint16_t>(Frames[0]->Width);
    H = static_cast<uint16_t>(Frames[0]->Height);
    Visible = true;
}

void TLBitButton::SetCaption(const std::string& caption) {
    // the message box sets its caption at every frame: render only on a change
    const bool sameColor = CaptionColor.R == Color.R && CaptionColor.G == Color.G &&
                           CaptionColor.B == Color.B && CaptionColor.A == Color.A;
    // An empty caption has no picture, so a missing picture calls for rendering only when there is
    // text. The colour is compared as well, since a new colour needs a new picture even for the
    // same words.
    if (caption == Caption && sameColor && (CaptionGraphic || caption.empty())) return;
    Caption = caption;
    CaptionColor = Color;
    RenderCaption(CaptionGraphic, caption, Color);
}

// Without HoverMode, leaving the button snaps it back to frame 0. With it, leaving plays the
// frames backward from the current one, and coming back turns the run forward again from wherever
// it stands. A forward run starts only at frame 0, so a button resting on its last frame does not
// restart while the mouse moves over it.
bool TLBitButton::MouseMove(int16_t x, int16_t y) {
    TLComponent::MouseMove(x, y);
    const bool inside = IsInside(x, y);
    if (!HoverMode) {
        if (inside) {
            if (Frame == 0) Animating = true;
        } else if (Animating || Frame != 0) {
            Animating = false;
            Frame = 0;
        }
    } else if (inside) {
        Reverse = false;
        if (Frame == 0) Animating = true;
    } else {
        if (!Reverse && Frame != 0) {
            Reverse = true;
            // The backward run has already reached frame 0, so it can end here without waiting for
            // Update.
            Animating = true;
        } else if (Reverse && Animating && Frame == 0) {
            Animating = false;
            Frame = 0;
            Reverse = false;
        }
    }
    return inside;
}

void TLBitButton::Update() {
    if (!Animating) return;
    const uint32_t now = UiGetTicks();
    // The unsigned difference stays right when the tick counter wraps: from 4294967290 to 10 is 16
    // ms. Frame 0 does not wait, so a hover shows its effect at once.
    if (Frame != 0 && static_cast<int64_t>(static_cast<uint32_t>(now - LastStep)) < StepMs) return;
    LastStep = now;
    if (Frame == 0 && !Reverse) PlayUiSound(SoundHover);
    Frame += Reverse ? -1 : 1;
    if (Reverse) {
        if (Frame < 0) {
            Animating = false;
            Frame = 0;
        }
    } else if (Frame >= FrameCount) {
        // With ten frames and LoopFrame 4, the step after frame 9 returns to 4. A negative
        // LoopFrame rests on the last frame, and a loop start beyond a short set falls back to its
        // last frame.
        if (LoopFrame >= 0) {
            Frame = std::min<int32_t>(LoopFrame, FrameCount - 1);
        } else {
            Animating = false;
            Frame = FrameCount - 1;
        }
    }
}

bool TLBitButton::MouseDown(int16_t x, int16_t y, uint8_t) {
    if (!IsInside(x, y)) return false;
    PlayUiSound(SoundClick);
    // The state is reset before the callback, so whatever OnClick changes on this widget is not
    // overwritten afterwards.
    Frame = 0;
    Animating = false;
    if (OnClick) OnClick(ID);
    return true;
}

void TLBitButton::Draw() {
    if (!Visible || FrameCount == 0) return;
    const int32_t f = std::clamp<int32_t>(Frame, 0, FrameCount - 1);
    BlitFrame(Frames[static_cast<size_t>(f)], Rect());
    DrawButtonCaption(CaptionGraphic, X, Y, W, H, CaptionDX, CaptionDY);
}

// --- TLDoubleButton

TLDoubleButton::TLDoubleButton(uint8_t id, TLWidgetEvent onClick, const std::string& path,
                               TLWidGetList* list)
    : OnClick(std::move(onClick)) {
    ID = id;
    // The left half decides how many frames are needed. If double01 to double05 exist but the
    // right half ends at double13, the error names double14; surplus right frames are ignored.
    const int k = CountFrameFiles(path, "double0", 1);
    if (k == 0) FrameFileMissing(FrameFile(path, "double0", 1));
    const int right = CountFrameFiles(path, "double1", 1);
    if (right < k) FrameFileMissing(FrameFile(path, "double1", right + 1));
    TLGraphic* base = LoadKitImage(path + "double00.png");
    for (int h = 0; h < 2; ++h) {
        // Both halves hold the same base picture at index 0, so frame 0 looks alike whichever half
        // is active.
        Frames[h].push_back(base);
        for (int n = 1; n <= k; ++n)
            Frames[h].push_back(LoadKitImage(FrameFile(path, h == 0 ? "double0" : "double1", n)));
    }
    W = static_cast<uint16_t>(base->Width);
    H = static_cast<uint16_t>(base->Height);
    // The value 2 stands for neither half.
    HeldHalf = 2;
    if (list) list->Add(this);
}

TLDoubleButton::~TLDoubleButton() {
    // The shared base is skipped in this loop and freed once below; freeing it through both halves
    // would release it twice.
    for (auto& half : Frames)
        for (size_t n = 1; n < half.size(); ++n) FreeUiGraphic(half[n]);
    if (!Frames[0].empty()) FreeUiGraphic(Frames[0][0]);
    for (TLGraphic*& c : CaptionGraphics) FreeUiGraphic(c);
}

void TLDoubleButton::Place(int16_t x, int16_t y, const std::string& left,
                           const std::string& right) {
    ScalePoint(x, y);
    X = x;
    Y = y;
    Captions = {left, right};
    for (int i = 0; i < 2; ++i) RenderCaption(CaptionGraphics[i], Captions[i], Color);
    W = static_cast<uint16_t>(Frames[0][0]->Width);
    H = static_cast<uint16_t>(Frames[0][0]->Height);
    Visible = true;
}

void TLDoubleButton::Reset() {
    HeldHalf = 2;
    Frame = 0;
    Animating = {false, false};
    // a backward run that was cut off does not carry over into the next run
    Reverse = false;
}

bool TLDoubleButton::MouseMove(int16_t x, int16_t y) {
    const bool wasLeft = LeftHalf;
    const bool wasOver = MouseOver;
    LeftHalf = (x - X) < W / 2;
    const bool inside = TLComponent::MouseMove(x, y);
    if (inside) {
        // Crossing the middle without leaving the button is reported as an entry too.
        if (wasOver && LeftHalf != wasLeft && OnMouseEnter) OnMouseEnter(this);
        if (x > X + W / 2) {
            // The halves share one Frame, so progress made on the other half is dropped before
            // this one starts from the base picture.
            if (HeldHalf == 0 || Animating[0]) Reset();
            if (Frame == 0) Animating[1] = true;
        } else {
            if (HeldHalf == 1 || Animating[1]) Reset();
            if (Frame == 0) Animating[0] = true;
        }
    } else if (Frame != 0) {
        // Leaving plays the last active half backward in HoverMode; otherwise the base picture
        // returns at once.
        if (HoverMode) {
            Reverse = true;
            Animating[static_cast<size_t>(AnimHalf)] = true;
        } else {
            Reset();
        }
    }
    return inside;
}

// Advances one half by at most one frame. Frame and LastStep are shared by both halves, which
// works because MouseMove resets a run on the other half before starting a new one. AnimHalf
// records whose pictures Draw must take. The run stops at either end, frame k going forward or
// frame 0 going backward.
void TLDoubleButton::StepHalf(int half, uint32_t now) {
    if (!Animating[static_cast<size_t>(half)]) return;
    if (Frame != 0 && static_cast<int64_t>(static_cast<uint32_t>(now - LastStep)) < StepMs) return;
    const int32_t k = FramesPerHalf();
    AnimHalf = half;
    LastStep = now;
    if (Frame == 0 && !Reverse) PlayUiSound(SoundHover);
    Frame = std::clamp<int32_t>(Frame + (Reverse ? -1 : 1), 0, k);
    if (Frame >= k) {
        Animating[static_cast<size_t>(half)] = false;
        HeldHalf = half;
    } else if (Frame <= 0) {
        Reverse = false;
        Animating[static_cast<size_t>(half)] = false;
        HeldHalf = half;
    }
}

void TLDoubleButton::Update() {
    const uint32_t now = UiGetTicks();
    StepHalf(0, now);
    StepHalf(1, now);
}

bool TLDoubleButton::MouseDown(int16_t x, int16_t y, uint8_t) {
    if (!IsInside(x, y)) return false;
    PlayUiSound(SoundClick);
    Frame = 0;
    Animating = {false, false};
    // The right half reports ID + 1, so that number must not be given to another button with the
    // same handler.
    if (OnClick) OnClick(x <= X + W / 2 ? ID : static_cast<uint8_t>(ID + 1));
    return true;
}

void TLDoubleButton::Draw() {
    if (!Visible) return;
    const auto& half = Frames[static_cast<size_t>(std::clamp<int32_t>(AnimHalf, 0, 1))];
    const int32_t f = std::clamp<int32_t>(Frame, 0, static_cast<int32_t>(half.size()) - 1);
    BlitFrame(half[static_cast<size_t>(f)], Rect());
    for (int i = 0; i < 2; ++i) {
        TLGraphic* c = CaptionGraphics[static_cast<size_t>(i)];
        if (!c) continue;
        // The captions sit at one quarter and three quarters of the width, each moved 10 pixels
        // towards the middle. For a width of 400 the centres are at 110 and 290, before the
        // offsets.
        const int32_t cx = X + (W / 4) * (2 * i + 1) + 10 * (1 - 2 * i) - c->Width / 2 +
                           CaptionOffsets[static_cast<size_t>(i)].DX;
        const int32_t cy = Y + H / 2 - LineHeight() / 2 + CaptionOffsets[static_cast<size_t>(i)].DY;
        BlitAt(c, cx, cy);
    }
}

// --- TLSettingsButton

TLSettingsButton::TLSettingsButton(uint8_t id, TLWidgetEvent onClick, const std::string& path,
                                   TLWidGetList* list)
    : OnClick(std::move(onClick)), Path(path) {
    ID = id;
    const int n = std::min(CountFrameFiles(path, "button", 0), 255);
    if (n == 0) FrameFileMissing(FrameFile(path, "button", 0));
    // the last file found only ends the count; one file leaves nothing to draw
    if (n == 1) FrameFileMissing(FrameFile(path, "button", 1));
    FrameCount = n;
    // With six files, button0 to button4 are loaded, slot 5 repeats frame 0 and slot 6 stays null.
    // Draw stops at FrameCount - 1, so the null slot is not reached.
    Frames.assign(static_cast<size_t>(n) + 1, nullptr);
    for (int i = 0; i <= n - 2; ++i)
        Frames[static_cast<size_t>(i)] = LoadKitImage(FrameFile(path, "button", i));
    Frames[static_cast<size_t>(n - 1)] = Frames[0];
    W = static_cast<uint16_t>(Frames[0]->Width);
    H = static_cast<uint16_t>(Frames[0]->Height);
    if (list) list->Add(this);
}

TLSettingsButton::~TLSettingsButton() {
    // The slot at FrameCount - 1 is an alias of frame 0 and must not be freed again.
    for (int i = 0; i <= FrameCount - 2; ++i) FreeUiGraphic(Frames[static_cast<size_t>(i)]);
    FreeUiGraphic(CaptionGraphic);
}

// The constructor insists on two files, so the upper bound here is at least 0. LoopStart is
// clamped to this result in turn, which keeps the start of the loop at or before its end.
int32_t TLSettingsButton::LoopEnd() const { return std::clamp<int32_t>(LoopTo, 0, FrameCount - 2); }

int32_t TLSettingsButton::LoopStart() const {
    return std::clamp<int32_t>(LoopFrom, 0, LoopEnd());
}

void TLSettingsButton::Place(int16_t x, int16_t y, const std::string& caption) {
    // the loop must lie on loaded frames: files 0 .. LoopTo + 1 at least
    if (LoopTo > FrameCount - 2) FrameFileMissing(FrameFile(Path, "button", FrameCount));
    ScalePoint(x, y);
    X = x;
    Y = y;
    Caption = caption;
    RenderCaption(CaptionGraphic, caption, Color);
    W = static_cast<uint16_t>(Frames[0]->Width);
    H = static_cast<uint16_t>(Frames[0]->Height);
    Visible = true;
}

// Frames up to LoopStart form the intro, those from there to LoopEnd repeat while hovered, and the
// rest are the outro, played when the mouse leaves. The examples below use 12 frames with a loop
// from 4 to 8.
bool TLSettingsButton::MouseMove(int16_t x, int16_t y) {
    const bool inside = TLComponent::MouseMove(x, y);
    const int32_t from = LoopStart();
    const int32_t to = LoopEnd();
    if (inside) {
        Animating = true;
        // Coming back at outro frame 9 gives 4 - (9 - 8) = 3, so the intro resumes near its end;
        // from frame 11 it resumes at 1.
        if (Leaving) {
            // the outro position mirrored into the intro, kept on the intro's frames
            Frame = static_cast<uint8_t>(std::clamp<int32_t>(from - (Frame - to), 0, from));
            Leaving = false;
        }
    } else if (Frame > 0 && !Leaving) {
        // Leaving inside the loop jumps to its end, 8, and the outro follows. Leaving at intro
        // frame 3 goes to 12 - 3 = 9, which skips the loop.
        if (Frame >= from)
            Frame = static_cast<uint8_t>(to);
        else
            Frame = static_cast<uint8_t>(std::clamp<int32_t>(FrameCount - Frame, 0, FrameCount - 1));
        Leaving = true;
        Animating = true;
    }
    return inside;
}

void TLSettingsButton::Update() {
    if (!Animating) return;
    const int32_t from = LoopStart();
    const int32_t to = LoopEnd();
    const uint32_t now = UiGetTicks();
    // These frames do not wait, so entering the button or leaving its loop takes effect at the
    // next Update.
    const bool atOnce = Frame == 0 || Frame == from || Frame == to;
    if (!atOnce && static_cast<int64_t>(static_cast<uint32_t>(now - LastStep)) < StepMs) return;
    if (Frame == to && !Leaving && from == to) {
        // a loop of one frame: hold it while hovered
        Animating = false;
        return;
    }
    LastStep = now;
    if (Frame == 0) PlayUiSound(SoundHover);
    // Frame 8 returns to 4 while hovered but passes on to 9 when leaving. The step after 11 ends
    // the run at 0; slot 11 already shows the picture of frame 0, so nothing jumps.
    int32_t next = (Frame == to && !Leaving) ? from : Frame + 1;
    if (next >= FrameCount) {
        next = 0;
        Leaving = false;
        Animating = false;
    }
    Frame = static_cast<uint8_t>(next);
}

bool TLSettingsButton::MouseDown(int16_t x, int16_t y, uint8_t) {
    if (!IsInside(x, y)) return false;
    PlayUiSound(SoundClick);
    Frame = 0;
    Animating = false;
    Leaving = false;
    if (OnClick) OnClick(ID);
    return true;
}

void TLSettingsButton::Draw() {
    if (!Visible) return;
    const int32_t f = std::clamp<int32_t>(Frame, 0, FrameCount - 1);
    BlitFrame(Frames[static_cast<size_t>(f)], Rect());
    DrawButtonCaption(CaptionGraphic, X, Y, W, H, CaptionDX, CaptionDY);
}

// --- TLAnimBlob

TLAnimBlob::TLAnimBlob(const std::string& path, TLWidGetList* list) {
    const int c = CountFrameFiles(path, "anim", 0);
    // the last file found is not shown: at least two files make one frame
    if (c < 2) FrameFileMissing(FrameFile(path, "anim", c));
    // Three files give two frames, anim0 and anim1.
    for (int n = 0; n <= c - 2; ++n) Frames.push_back(LoadKitImage(FrameFile(path, "anim", n)));
    W = static_cast<uint16_t>(Frames[0]->Width);
    H = static_cast<uint16_t>(Frames[0]->Height);
    if (list) list->Add(this);
}

TLAnimBlob::~TLAnimBlob() {
    for (TLGraphic*& f : Frames) FreeUiGraphic(f);
}

void TLAnimBlob::Place(int16_t x, int16_t y) {
    ScalePoint(x, y);
    X = x;
    Y = y;
    W = static_cast<uint16_t>(Frames[0]->Width);
    H = static_cast<uint16_t>(Frames[0]->Height);
    // The last step's time stays: a run placed long after it steps at once.
    Running = true;
    Visible = true;
}

// Frame is left alone, so the run goes back from the picture now shown; at frame 0 it ends with
// the next step.
void TLAnimBlob::PlayBackward() {
    Backward = true;
    Running = true;
}

void TLAnimBlob::Update() {
    if (!Running) return;
    const uint32_t now = UiGetTicks();
    if (static_cast<int64_t>(static_cast<uint32_t>(now - LastStep)) < StepMs) return;
    LastStep = now;
    Frame += Backward ? -1 : 1;
    // The run ends one step after its final picture appears. With five frames, frame 4 is shown
    // for a full step, then 5 is set back to 4 and Running goes off.
    const int32_t last = static_cast<int32_t>(Frames.size()) - 1;
    if (Frame > last) {
        Frame = last;
        Running = false;
    } else if (Frame < 0) {
        Frame = 0;
        Running = false;
    }
}

void TLAnimBlob::Draw() {
    if (!Visible || Frames.empty()) return;
    const int32_t f = std::clamp<int32_t>(Frame, 0, static_cast<int32_t>(Frames.size()) - 1);
    BlitFrame(Frames[static_cast<size_t>(f)], Rect());
}

// --- TLAnimText

TLAnimText::TLAnimText(TLWidGetList* list) {
    Color.R = 200;
    Color.G = 200;
    Color.B = 200;
    if (list) list->Add(this);
}

TLAnimText::~TLAnimText() { FreeUiGraphic(TextGraphic); }

void TLAnimText::Start(int16_t x, int16_t y, const std::string& text, int32_t delay) {
    Text = text;
    StartDelay = delay;
    // every start types the text in anew
    Shown.clear();
    // NextPos counts bytes from 1, so Update subtracts 1 to index the string.
    NextPos = 1;
    FreeUiGraphic(TextGraphic);
    // The whole text is rendered once; Draw uncovers it from the left as Shown grows, which saves
    // rendering again for each character.
    TextGraphic = RenderUiText(text, Color);
    ScalePoint(x, y);
    X = x;
    Y = y;
    H = LineHeight();
    W = TextWidthOf(text);
    StartTime = UiGetTicks();
    Visible = true;
}

void TLAnimText::Update() {
    if (!Enabled || Complete()) return;
    const uint32_t now = UiGetTicks();
    if (static_cast<int64_t>(static_cast<uint32_t>(now - StartTime)) <= StartDelay) return;
    // Characters come more than 30 ms apart and at most one per Update, so a late call does not
    // catch up with several.
    if (static_cast<uint32_t>(now - LastChar) <= 30) return;
    const size_t pos = static_cast<size_t>(NextPos - 1);
    // A character may take several bytes and is added whole: after a first character of two bytes,
    // NextPos goes from 1 to 3.
    const int n = Utf8CharLength(Text, pos);
    Shown.append(Text, pos, static_cast<size_t>(n));
    NextPos += n;
    LastChar = now;
}

void TLAnimText::Draw() {
    if (!Visible || Shown.empty() || !TextGraphic) return;
    // The measured width is limited to the picture's, so the source rectangle stays inside it.
    // Source and target have the same size, so the text is not stretched.
    const uint16_t w = std::min<uint16_t>(TextWidthOf(Shown), static_cast<uint16_t>(TextGraphic->Width));
    const TLRect src = MakeRect(0, 0, w, H);
    const TLRect dst = MakeRect(X, Y, w, H);
    if (Blitter && Screen) Blitter->Blit(TextGraphic, Screen, &src, &dst);
}

}  // namespace zf
