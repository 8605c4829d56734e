// The ceiling's value beside the working-space view: written whole in the
// room between that view and the window's right edge, compactly and in a
// smaller font when the labels' usual form is too wide.
#pragma once

#include "Controls.h"
#include "SysUtils.h"

// A number as the window's labels write it: three significant digits.
inline AnsiString LabelNumber(double v) { return FloatToStrF(v, ffGeneral, 3, 3); }

class CeilingLabel {
public:
    // `label` as the layout placed it: where it starts and its font's height
    // are where every value starts from.
    explicit CeilingLabel(TLabel& label);

    // Shows `ceiling` (nothing when there is no ceiling) between `viewRight`,
    // the working-space view's right edge, and `clientWidth`, the window's.
    // A value that would not fit there (values of a thousand and more take
    // an exponent of three digits: "1E+006") is written compactly ("1E6"),
    // in a smaller font as far as needed to keep the three significant
    // digits of the format, and with fewer digits only when even the
    // smallest font is too wide.
    void Show(double ceiling, bool enabled, int viewRight, int clientWidth);

private:
    // The label grows to the right with its text, as labels do. A value too
    // wide for the room up to the window's right edge moves it left by what
    // is missing, no further than the working-space view's right edge.
    void Place(int viewRight, int clientWidth);

    TLabel& label_;
    int left_;
    int fontHeight_;
};
