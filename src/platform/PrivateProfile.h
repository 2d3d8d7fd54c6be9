#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// A plain INI file read the way the program has always read its profile
// files: sections and keys compare without case, values are taken raw
// (blanks around them trimmed), lines starting with ";" or "#" are
// comments. Read once; later changes to the file are not seen.
class PrivateProfile {
public:
    PrivateProfile() = default;
    explicit PrivateProfile(const QString &path);

    bool isLoaded() const { return m_loaded; }
    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    QStringList sections() const { return m_sectionOrder; }

private:
    bool m_loaded = false;
    QHash<QString, QHash<QString, QString>> m_values; // lower-case section → lower-case key → value
    QStringList m_sectionOrder;
};
