// editors/valueeditor.h: the rules of the value and uncertainty editor without a window: which
// inputs it accepts, what it keeps on OK, its Details layout, the density curve it draws and the
// meta-information text of a coefficient (six pedigree scores and a comment).
#pragma once

#include "numerics/numvector.h"
#include "numerics/special.h"
#include "toolkit/canvas.h"
#include "toolkit/numtext.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a caller gives the value and uncertainty editor and takes back after OK: the dialog's
// caption and fields, and how to read them again from the data after "Edit ..." changed the
// flow (empty: they stay).
struct ValueEditorFields {
    std::string caption = "Edit value and uncertainty";
    std::string flowtext;
    std::string unittext;
    float value = 0;
    bool withuncertainty = false;
    bool withmetainformation = false;
    std::uint8_t distribution = 0;
    float parameter = 0;
    std::string metainformationtext;
    std::function<void(ValueEditorFields&)> reload;
};

// The distribution box: "-", "normal", "uniform", "triangular", "lognormal" (by code 0..4).
const std::vector<std::string>& distributionnames();
// "&Parameter" (code 0 and any unknown code), "&Sigma", "&Width", "&Width", "&Phi".
std::string parameterlabel(int distribution);

// What the two edits hold and what the dialog was given.
struct ValueInputs {
    std::string value;
    std::string parameter;
    bool allowzero = false;
    bool withuncertainty = false;
    int distribution = 0;
};
// Whether OK may be pressed: the value is a finite number above 0 (at least 0 with allowzero);
// with uncertainty and a distribution chosen the parameter is a finite number above 0.
bool valueinputsvalid(const ValueInputs& inputs);

// The number OK stores from an edit: the number it was given when the text is still the one
// shown for it (7 digits would not always give that single back), else the text's number.
// Raises EConvertError for a changed text that is no number.
float keptnumber(const std::string& text, const std::string& showntext, float shownnumber);

// The window by its Details state: which groups show and the least size that holds them.
struct ValueEditorLayout {
    bool uncertaintyvisible = false;
    bool metainformationvisible = false;
    bool flowpropertiesvisible = false;
    bool densityvisible = false;   // the plot beside the groups
    int width = 198;
    int height = 209;
};
ValueEditorLayout valueeditorlayout(bool details, bool withuncertainty, bool withmetainformation, int distribution);

// The density curve of the editor's plot: 1000 points over the window's x range (points where
// the density cannot be evaluated are left out), the vertical marker at the value and the
// world window before its margins. `drawable` is false when the parameters give no density
// (a distribution of no width, a lognormal value not above 0, numbers beyond the single range):
// the plot is then cleared.
struct DensityCurve {
    bool drawable = false;
    std::string title;
    Trectangle window;
    Tnumvector xs;
    Tnumvector ys;
    float markerx = 0;
    float markery = 0;
};
DensityCurve densitycurve(int distribution, float value, float parameter);
// The editor's plot of the curve: title, axes "x" and "f(x)", the curve in the first series
// colour and the marker line in the next, on the window widened by 10% on each side. A curve
// that is not drawable leaves the picture white.
void drawdensity(Canvas& image, const DensityCurve& curve);

// A meta-information text split into its pedigree and its comment. A text that begins with
// "(" and holds a ")" has the pedigree up to that ")" and the comment after it; any other text
// is all comment, with no score given.
struct MetaInformationText {
    Tpedigree pedigree;
    std::string comment;
};
MetaInformationText splitmetainformation(const std::string& text);
std::string joinmetainformation(const Tpedigree& pedigree, const std::string& comment);

// The format box of the meta-information: "None", "EcoSpold", "ELCD". A coefficient with any
// text shows "EcoSpold"; choosing EcoSpold or ELCD gives an empty text a single blank (the
// coefficient then has meta-information) and keeps a text that is there.
const std::vector<std::string>& metaformatnames();
int metaformatstart(const std::string& text);
std::string metatextforformat(const std::string& text);

// One score box of the pedigree dialog: its label and the texts of the scores 1..5 (entry 0 of
// the box is "-").
struct PedigreeRow {
    const char* label;
    std::array<const char*, 5> scores;
};
const std::array<PedigreeRow, 6>& pedigreerows();
