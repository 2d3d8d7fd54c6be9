/*
 * Finds the program for a type in two steps: defaultEntry() asks xdg-mime for the entry's id, and
 * programName() reads that entry's file for a name to show. Trouble on the way gives an empty
 * string or the shortened id, not an error.
 */
#include "DesktopPrograms.h"

#include <QFile>
#include <QStandardPaths>

namespace DesktopPrograms {

namespace {

// The Name of a desktop entry's main group; empty when it has none.
QString desktopEntryName(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Other groups, such as those for actions, can carry a Name of their own, which must
            // not be taken.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the bare key matches: "Name[de]=Post" has the key "Name[de]" and is passed over, so
        // the name is the untranslated one.
        if (eq > 0 && line.left(eq).trimmed() == QLatin1String("Name"))
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

QString defaultEntry(const QString &prmType, ProcessRunner &prmRunner)
{
    const QString xdgMime = prmRunner.findProgram(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    ProcessRequest request;
    request.program = xdgMime;
    request.arguments = {QStringLiteral("query"), QStringLiteral("default"), prmType};
    request.timeoutMs = 10000;
    const ProcessResult result = prmRunner.run(request);
    if (!result.succeeded())
        return {};
    const QString id = QString::fromUtf8(result.standardOutput).trimmed();
    if (!id.endsWith(QLatin1String(".desktop")) || id.contains(QLatin1Char('/'))
        || id.startsWith(QLatin1Char('.')))
        return {};
    return id;
}

QString programName(const QString &prmEntry)
{
    if (prmEntry.isEmpty())
        return {};
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, prmEntry);
    const QString name = path.isEmpty() ? QString() : desktopEntryName(path);
    // Cuts the eight characters of ".desktop": "mail-reader.desktop" becomes "mail-reader". This
    // relies on the suffix check in defaultEntry().
    return name.isEmpty() ? prmEntry.chopped(8) : name;
}

} // namespace DesktopPrograms
