// Pavings of the configuration space written for other programs: the image
// as PNG, the final boxes as vector drawings (SVG, PDF) and as a CSV list,
// and the file formats chosen by a file name's extension. Everything goes
// through cairo's image, SVG and PDF surfaces (the BMP codec stays the
// component layer's). Nothing here needs a display.
#pragma once

#include "PngWriter.h"
#include "PavingObservers.h"
#include "Sivia.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class PavingFormat { Bmp, Png, Svg, Pdf };

// The format a file name asks for by its extension (".bmp", ".png", ".svg",
// ".pdf", in any letter case); none for any other name.
std::optional<PavingFormat> PavingFormatOfName(const std::string& fileName);

// The unit of the angles on a drawing's axes.
enum class AngleUnit { Degrees, Radians };

// What a vector drawing says about its paving: its title, the unit of its
// axes, and the program named as the document's creator (empty: Quellor
// and its version).
struct PavingCaption {
    double ceiling = 0.0;
    double precision = 0.0;
    AngleUnit unit = AngleUnit::Degrees;
    std::string creator{};
    // The scene's name (none for the built-in scene), and whether it has a
    // ceiling: the title names the one, and the ceiling only when there is
    // one.
    std::string sceneName{};
    bool ceilingEnabled = true;
};

// The geometry of the vector drawings, in points: the axes' extent (both
// angles from -pi to pi) is a square of kVectorPlotSide points whose
// top-left corner is at (kVectorPlotLeft, kVectorPlotTop). The side is a
// power of two, so a bound k * 2pi / 2^n of a bisected box lies on a whole
// multiple of 2^(8 - n) points and the drawing's coordinates (kept in
// 1/256 of a point) hold it exactly down to 2^16 parts of the range.
constexpr int kVectorPlotSide = 256;
// Left of the plot: the second angle's tick labels and its axis title.
constexpr int kVectorPlotLeft = 64;
// Above the plot: the title and the line under it.
constexpr int kVectorPlotTop = 48;
// Right of the plot: room for half of the last tick label.
constexpr int kVectorPlotRight = 24;
constexpr int kVectorPageWidth = kVectorPlotLeft + kVectorPlotSide + kVectorPlotRight;
// Below the plot: the first angle's tick labels and title, the legend and a
// margin.
constexpr int kVectorBelowPlot = 76;
constexpr int kVectorPageHeight = kVectorPlotTop + kVectorPlotSide + kVectorBelowPlot;
// Box outlines are this wide, in points; a box narrower or lower on the page
// than kVectorOutlinedBoxMin is drawn without an outline, since its outline
// would cover it and its neighbours (at fine precisions, the boundary).
constexpr double kVectorOutlineWidth = 0.35;
constexpr double kVectorOutlinedBoxMin = 3 * kVectorOutlineWidth;

// Draws the final boxes of a paving as a one-page vector document (format Svg or Pdf): one
// rectangle per box at its bounds, filled and outlined in its row's colours
// (unless too small, see above), the axes with ticks, labels and titles in
// the caption's unit, the title and a legend of the three colours. A PDF
// carries the title and the creator as metadata. Raises std::runtime_error
// when cairo cannot, std::invalid_argument for a raster format.
std::vector<std::uint8_t> EncodeVectorPaving(PavingFormat format, const Paving& boxes, const PavingCaption& caption);

// Lets go of the fonts cairo keeps after drawing text (for a program that is
// done with cairo: no cairo object may be alive). Run before exit, so that
// a leak check sees only the program's own memory.
void ReleaseExportCaches();

// The boxes as CSV: a header line, then one line per box with the bounds of
// both angles to 17 significant digits and the verdict (in, out, undecided).
std::string PavedBoxesCsv(const Paving& boxes);
