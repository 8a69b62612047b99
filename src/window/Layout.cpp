/*
 * Builds the table of control records for the window once and hands out the same read-only list on
 * every call. Rows give a name, an array index, a kind, a caption, a position and size, and a
 * font, with colours and a fit where needed. Single controls are written out first, then loops add
 * the control arrays.
 */
#include "window/Layout.h"

namespace window {
namespace {

constexpr FontSpec kButtonFont{kGothic, 12, false};
constexpr FontSpec kNameFont{kGothic, 24, false};
// The value boxes are laid out for half-width digits (24 px at 36 pt); the
// substitute faces' digits are wider, so they are narrowed to 80 % to keep a
// three-digit value between the canvas and the degree sign.
constexpr FontSpec kValueFont{kGothic, 36, false, 80};
constexpr FontSpec kDegreeFont{kGothic, 20.25, true};
constexpr int kGrey = 0x404040;
constexpr int kRedText = 0xFF0000;

using K = ControlKind;
using F = Fit;

std::vector<ControlSpec> buildLayout() {
    // An index of -1 marks a control that stands alone; members of an array count from 0.
    std::vector<ControlSpec> t = {
        {"Label1",
         -1,
         K::Label,
         "くさび形の角",
         8,
         8,
         177,
         33,
         {kGothic, 24, true},
         0x00FF00,
         0x008000},
        {"Command5", -1, K::Button, "直線", 232, 8, 57, 33, kButtonFont},
        {"Command3", -1, K::Button, "メモ", 464, 8, 57, 33, kButtonFont},
        {"Label4", 0, K::Label, "太字", 528, 10, 24, 12, {}},
        {"Label4", 1, K::Label, "細字", 528, 27, 24, 12, {}},
        {"Command1", -1, K::Button, "初期画面", 824, 8, 81, 33, kButtonFont},
        {"Command4", -1, K::Button, "方眼", 840, 64, 65, 33, kButtonFont},
        {"Check2", -1, K::Check, "angle", 832, 448, 65, 25, {}},
        {"Check3", -1, K::Check, "nonClear", 832, 544, 73, 25, {}},
        {"Command6", -1, K::Button, "印刷", 840, 584, 65, 33, kButtonFont},
        {"Command2", -1, K::Button, "終了", 824, 640, 81, 33, kButtonFont},
    };
    const char* colours[] = {"赤", "緑", "青", "黒"};
    for (int i = 0; i < 4; ++i)
        t.push_back({"Option2", i, K::Option, colours[i], 296 + 40 * i, 8, 33, 17, {}});
    const char* boxes[] = {"1", "2", "3", "4", "5"};
    for (int i = 0; i < 5; ++i)
        t.push_back({"Check1", i, K::Check, boxes[i], 296 + 32 * i, 24, 25, 17, {}});
    const char* pens[] = {"赤", "緑", "青", "消しゴム"};
    // Two rows share four columns: indices 0 to 3 are the thin pens at y 24, 4 to 7 the thick ones
    // at y 8. Index 6 falls in column 2, so it is the thick blue pen at x 640. The last column is
    // wider for its longer caption.
    for (int i = 0; i < 8; ++i) {
        const int col = i % 4;
        t.push_back({"Option1",
                     i,
                     K::Option,
                     pens[col],
                     560 + 40 * col,
                     i < 4 ? 24 : 8,
                     col == 3 ? 81 : 57,
                     17,
                     {}});
    }
    const char* names[] = {"∠Ａ =", "∠Ｂ =", "∠Ｃ =", "∠Ｄ ="};
    // Kept as tables because the rows are uneven: the name labels step by 80, 80 and then 88.
    const int nameY[] = {112, 192, 272, 360};
    const int nameW[] = {81, 83, 82, 82};
    const int valueX[] = {846, 848, 846, 846};
    const int valueY[] = {144, 224, 304, 392};
    const int degreeY[] = {144, 224, 312, 392};
    for (int i = 0; i < 4; ++i) {
        // D's row is red throughout, name, value and degree sign.
        const int red = i == 3 ? kRedText : -1;
        t.push_back({"Label3", i, K::Label, names[i], 824, nameY[i], nameW[i], 33, kNameFont,
                     i == 3 ? kRedText : kGrey});
        // The caption is only a start value, replaced when CalcAngles first runs. The box ends at
        // x 894, or 896 for B, right beside the degree sign at 896, so it has no room to grow
        // rightwards.
        t.push_back({"Label5", i, K::Label, "33", valueX[i], valueY[i], 48, 48, kValueFont, red, -1,
                     F::KeepRight});
        t.push_back({"Label6", i, K::Label, "°", 896, degreeY[i], i == 1 ? 17 : 9, 17, kDegreeFont,
                     red, -1, F::Fixed});
    }
    const char* examples[] = {"Example1", "Example2", "Example3", "Example4"};
    // The step of 16 is one less than the height of 17, so neighbours overlap by a pixel. The last
    // ends at 537, above Check3 at 544.
    for (int i = 0; i < 4; ++i)
        t.push_back({"Option3", i, K::Option, examples[i], 832, 472 + 16 * i, 73, 17, {}});
    return t;
}

}  // namespace

const std::vector<ControlSpec>& form1Layout() {
    // Built on the first call and never changed, so references into it stay valid while the
    // program runs.
    static const std::vector<ControlSpec> layout = buildLayout();
    return layout;
}

}  // namespace window
