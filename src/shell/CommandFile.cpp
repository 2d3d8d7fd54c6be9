#include "CommandFile.h"

#include "SimpelFunc.h"

#include <QDir>
#include <QStringDecoder>

namespace CommandFile {

namespace {

const QString kSemicolon = QStringLiteral(";");

// The first n characters of a line, compared without case.
bool startsWith(const QString &line, const char *word)
{
    return line.startsWith(QLatin1String(word), Qt::CaseInsensitive);
}

// An id as senders write it: a whole number, blanks around it allowed.
bool readWholeNumber(const QString &text, qint32 &number)
{
    return SimpelFunc::isWholeNumber(text.trimmed(), &number);
}

// The number n of a key "Value<n>": 1 .. 30, digits only; 0 for anything
// else.
qint32 valueNumberOf(const QString &key)
{
    const QString suffix = key.mid(5);
    if (suffix.isEmpty() || suffix.size() > 4)
        return 0;
    for (const QChar c : suffix) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    const qint32 number = suffix.toInt();
    return number >= 1 && number <= kValueColumns ? number : 0;
}

void fail(Reading &reading, Fault fault, qint32 line, const QString &text)
{
    reading.fault = fault;
    reading.faultLine = line;
    reading.faultText = text;
}

// One line of a file, in the order the reader has always classified them.
void readLine(Reading &reading, const QString &line, qint32 number)
{
    // A NUL ends a value early wherever it goes next (a file name, a
    // comparison in the database): such a file is refused whole.
    if (line.contains(QChar(u'\0'))) {
        fail(reading, Fault::NulCharacter, number, QStringLiteral("Line %1 holds a NUL character.").arg(number));
        return;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    const QString key = equals < 0 ? line : line.left(equals);
    const QString value = equals < 0 ? QString() : line.mid(equals + 1);

    if (startsWith(line, "command")) {
        reading.command = value;
        const QString name = value.toLower();
        if (name == QLatin1String("openorcreatedossier"))
            reading.state = OpenOrCreateDossier;
        else if (name == QLatin1String("opendossier"))
            reading.state = OpenDossier;
        else if (name == QLatin1String("createdossier"))
            reading.state = CreateDossier;
        else if (name == QLatin1String("searchdossier"))
            reading.state = SearchDossier;
        else if (name == QLatin1String("openpostboxes"))
            reading.state = OpenPostboxes;
        else if (name == QLatin1String("storedocument"))
            reading.storeDocument = true;
        return;
    }
    if (startsWith(line, "param")) {
        reading.command += QLatin1Char('=') + value;
        // A dossier shortcut: the type key and the dossier's internal id.
        reading.typeKey = SimpelFunc::fncGetItem(value, 1, kSemicolon);
        reading.internalId = SimpelFunc::fncGetItem(value, 2, kSemicolon);
        return;
    }
    if (reading.state != Plain) {
        const QString name = key.toLower();
        if (name == QLatin1String("internalid")) {
            reading.internalId = value;
        } else if (name == QLatin1String("type")) {
            reading.typeKey = value;
        } else if (name == QLatin1String("key")) {
            reading.key = value;
        } else if (name == QLatin1String("tabtoopen")) {
            reading.tabToOpen = value;
        } else if (name == QLatin1String("status")) {
            reading.status = value;
        } else if (name == QLatin1String("itemid")) {
            if (!readWholeNumber(value, reading.itemId))
                fail(reading, Fault::NotAWholeNumber, number, QStringLiteral("The document id %1 is no whole number.").arg(value));
        } else if (name == QLatin1String("displaysettings")) {
            reading.displaySettings = value;
        } else if (name == QLatin1String("tab")) {
            if (reading.tabs.size() >= kMostTabs) {
                fail(reading, Fault::TooManyTabs, number, QStringLiteral("To many tabs to create"));
                return;
            }
            // The description is all that follows the tab type, ";" included.
            const qsizetype semicolon = value.indexOf(QLatin1Char(';'));
            reading.tabs.append({semicolon < 0 ? value : value.left(semicolon),
                                 semicolon < 0 ? QString() : value.mid(semicolon + 1)});
        } else {
            if (reading.columns.size() >= kMostColumns) {
                fail(reading, Fault::TooManyColumns, number,
                     QStringLiteral("A command file names at most %1 columns.").arg(kMostColumns));
                return;
            }
            Column column{key, 0, value};
            if (name.startsWith(QLatin1String("value"))) {
                column.valueNumber = valueNumberOf(key);
                if (column.valueNumber == 0) {
                    fail(reading, Fault::NoValueColumn, number,
                         QStringLiteral("%1 is no value column (Value1 to Value%2).").arg(key, QString::number(kValueColumns)));
                    return;
                }
                while (reading.values.size() < column.valueNumber)
                    reading.values.append(QString());
                reading.values[column.valueNumber - 1] = value;
            }
            reading.columns.append(column);
        }
        return;
    }
    if (reading.commandName() == QLatin1String("opendocument")) {
        // Every line after the command names the document; the last counts.
        if (!readWholeNumber(value, reading.itemId))
            fail(reading, Fault::NotAWholeNumber, number, QStringLiteral("The document id %1 is no whole number.").arg(value));
        return;
    }
    // A line without a path names nothing that could be stored.
    if (reading.storeDocument && startsWith(line, "document") && !value.isEmpty())
        reading.documents.append(value);
}

} // namespace

QString Reading::commandName() const
{
    return command.toLower();
}

QString fncDecode(const QByteArray &prmContent)
{
    QByteArray content = prmContent;
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(content);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(content);
}

Reading fncReadCommandLines(const QStringList &prmLines)
{
    Reading reading;
    qint32 number = 0;
    for (QString line : prmLines) {
        ++number;
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A blank line says nothing; it is no column without a name.
        if (line.trimmed().isEmpty())
            continue;
        readLine(reading, line, number);
        if (reading.failed())
            break;
    }
    return reading;
}

Reading fncReadCommandFile(const QByteArray &prmContent)
{
    return fncReadCommandLines(fncDecode(prmContent).split(QLatin1Char('\n')));
}

CommandString fncSplitCommandString(const QString &prmText)
{
    CommandString split;
    const qsizetype equals = prmText.indexOf(QLatin1Char('='));
    if (equals < 0)
        return split;
    split.valid = true;
    split.command = prmText.left(equals).toLower();
    split.argument = prmText.mid(equals + 1);
    return split;
}

QString fncWithFullPath(const QString &prmText, const QString &prmFolder, QString *prmFile)
{
    const CommandString split = fncSplitCommandString(prmText);
    if (!split.valid || split.command != QLatin1String("open") || split.argument.isEmpty())
        return prmText;
    // Joined by hand: QDir takes a name that starts with ":" for a
    // resource of the program and leaves it as it is.
    const QString path = QDir::cleanPath(split.argument.startsWith(QLatin1Char('/'))
                                             ? split.argument
                                             : prmFolder + QLatin1Char('/') + split.argument);
    if (prmFile)
        *prmFile = path;
    return prmText.left(prmText.indexOf(QLatin1Char('=')) + 1) + path;
}

} // namespace CommandFile
