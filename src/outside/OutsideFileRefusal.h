#pragma once

#include <QString>

class OutsideFile;
class clsTranslate;

// Why another program's file was not taken, in the user's language. The
// file layer says it in English for the log; the person hears it here.
namespace OutsideFileRefusal {

// The reason prmFile gave for its last failing open or read, as the end of
// a sentence ("het ligt verborgen in de thuismap."); the file's name is
// said by the sentence it ends.
QString fncReason(const clsTranslate *prmTranslate, const OutsideFile &prmFile);

} // namespace OutsideFileRefusal
