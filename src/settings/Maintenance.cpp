/*
 * Runs the tools of a settings page on the database in m_connection: an SQL console, a list of
 * keys shared by several dossiers, the way to the database's folder, a text export per dossier
 * type and an import from another database. setContext has to come first, as connection and
 * translator come from there. The console and the list of double keys both write their lines to
 * m_result, and mnuCopy_Click reads them back by index. An export runs from cmdExport_Click, which
 * walks the types, through fncExportFileName to fncExportType, which encodes each row with
 * fncToWindows1252.
 */
#include "Maintenance.h"

#include "DossierRecords.h"
#include "General.h"
#include "ImportSource.h"
#include "PreparedStatement.h"
#include "PromptService.h"
#include "SimpelFunc.h"
#include "clsTranslate.h"
#include "modData.h"
#include "modShellFunctions.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTime>

namespace {

using SimpelFunc::kCrLf;

// The characters of Windows-1252 between 0x80 and 0x9F; 0 where the code
// page has none (those five bytes stand for themselves).
constexpr char16_t kHighRow[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Skips white space and opening brackets and gives the first run of letters in lower case: "
// (SELECT 1)" gives "select". Text that starts with anything else, such as a digit, gives an empty
// string, which the console treats as not being a select.
QString firstWord(const QString &sql)
{
    static const QRegularExpression word(QStringLiteral("^[\\s(]*([A-Za-z]+)"));
    return word.match(sql).captured(1).toLower();
}

// A NULL becomes an empty text, so its column still gets its tab in the export and the columns
// after it keep their place.
QString asText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

QString Maintenance::text(const QString &dutch, const QStringList &parameters) const
{
    return translatedText(m_translate, dutch, parameters);
}

// True means the caller must stop, and the person has then already been told why. Callers
// therefore return without a message of their own.
bool Maintenance::refused() const
{
    if (m_allowEdit)
        return false;
    m_prompts.msgBox(text(QStringLiteral("U heeft geen recht om de instellingen te wijzigen.")),
                     int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
    return true;
}

QString Maintenance::fncLoad() const
{
    // The file database is named for what it is.
    const QString kind = General::fncIsMsAccess(m_connection) ? QStringLiteral("SQLite") : m_connection.dbmsName();
    return text(QStringLiteral("Databasetype: $%$"), {kind});
}

// Without a connection nothing happens. A failed look-up replaces m_result with the error as its
// one line, so the failure shows up where the list would have been.
void Maintenance::fncListDoubleKeys()
{
    if (m_connection.isNull())
        return;
    QList<DossierRecords::DoubleKey> doubles;
    DbError error;
    if (DossierRecords(m_connection, m_translate).doubleKeys(doubles, &error) != 0) {
        m_result = QStringList{error.text()};
        return;
    }
    if (doubles.isEmpty())
        return;
    m_result.clear();
    for (const DossierRecords::DoubleKey &held : std::as_const(doubles)) {
        // Numbers 12 and 40 become "12, 40" in the message, which names every dossier that holds
        // the key.
        QStringList ids;
        for (const qint32 id : held.refIds)
            ids << QString::number(id);
        m_result << text(QStringLiteral("Het kenmerk $%$ van dossiertype $%$ hoort bij meer dan één dossier (nummers "
                                        "$%$). Voeg ze samen."),
                         {held.key, held.typeDescription, ids.join(QStringLiteral(", "))});
    }
}

// Two separate tests look at the statement. Its first word decides whether the person is asked,
// while "select" anywhere in it decides whether it is opened as a recordset or executed. So
// "insert into a select * from b" is asked about first and then takes the recordset road. An empty
// query is dropped before the right is checked, so it brings up no message.
void Maintenance::cmdExecute_Click(const QString &prmQuery)
{
    if (prmQuery.isEmpty() || refused())
        return;
    QString sql = prmQuery;
    // Every double quote in the statement is changed, so name = "Jan" reaches the engine as name =
    // 'Jan'.
    sql.replace(QLatin1Char('"'), QLatin1Char('\''));
    // Anything but a select may change or remove data: said first.
    if (firstWord(sql) != QLatin1String("select")
        && m_prompts.msgBox(text(QStringLiteral("Deze opdracht kan gegevens in de database wijzigen of verwijderen.")) + kCrLf
                                + text(QStringLiteral("Wilt u de opdracht uitvoeren?")),
                            int(prompt::YesNo) | int(prompt::Question) | int(prompt::DefaultButton2),
                            PromptService::applicationTitle())
            != prompt::Yes)
        return;
    // Started after the question has been answered, so the time the person takes to decide is not
    // counted in the milliseconds at the end.
    QElapsedTimer clock;
    clock.start();
    // Cleared no earlier than this, so a missing right or a "No" leaves the previous output in
    // place.
    m_result.clear();
    m_result << text(QStringLiteral("Start Query $%$"), {QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))})
             << QString();
    // The engine's own words for a refused statement end the output.
    const auto failed = [this](const DbError &error) {
        m_result << QString::number(error.number) + QLatin1Char(' ') + error.description;
    };
    if (sql.toLower().contains(QLatin1String("select"))) {
        const RecordsetPtr rs = modData::fncOpenRecordset(sql, ado::adCmdText, m_connection);
        if (rs->isOpen()) {
            for (; !rs->Eof(); rs->MoveNext()) {
                QString line;
                // Each value brings its own leading space, so a row of 7, NULL and "ab " is shown
                // as " 7 NULL ab". NULL is written out to tell it from an empty text.
                for (int i = 0; i < rs->fieldCount(); ++i) {
                    const QVariant value = rs->Fields(i).Value();
                    line += value.isNull() ? QStringLiteral(" NULL") : QLatin1Char(' ') + value.toString().trimmed();
                }
                m_result << line;
            }
            m_result << QStringLiteral(" ")
                     << text(QStringLiteral("$%$ records gevonden"), {QString::number(rs->RecordCount())}) << QString();
            rs->Close();
        } else if (rs->lastError().isError()) {
            failed(rs->lastError());
            return;
        } else {
            // A recordset that stays closed without reporting an error is taken as a statement
            // that ran but has no rows to show.
            m_result << QStringLiteral(" ") << text(QStringLiteral("Query met goed gevolg uitgevoerd"));
        }
    } else {
        qint64 rows = 0;
        if (const DbError error = dbExecute(m_connection, sql, {}, &rows); error.isError()) {
            failed(error);
            return;
        }
        m_result << QStringLiteral(" ") << text(QStringLiteral("Query met goed gevolg uitgevoerd"))
                 << text(QStringLiteral("Aantal rijen bewerkt: $%$"), {QString::number(rows)});
    }
    m_result << QString() << QString()
             << text(QStringLiteral("Einde Query $%$ ($%$ milliseconden)"),
                     {QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), QString::number(clock.elapsed())});
}

