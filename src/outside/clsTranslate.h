#pragma once

#include "DbConnection.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The translator over tblTranslations: the program hands it Dutch texts
// (the keys) and gets them back in the user's language, each "$%$" filled
// with the next parameter. Where the table has no row for a key, or no text
// in the chosen language, the program's own English and German texts
// (data/texts.tsv) stand in; a key without either comes back as the Dutch
// text with its parameters filled.
class clsTranslate {
public:
    enum LanguageId : qint32 { Dutch = 1, English = 2, German = 3, French = 4 };

    void setDbConnection(const DbConnection &connection);
    DbConnection dbConnection() const { return m_connection; }
    void setLanguage(qint32 language);
    qint32 Language() const { return m_language; }
    bool Loaded() const { return m_loaded; }
    // Loads the texts of the current language; 0 when they were read.
    [[nodiscard]] qint32 Load();

    // Parameters joined by "$%$", the form every caller has always passed.
    QString GetText(const QString &prmText, const QString &prmParameters = QString()) const;
    // Parameters as a list, so that a parameter that itself holds "$%$" does
    // not shift the ones after it.
    QString GetText(const QString &prmText, const QStringList &prmParameters) const;

    // Whether text is one of the program's own texts (a key with English
    // and German forms), whatever the language.
    static bool isOwnText(const QString &text);
    // Whether text is already in words of the program's own, in any of its
    // languages: one of its texts (parameters filled in), or beginning with
    // one on its first line (a list follows).
    static bool isOwnWording(const QString &text);

    // Fills each "$%$" of text with the next parameter; missing ones are empty.
    static QString fillParameters(const QString &text, const QStringList &parameters);

    // The language a Country setting names ("NL", "UK", "GE", "FR" in any
    // case); 0 for anything else.
    static qint32 fncLanguageOf(const QString &prmCountry);

private:
    const QString *lookUp(const QString &key) const;

    DbConnection m_connection;
    qint32 m_language = Dutch;
    bool m_loaded = false;
    // Key → text in the current language (falls back to Dutch where empty).
    QHash<QString, QString> m_texts;
};

// The text in the user's language when a translator is set; without one the
// Dutch text itself, its "$%$" filled all the same, so that a window without
// a translator shows what a translator without a row would.
QString translatedText(const clsTranslate *translator, const QString &dutch, const QStringList &parameters = {});
