#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The reader of the program's command strings and command files, without
// any effect: what a string or a file asks for, as plain values, so that
// the interpreter can check everything before it changes anything.
//
// A command string is a command, "=", and an argument; the command is
// compared without case. A command file is a text of lines that each hold
// a key, "=" and a value; keys are compared without case and without
// trimming, a value runs from the first "=" to the end of its line, and
// blank lines are no lines. One line, not always the first, is "Command="
// and the command; a dossier shortcut starts with "[Input]" and names its
// dossier on its "Param=" line by type key and internal id.
namespace CommandFile {

// What a file asks for, by its command line.
enum State : qint32 {
    Plain = 0,
    OpenOrCreateDossier = 1,
    OpenDossier = 2,
    CreateDossier = 3,
    SearchDossier = 9,
    OpenPostboxes = 11,
};

// A command file is a few lines; anything larger is no command file, and
// is neither read nor copied.
constexpr qint64 kMostFileBytes = 1024 * 1024;

// A file names at most this many tabs, and this many column lines.
constexpr qint32 kMostTabs = 100;
constexpr qint32 kMostColumns = 30;
// The dossier record's value columns Value1 .. Value30.
constexpr qint32 kValueColumns = 30;

// A file that cannot be carried out: what was wrong, on which line.
enum class Fault {
    None,
    TooManyTabs,     // a 101st tab line
    TooManyColumns,  // a 31st column line
    NotAWholeNumber, // an internal id or a document id that is no whole number
    NoValueColumn,   // "Value" followed by anything but 1 .. 30
    NulCharacter,    // a line holding a NUL character: no text a sender writes
};
// The error numbers the interpreter reports with them.
constexpr qint32 kErrOutOfRange = 9;
constexpr qint32 kErrTypeMismatch = 13;

struct Tab {
    QString TabType;
    QString TabDescription;
};

// A line that names a column of the dossier record: the key as written,
// and for "Value<n>" its number n (0 for any other name).
struct Column {
    QString name;
    qint32 valueNumber = 0;
    QString value;
};

struct Reading {
    qint32 state = Plain;
    // The command as written, with "=" and the value of a parameter line
    // appended.
    QString command;
    QString typeKey;
    // The dossier's own key (DossierId when numeric, else DossierIdText).
    QString key;
    // The dossier's RefId, as text; empty when the file gives none.
    QString internalId;
    QString tabToOpen;
    QString status;
    QString displaySettings;
    // The stored document of an OpenDocument file.
    qint32 itemId = 0;
    // Tab lines, in file order.
    QList<Tab> tabs;
    // Column lines, in file order.
    QList<Column> columns;
    // The values of a new dossier by number: item n - 1 holds Value<n>.
    QStringList values;
    // A StoreDocument file, with its documents' full paths.
    bool storeDocument = false;
    QStringList documents;

    Fault fault = Fault::None;
    qint32 faultLine = 0; // from 1
    QString faultText;
    bool failed() const { return fault != Fault::None; }
    // The command in lower case.
    QString commandName() const;
};

// The text of a file: UTF-8 when it is valid UTF-8 (a byte-order mark
// dropped), else one character per byte, as files of older senders are.
QString fncDecode(const QByteArray &prmContent);

// Reads a whole file. Reading stops at the first fault.
Reading fncReadCommandFile(const QByteArray &prmContent);
Reading fncReadCommandLines(const QStringList &prmLines);

// A command string: valid when it holds an "=" after a command; the
// argument is everything after that first "=".
struct CommandString {
    bool valid = false;
    QString command; // lower case
    QString argument;
};
CommandString fncSplitCommandString(const QString &prmText);

// The command as another program must receive it: an "open" whose file is
// named relative to prmFolder (the sender's current folder) names it by
// its full path; any other command comes back as it is. *prmFile gets the
// full path of an "open", and stays empty for any other command.
QString fncWithFullPath(const QString &prmText, const QString &prmFolder, QString *prmFile = nullptr);

} // namespace CommandFile