QString Maintenance::mnuCopy_Click(const QList<int> &prmSelected) const
{
    QList<int> lines = prmSelected;
    std::sort(lines.begin(), lines.end());
    QString copied;
    for (const int line : std::as_const(lines)) {
        if (line >= 0 && line < m_result.size())
            copied += m_result.at(line) + kCrLf;
    }
    return copied;
}

QString Maintenance::fncDatabaseFolder() const
{
    // The file's own folder, whatever the file is called.
    if (m_connection.engine() != DbEngine::Sqlite)
        return QString();
    // The path is made absolute and loses its file name: /data/archief/a.db gives /data/archief.
    return QFileInfo(m_connection.databaseName()).absolutePath();
}

// Each road that ends in 0 has shown its own message: no right, a database on a server, or a
// folder that would not open.
qint32 Maintenance::cmdOpenDb_Click(ProcessRunner &prmRunner)
{
    if (refused())
        return 0;
    const QString folder = fncDatabaseFolder();
    if (folder.isEmpty()) {
        m_prompts.msgBox(text(QStringLiteral("De database staat op een server; er is geen map om te openen.")),
                         int(prompt::OkOnly) | int(prompt::Information), PromptService::applicationTitle());
        return 0;
    }
    const qint32 opened = modShellFunctions::fncShellExecute(QStringLiteral("Explore"), folder, QString(), prmRunner);
    if (opened == 0)
        m_prompts.msgBox(text(QStringLiteral("De map $%$ kan niet worden geopend."), {folder}),
                         int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
    return opened;
}

// Goes through the UTF-16 units one by one. Values below 0x80 and from 0xA0 to 0xFF are their own
// byte; anything else is looked up in kHighRow, where the byte is 0x80 plus the index. 0x2019
// stands at index 18 and becomes 0x92.
QByteArray Maintenance::fncToWindows1252(const QString &prmText)
{
    QByteArray bytes;
    bytes.reserve(prmText.size());
    for (qsizetype i = 0; i < prmText.size(); ++i) {
        const char16_t c = prmText.at(i).unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes += char(c);
            continue;
        }
        char byte = '?';
        for (int k = 0; k < 32; ++k) {
            if (kHighRow[k] == c) {
                byte = char(0x80 + k);
                break;
            }
        }
        bytes += byte;
        // One mark for a character outside the basic plane, not two.
        if (QChar::isHighSurrogate(c) && i + 1 < prmText.size() && prmText.at(i + 1).isLowSurrogate())
            ++i;
    }
    return bytes;
}

// On 5 March 2024, user "jan" and description "Polis" in /export give
// /export/20240305janPolis.txt. The cut at 200 characters is made before folder and extension are
// added, so ".txt" survives however long the description is.
QString Maintenance::fncExportFileName(const QString &prmFolder, const QDate &prmDate, const QString &prmUser,
                                       const QString &prmDescription)
{
    const auto safe = [](const QString &part) {
        QString name = SimpelFunc::fncSafeFileName(part);
        // A line break or another control character has no place in a name.
        for (QChar &c : name) {
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char('_');
        }
        return name;
    };
    // Long enough for any description, short enough for any file system.
    const QString name = (prmDate.toString(QStringLiteral("yyyyMMdd")) + safe(prmUser) + safe(prmDescription)).left(200);
    return prmFolder + QLatin1Char('/') + name + QStringLiteral(".txt");
}

