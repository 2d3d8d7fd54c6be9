#pragma once

#include "ProcessRunner.h"

#include <QString>

// Which program the desktop opens a kind of file or address with, as the
// desktop's own tools say (xdg-mime and the desktop entries in the
// applications folders).
namespace DesktopPrograms {

// The desktop entry (such as "mail-reader.desktop") the desktop opens
// prmType with: a MIME type ("text/calendar") or an address scheme
// ("x-scheme-handler/mailto"). Empty when none is set, when xdg-mime is
// missing, and for an answer that is no plain entry name (nothing that
// could lead out of the applications folders).
QString defaultEntry(const QString &prmType, ProcessRunner &prmRunner);

// The Name that desktop entry gives its program; the entry without
// ".desktop" when it names none or cannot be found; empty for no entry.
QString programName(const QString &prmEntry);

} // namespace DesktopPrograms
