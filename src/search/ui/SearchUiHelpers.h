#pragma once

class ctlViewer;

namespace searchui {

// Gives a viewer the program's desktop services: other types open in the
// desktop's program, and a scan whose pages were deleted is written back
// whole or not at all.
void useDesktopServices(ctlViewer *prmViewer);

} // namespace searchui
