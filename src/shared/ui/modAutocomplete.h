#pragma once

#include <QtGlobal>

class QWidget;

// Path completion in the program's path boxes.
namespace modAutocomplete {

// Flags the callers combine.
enum Flag : qint32 {
    FileSystem = 0x1,
    FileSystemOnly = 0x10,
    FileSystemDirs = 0x20, // folders only
    UseTab = 0x40,         // Tab and Shift+Tab move through the suggestions
};

// Switches on completion of file-system paths in a text box (a line edit
// or an editable combo box). 0 when it is on; 91 without a box, 438 for a
// control that takes no typed text.
qint32 fncSetAutoComplete(QWidget *prmTextBox, qint32 prmFlags);

} // namespace modAutocomplete
