// Saving the window's two views (Ctrl+S): the configuration space as PNG,
// the working space as BMP and, when there is one, the scene as TOML, into
// the current folder under names that give the ceiling, never replacing a
// file; a zoomed view also says which quellor-pave command makes it again.
#pragma once

#include "ArmScene.h"
#include "Controls.h"
#include "Openglpanel.h"
#include "PlaneView.h"

#include <string>

// The part of a saved file's name that gives the ceiling: up to six
// significant digits ("2.3", "3.5", "-0.1").
std::string CeilingInFileName(double ceiling);

// What a save writes, and of what.
struct ViewSaveRequest {
    TImage& image;             // the configuration space
    TOpenGLPanel& panel;       // the working space
    armscene::ArmScene scene;  // as it now stands, its height the ceiling's
    bool withScene;            // a scene to write too (one was given or edited)
    const PlaneView& view;     // the configuration space's view
    double ceiling;
    int mode;
    double precision;  // as given, for the home view
};

// Saves as the request says and gives the text to show: what was saved,
// and where, or why saving failed and what was saved all the same.
std::string SaveViewFiles(const ViewSaveRequest& request);
