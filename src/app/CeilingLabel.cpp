// The ceiling's label: its text, font and place for any value.
#include "CeilingLabel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The smallest font height, in pixels, the label shrinks to.
constexpr int kSmallestFont = 8;

// A value with `digits` significant digits (1 to 3) as a mantissa, "E" and
// its exponent with neither sign nor leading zeros when positive: "1E6",
// "-2.5E-12". The mantissa is written as the labels write numbers, with the
// user's decimal separator.
AnsiString CompactNumber(double v, int digits)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, v);
    char* e = std::strchr(text, 'e');
    if (!e)
        return LabelNumber(v);  // inf or nan
    const int exponent = std::atoi(e + 1);
    *e = '\0';
    return FloatToStrF(std::strtod(text, nullptr), ffGeneral, digits, 3) + "E" + std::to_string(exponent);
}

}  // namespace

CeilingLabel::CeilingLabel(TLabel& label) : label_(label), left_(label.Left()), fontHeight_(label.Font()->Height) {}

void CeilingLabel::Show(double ceiling, bool enabled, int viewRight, int clientWidth)
{
    label_.Font()->Height = fontHeight_;
    label_.AdjustBounds();
    if (!enabled) {
        label_.SetCaption(AnsiString());
        Place(viewRight, clientWidth);
        return;
    }
    label_.SetCaption(LabelNumber(ceiling));
    const int room = clientWidth - viewRight;
    if (label_.Width() > room)
        label_.SetCaption(CompactNumber(ceiling, 3));
    // Font heights are negative: pixels of the characters themselves.
    while (label_.Width() > room && -label_.Font()->Height > kSmallestFont) {
        ++label_.Font()->Height;
        label_.AdjustBounds();
    }
    for (int digits = 2; digits >= 1 && label_.Width() > room; --digits)
        label_.SetCaption(CompactNumber(ceiling, digits));
    Place(viewRight, clientWidth);
}

void CeilingLabel::Place(int viewRight, int clientWidth)
{
    const int left = std::max(viewRight, std::min(left_, clientWidth - label_.Width()));
    if (left != label_.Left())
        label_.SetLeft(left);
}
