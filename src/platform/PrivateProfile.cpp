/*
 * Reads an INI-style file into nested hashes, and separately rewrites one key of such a file on
 * disk. The constructor stores section and key names in lower case and the lookups lower-case
 * their arguments alike, so both must change together. The static writer shares no state with an
 * object: it reads the file again, edits its lines and replaces it, so an object built earlier
 * keeps its old values.
 */
#include "PrivateProfile.h"

#include <QFile>
#include <QSaveFile>

PrivateProfile::PrivateProfile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    m_loaded = true;
    QString section;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (!m_values.contains(section.toLower()))
                m_sectionOrder << section;
            // The bare subscript creates the entry even when no key follows, so a repeated header
            // in whatever case is listed once, under its first spelling.
            m_values[section.toLower()];
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The first "=" splits the line: "Path = a=b" gives key "path" and value "a=b".
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        // The first of two equal keys wins, as a profile reader finds it first.
        QHash<QString, QString> &values = m_values[section.toLower()];
        if (!values.contains(key))
            values.insert(key, line.mid(equals + 1).trimmed());
    }
}

bool PrivateProfile::contains(const QString &section, const QString &key) const
{
    const auto found = m_values.constFind(section.toLower());
    return found != m_values.constEnd() && found->contains(key.toLower());
}

QString PrivateProfile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const auto found = m_values.constFind(section.toLower());
    if (found == m_values.constEnd())
        return defaultValue;
    return found->value(key.toLower(), defaultValue);
}

bool PrivateProfile::writeValue(const QString &path, const QString &section, const QString &key, const QString &value,
                                QString *error)
{
    QStringList lines;
    {
        // A missing file counts as empty and is created below; an existing one that cannot be read
        // stops here, or its content would be lost.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        else if (file.exists()) {
            if (error)
                *error = file.errorString();
            return false;
        }
    }
    // A final newline leaves an empty last piece; it goes because the write adds the newline
    // again, and would otherwise grow the file each time.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString wanted = key + QLatin1Char('=') + value;
    // Where the section starts and where its last line stands.
    qsizetype start = -1;
    qsizetype end = -1;
    QString current;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2).trimmed();
            if (start < 0 && current.compare(section, Qt::CaseInsensitive) == 0)
                start = end = i;
            continue;
        }
        if (start < 0 || current.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        // Blank lines do not move the end: with [A], x=1, a blank and [B] at 0 to 3, end is 1 and
        // a new key goes in at 2.
        if (!line.isEmpty())
            end = i;
    }
    // Null counts as written already, so each match is removed and nothing added; an empty but
    // non-null value still writes "key=".
    bool written = value.isNull();
    if (start >= 0) {
        // Backwards, so that a removal does not shift the lines still to be visited.
        for (qsizetype i = end; i > start; --i) {
            const QString line = lines.at(i).trimmed();
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')) || equals <= 0
                || line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
                continue;
            if (!written) {
                lines[i] = wanted;
                written = true;
            } else {
                lines.removeAt(i);
            }
        }
        if (!written)
            lines.insert(end + 1, wanted);
    } else if (!written) {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << wanted;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // QSaveFile remembers a failed write, so commit() reports it too and leaves the old file in
    // place.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
