// Connects the component layer to the display: windowed controls get their
// windows from WindowBackend and canvases draw text with the installed fonts.
#pragma once

// Installs the window backend and the font text engine into the component
// layer. Called where the windowed layer starts (the application object is
// made); programs that draw text without one call it themselves. Calling it
// again changes nothing.
void InstallDesktop();
