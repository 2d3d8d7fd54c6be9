#include "clsTranslate.h"

#include "PreparedStatement.h"
#include "TextTable.h"

#include <QRegularExpression>
#include <QSet>

static void initOutsideResources()
{
    Q_INIT_RESOURCE(outside_data);
}

namespace {

const QLatin1String kMarker("$%$");

QString chopTrailingBlanks(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// The program's own English and German texts, for the texts that the
// database's table has no row or no text for: texts the program shows
// besides the rows its upgrade writes.
struct BuiltInTexts {
    QHash<QString, QString> english;
    QHash<QString, QString> german;
};

const BuiltInTexts &builtInTexts()
{
    static const BuiltInTexts texts = [] {
        initOutsideResources();
        BuiltInTexts all;
        for (const QStringList &f : TextTable::read(QStringLiteral(":/outside/texts.tsv"), 3)) {
            const QString key = TextTable::unescape(f[0]);
            if (!f[1].isEmpty())
                all.english.insert(key, TextTable::unescape(f[1]));
            if (!f[2].isEmpty())
                all.german.insert(key, TextTable::unescape(f[2]));
        }
        return all;
    }();
    return texts;
}

const QString *builtInText(qint32 language, const QString &key)
{
    // Only English and German have texts of their own; the table is read
    // when one of them first asks, not for a Dutch row without its text.
    if (language != clsTranslate::English && language != clsTranslate::German)
        return nullptr;
    const BuiltInTexts &texts = builtInTexts();
    const QHash<QString, QString> *table = language == clsTranslate::English ? &texts.english : &texts.german;
    const auto found = table->constFind(key);
    return found != table->constEnd() ? &found.value() : nullptr;
}

// German texts that the table's seed rows hold for two questions,
// informal and misspelt where every other text says "Sie": the program's
// own text takes their place, in the table of an office upgraded long ago
// as in a new one.
bool replacedGerman(const QString &stored)
{
    static const QStringList faulty{
        QStringLiteral("Wurdest du die Dokumente in der Mappe '$%$' speichern?"),
        QStringLiteral("Schirm mit Text '$%$' ist vorgewählt worden. Wurdest du magst diesen Schirm speichern?")};
    return faulty.contains(stored);
}

} // namespace

void clsTranslate::setDbConnection(const DbConnection &connection)
{
    m_connection = connection;
    m_loaded = false;
    m_texts.clear();
}

void clsTranslate::setLanguage(qint32 language)
{
    if (language < Dutch || language > French)
        language = Dutch;
    if (language != m_language)
        m_loaded = false;
    m_language = language;
}

qint32 clsTranslate::Load()
{
    m_texts.clear();
    m_loaded = false;
    static const char *const columns[] = {"NL", "UK", "GE", "FR"};
    // Read as the engine hands the texts over: every start reads them all.
    PreparedStatement rows(m_connection, QStringLiteral("select strKey, NL, %1 from tblTranslations order by Id")
                                             .arg(QLatin1String(columns[m_language - 1])));
    if (!rows.isPrepared() || !rows.exec())
        return rows.lastError().isError() ? rows.lastError().number : -1;
    while (rows.next()) {
        const QString key = rows.text(0);
        QString text = rows.text(2);
        if (text.isEmpty() || (m_language == German && replacedGerman(text))) {
            const QString *own = builtInText(m_language, key);
            text = own ? *own : rows.text(1);
        }
        if (text.isEmpty())
            continue;
        // Of two rows with one key, the first with a text wins.
        if (!m_texts.contains(key))
            m_texts.insert(key, text);
    }
    if (rows.lastError().isError())
        return rows.lastError().number;
    m_loaded = true;
    return 0;
}

const QString *clsTranslate::lookUp(const QString &key) const
{
    auto found = m_texts.constFind(key);
    if (found != m_texts.constEnd())
        return &found.value();
    // A server stores the keys in fixed-width columns and hands them back
    // without their trailing blanks.
    const QString chopped = chopTrailingBlanks(key);
    if (chopped.size() != key.size()) {
        found = m_texts.constFind(chopped);
        if (found != m_texts.constEnd())
            return &found.value();
    }
    // No row: the program's own text, also before any load.
    return builtInText(m_language, key);
}

QString clsTranslate::GetText(const QString &prmText, const QString &prmParameters) const
{
    return GetText(prmText, prmParameters.isEmpty() ? QStringList() : prmParameters.split(kMarker));
}

QString clsTranslate::GetText(const QString &prmText, const QStringList &prmParameters) const
{
    QString text = prmText;
    if (const QString *found = lookUp(prmText)) {
        text = *found;
        // Keep the blanks the caller put at the end when the stored text lost them.
        const qsizetype trailing = prmText.size() - chopTrailingBlanks(prmText).size();
        if (trailing > 0 && !text.endsWith(QLatin1Char(' ')))
            text += QString(trailing, QLatin1Char(' '));
    }
    return fillParameters(text, prmParameters);
}

bool clsTranslate::isOwnText(const QString &text)
{
    const BuiltInTexts &texts = builtInTexts();
    return texts.english.contains(text) || texts.german.contains(text);
}

namespace {

struct OwnWordings {
    QSet<QString> plain;
    QList<QRegularExpression> filled;
};

// Every form of the program's own texts; a text with parameters as a
// pattern, when enough of it is its own words to tell it from any text.
const OwnWordings &ownWordings()
{
    static const OwnWordings wordings = [] {
        OwnWordings all;
        const BuiltInTexts &texts = builtInTexts();
        QSet<QString> forms;
        for (const QHash<QString, QString> *table : {&texts.english, &texts.german}) {
            for (auto it = table->constBegin(); it != table->constEnd(); ++it)
                forms << it.key() << it.value();
        }
        for (const QString &form : std::as_const(forms)) {
            if (!form.contains(kMarker)) {
                all.plain.insert(form);
                continue;
            }
            const QStringList parts = form.split(kMarker);
            qsizetype own = 0;
            QStringList escaped;
            for (const QString &part : parts) {
                own += part.trimmed().size();
                escaped << QRegularExpression::escape(part);
            }
            if (own >= 16)
                all.filled << QRegularExpression(QStringLiteral("\\A") + escaped.join(QStringLiteral(".*"))
                                                     + QStringLiteral("\\z"),
                                                 QRegularExpression::DotMatchesEverythingOption);
        }
        return all;
    }();
    return wordings;
}

} // namespace

bool clsTranslate::isOwnWording(const QString &text)
{
    const OwnWordings &wordings = ownWordings();
    const QString trimmed = text.trimmed();
    if (wordings.plain.contains(trimmed) || wordings.plain.contains(text.section(QLatin1Char('\n'), 0, 0).trimmed()))
        return true;
    for (const QRegularExpression &pattern : wordings.filled) {
        if (pattern.match(trimmed).hasMatch())
            return true;
    }
    return false;
}

QString clsTranslate::fillParameters(const QString &text, const QStringList &parameters)
{
    if (!text.contains(kMarker))
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    int next = 0;
    for (;;) {
        const qsizetype at = text.indexOf(kMarker, from);
        if (at < 0)
            break;
        result += QStringView(text).mid(from, at - from);
        if (next < parameters.size())
            result += parameters.at(next);
        ++next;
        from = at + kMarker.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

qint32 clsTranslate::fncLanguageOf(const QString &prmCountry)
{
    static const char *const countries[] = {"NL", "UK", "GE", "FR"};
    for (qint32 language = Dutch; language <= French; ++language) {
        if (prmCountry.compare(QLatin1String(countries[language - 1]), Qt::CaseInsensitive) == 0)
            return language;
    }
    return 0;
}

QString translatedText(const clsTranslate *translator, const QString &dutch, const QStringList &parameters)
{
    return translator ? translator->GetText(dutch, parameters) : clsTranslate::fillParameters(dutch, parameters);
}
