#pragma once
// The single-player set-up screen and the list of level files.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/baseform.h"

namespace zf {

class TLTextList;
class TLTextListWSC;
class TLBitButton;
class TLEdit;
class TLLabel;
class TLBitList;

// Fills the list widget, the file list and (when given) the number list with
// the level files "level1.xml" .. "level25.xml" found in GameDir: item k of
// each describes the k-th level found. A file that cannot be read is skipped
// with a log line; a level without a name shows "level" + its number.
void LoadLevelList(TLTextList& list, std::vector<std::string>& files,
                   std::vector<std::string>* numbers);

// The frag limit for the text of the frag edit: 1..65535 whatever it holds.
uint16_t FragLimitFromText(const std::string& text);

// The Play plate (ID 1) and the Cancel plate (ID 2) that the single-player
// set-up and the lobby share.
TLBitButton* MakePlayButton(TLWidgetEvent onClick, TLWidGetList* list);
TLBitButton* MakeCancelButton(TLWidgetEvent onClick, TLWidGetList* list);

class TLNewGameForm : public TLBaseForm {
public:
    TLNewGameForm();
    ~TLNewGameForm() override;

    // Shows the screen: 1 Play, 2 Cancel, -2 Escape. Fills GameSetup on every
    // exit.
    int32_t Run();
    // The full path of the selected level file, empty when there is none.
    std::string GetResult() override;

    void ButtonClick(uint8_t id);
    void FragsEnter(uint8_t id);

    // The steps of Run before and after its loop (tests drive the widgets
    // in between).
    void Prepare();
    void FillSetup();

    TLTextList* PlayerCountList = nullptr;
    TLTextListWSC* LevelList = nullptr;
    std::vector<std::string> LevelFiles;
    TLBitButton* PlayButton = nullptr;
    TLBitButton* CancelButton = nullptr;
    TLEdit* FragsEdit = nullptr;
    TLLabel* FragsLabel = nullptr;
    TLLabel* LevelsLabel = nullptr;
    TLLabel* PlayersLabel = nullptr;
    TLLabel* SeparatorLabel = nullptr;
    std::array<TLBitList*, 3> AiToggles{};
    std::array<TLBitList*, 2> AiIcons{};
};

}  // namespace zf
