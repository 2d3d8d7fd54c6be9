#pragma once

class QWidget;
class clsTranslate;

namespace modCaptions {

// Translates the captions of a window's controls chosen by the first
// three letters of their names (in lower case): "mnu" (but not the
// recent-dossier entries "mnuMRU", which hold dossier descriptions), "txt",
// "opt", "cmd", "btn", "chk" and "frm". Other controls keep theirs.
void fncTranslateCaptions(QWidget *prmWindow, const clsTranslate *prmTranslate);

} // namespace modCaptions
