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

    // Sets one key of the file at path, as the profile writer always has:
    // the key's line in its section is replaced (every line of an equal
    // key goes), or the key is added at the section's end, the section at
    // the file's end; every other line, comments included, stays as it
    // was. A null value removes the key. The file is replaced in one step.
    // False, with *error set, when it could not be written.
    static bool writeValue(const QString &path, const QString &section, const QString &key, const QString &value,
                           QString *error = nullptr);

private:
    bool m_loaded = false;
    QHash<QString, QHash<QString, QString>> m_values; // lower-case section → lower-case key → value
    QStringList m_sectionOrder;
};
