#pragma once

#include <QString>
#include <QVariant>

// How every road reads a dossier's key: the commands and the automation
// library, the cover sheet, the cabinet search and the quick-open bar, the
// postboxes, the key fill and the import. Keep the rule here alone: a
// second reading of it would let one key be two dossiers on one road and
// one on another.
//
// - Blanks around a key do not count; an empty key is no key.
// - A key of digits alone, a sign allowed, that fits a 32-bit whole number
//   is that number: "00123", "+123" and "123" are the key 123, held in
//   DossierId and shown (in the key field, in the search) as "123".
// - Any other key is text, held in DossierIdText. Two text keys are one key
//   when they differ only in the case of the plain letters a to z; every
//   other character counts as it is, accented and other letters included
//   ("Ærø-1" and "ærø-1" are two keys, "Abc" and "aBC" one). The file
//   database compares its key column this way itself; a server compares
//   more loosely (its collation ignores the case and accents of every
//   letter), so a look-up there narrows what the server found by this rule.
namespace DossierKey {

struct Columns {
    // The whole number, or a null int for a text key.
    QVariant number;
    // The trimmed text, or a null text for a number key or no key.
    QVariant text;
    bool isNumber() const { return !number.isNull(); }
    bool isEmpty() const { return number.isNull() && text.isNull(); }
};

// The key columns of a typed key.
Columns read(const QString &prmKey);

// The key as it is stored in the key field and shown: a number key in its
// plain digits ("00123" gives "123"), a text key trimmed.
QString shown(const QString &prmKey);

// A text key in the form two equal keys share: the plain letters a to z in
// lower case, every other character as it is. For grouping and hashing.
QString folded(const QString &prmKey);

// Whether two keys are one key by the rule above (blanks around them do
// not count; two empty keys are no key and never one).
bool same(const QString &prmFirst, const QString &prmSecond);

} // namespace DossierKey
