#include "PrivateProfile.h"

#include <QFile>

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
            m_values[section.toLower()];
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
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