// Writes each row as its columns, each followed by a tab (the last one too), and a line break;
// there is no heading line. A row of 1, NULL and "x" has two tabs between the 1 and the x. Every
// failure returns before commit(), and a QSaveFile destroyed without it throws its temporary file
// away.
qint32 Maintenance::fncExportType(const QString &prmFile, qint32 prmTypeId, DbError &prmError) const
{
    // Written under a new name and put in place when whole: an export that
    // fails leaves the file of an earlier one as it was.
    QSaveFile file(prmFile);
    if (!file.open(QIODevice::WriteOnly)) {
        prmError = {ado::adErrEngine, file.errorString(), {}};
        return prmError.number;
    }
    PreparedStatement rows(m_connection, QStringLiteral("Select * from tblDossierReference WHERE DossierType = ?"));
    if (!rows.exec({prmTypeId})) {
        prmError = rows.lastError();
        return prmError.number;
    }
    while (rows.next()) {
        QString line;
        for (int i = 0; i < rows.fieldCount(); ++i)
            line += asText(rows.value(i)) + QLatin1Char('\t');
        line += kCrLf;
        if (file.write(fncToWindows1252(line)) < 0) {
            prmError = {ado::adErrEngine, file.errorString(), {}};
            return prmError.number;
        }
    }
    // next() also gives false when reading breaks off. Without this test a half-read table would
    // be committed over a complete earlier export.
    if (rows.lastError().isError()) {
        prmError = rows.lastError();
        return prmError.number;
    }
    if (!file.commit()) {
        prmError = {ado::adErrEngine, file.errorString(), {}};
        return prmError.number;
    }
    return 0;
}

// A type that fails is reported and the loop goes on with the next one, so one bad type does not
// stop the rest. An empty folder means that none was chosen, and ends the export without a
// message.
void Maintenance::cmdExport_Click(quintptr prmOwner)
{
    if (refused())
        return;
    const QString folder =
        m_prompts.folderDialog(text(QStringLiteral("Selecteer de map waarin de export geplaatst moet worden")), prmOwner);
    if (folder.isEmpty())
        return;
    // Taken once before the loop, so all files of one run carry the same date, even when it passes
    // midnight. m_today is invalid until setToday fills it.
    const QDate today = m_today.isValid() ? m_today : QDate::currentDate();
    const QString user = General::fncGetUserName(QStringLiteral("notpresent"));
    const RecordsetPtr types =
        modData::fncOpenRecordset(QStringLiteral("Select * from tblDossierTypes"), ado::adCmdText, m_connection);
    if (!types->isOpen()) {
        showError(m_prompts, QStringLiteral("cmdExport_Click"), types->lastError().description,
                  types->lastError().number);
        return;
    }
    if (types->Eof()) {
        m_prompts.msgBox(text(QStringLiteral("Er zijn geen dossiertypen om te exporteren.")),
                         int(prompt::OkOnly) | int(prompt::Information), PromptService::applicationTitle());
        return;
    }
    for (; !types->Eof(); types->MoveNext()) {
        const QString description = asText(types->Fields(QStringLiteral("DossierDescription")).Value()).trimmed();
        const qint32 typeId = types->Fields(QStringLiteral("TypeId")).Value().toInt();
        const QString file = fncExportFileName(folder, today, user, description);
        DbError error;
        if (fncExportType(file, typeId, error) != 0) {
            showError(m_prompts, QStringLiteral("cmdExport_Click"), error.description, error.number);
            continue;
        }
        m_prompts.msgBox(text(QStringLiteral("Export van dossiertype $%$ is opgeslagen in $%$"), {description, file}),
                         prompt::OkOnly, PromptService::applicationTitle());
    }
}

// Owns the source connection from opening to closing. The function in m_showImport must be done
// with the source when it returns, because the connection is closed straight after.
void Maintenance::cmdImport_Click(quintptr prmOwner)
{
    if (refused())
        return;
    ImportSource::Opened opened = ImportSource::fncAskAndOpen(m_prompts, m_translate, prmOwner);
    if (opened.cancelled())
        return;
    if (opened.connection.isNull()) {
        m_prompts.msgBox(text(QStringLiteral("De opgegeven database bestaat niet of is niet toegankelijk.")) + kCrLf
                             + opened.error,
                         int(prompt::OkOnly) | int(prompt::Critical), PromptService::applicationTitle());
        return;
    }
    // Calling an empty std::function throws, so a page whose window has set none skips the import
    // window.
    if (m_showImport)
        m_showImport(opened.connection, m_connection);
    // The step below works on the program's own database and no longer needs the source. It also
    // runs when nothing was imported, as nothing here tells the two cases apart.
    opened.connection.close();
    // A source's dossiers made by hand before the cover sheet wrote key
    // columns hold their key in the key field only; every look-up by key
    // finds them from now on.
    if (DbError error; DossierRecords(m_connection).fillKeys(nullptr, &error) != 0)
        showError(m_prompts, QStringLiteral("cmdImport_Click"), error.description, error.number);
}
