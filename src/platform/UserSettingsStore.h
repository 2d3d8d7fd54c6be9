#pragma once

#include <QString>

// The per-user settings store: one INI file per application name under the
// user's configuration folder. Application, section and key compare without
// case, and "/" and "\" inside a name are kept as characters, because the
// program writes "SETTINGS" and reads "Settings", writes "karvel" and reads
// "Karvel", and uses keys that hold slashes. The program writes its names
// in lower case; a file edited by hand may spell them in any case.
class UserSettingsStore {
public:
    virtual ~UserSettingsStore() = default;

    // found is false when the value is absent or the store cannot be read.
    virtual QString value(const QString &application, const QString &section, const QString &key,
                          bool *found) const = 0;
    // False when the value could not be stored.
    virtual bool setValue(const QString &application, const QString &section, const QString &key,
                          const QString &value) = 0;
    virtual bool remove(const QString &application, const QString &section, const QString &key) = 0;
    virtual bool removeSection(const QString &application, const QString &section) = 0;

    // The store in force; the program and tests may install another. Takes
    // no ownership; nullptr restores the INI store.
    static UserSettingsStore &instance();
    static void setInstance(UserSettingsStore *store);
};

// The real store, in $XDG_CONFIG_HOME/Archivon (or the folder given).
class IniUserSettingsStore final : public UserSettingsStore {
public:
    explicit IniUserSettingsStore(const QString &folder = QString());

    QString value(const QString &application, const QString &section, const QString &key,
                  bool *found) const override;
    bool setValue(const QString &application, const QString &section, const QString &key,
                  const QString &value) override;
    bool remove(const QString &application, const QString &section, const QString &key) override;
    bool removeSection(const QString &application, const QString &section) override;

    QString fileFor(const QString &application) const;

private:
    QString m_folder;
};
