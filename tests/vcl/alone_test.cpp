// The component layer on its own, with neither a text engine nor a window
// system installed (this program links no display or font library): what
// needs them raises Exception and changes nothing.
#include "Controls.h"

#include <gtest/gtest.h>

TEST(WithoutDesktop, CanvasTextRaisesAndLeavesThePixels)
{
    TBitmap bmp;
    bmp.SetSize(4, 3);
    TCanvas& c = *bmp.Canvas();
    c.Brush()->Color = clWhite;
    c.FillRect(Rect(0, 0, 4, 3));
    // A solid brush would fill the text cell first.
    c.Brush()->Color = clRed;
    EXPECT_THROW(c.TextOut(0, 0, "x"), Exception);
    EXPECT_THROW(c.TextWidth("x"), Exception);
    EXPECT_THROW(c.TextHeight("x"), Exception);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(c.Pixels(x, y), clWhite) << x << "," << y;
}

TEST(WithoutDesktop, AWindowedControlGetsNoWindow)
{
    TCustomPanel panel(nullptr);
    EXPECT_THROW(panel.HandleNeeded(), Exception);
    EXPECT_FALSE(panel.HandleAllocated());
    // Nothing handles what the panel leaves alone, and nothing else needs a window.
    TMessage m{win::WM_ERASEBKGND, 0, 0, 0};
    panel.Dispatch(&m);
    EXPECT_EQ(m.Result, 0);
    panel.Invalidate();
    panel.SetBounds(1, 2, 30, 40);
    panel.SetVisible(false);
    EXPECT_EQ(panel.Canvas()->Pixels(0, 0), -1);
}
