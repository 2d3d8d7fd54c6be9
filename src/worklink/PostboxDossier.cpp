#include "PostboxDossier.h"

#include "CoverSheet.h"
#include "DossierKey.h"
#include "PromptService.h"
#include "Recordset.h"
#include "SimpelFunc.h"
#include "clsDossierType.h"
#include "clsTranslate.h"

#include <QList>

namespace PostboxDossier {

namespace {

struct Match {
    qint32 refId = 0;
    QString type;
    QString typeDescription;
};

} // namespace

Found fncFindDossier(const DbConnection &prmDbConnection, const QString &prmKey, qint32 &prmRefId,
                     QString &prmType, QString &prmDescription, QString &prmWhy, PromptService &prmPrompts,
                     clsTranslate *prmTranslate)
{
    prmRefId = 0;
    prmType.clear();
    prmDescription.clear();
    prmWhy.clear();
    const QString key = prmKey.trimmed();
    if (key.isEmpty())
        return No;
    // The number a dossier shows: the value of its key field where its type
    // keys it by a field of the cover sheet (ExternalField names which),
    // and the same key in its key columns, a whole number in DossierId and
    // any other in DossierIdText; a row of an office not yet started with
    // this program may hold it in one place only.
    // The key is read as on every other road: "00123" is the key 123, and
    // text keys are one key by the key rule, which a server's looser
    // collation is narrowed to below.
    const DossierKey::Columns read = DossierKey::read(key);
    const bool isNumber = read.isNumber();
    QString shown = QStringLiteral("CASE tblDossierReference.ExternalField");
    for (qint32 n = 1; n <= CoverSheet::kMostRows; ++n)
        shown += QStringLiteral(" WHEN %1 THEN tblDossierReference.Value%1").arg(n);
    shown += QStringLiteral(" END");
    const QString select = QStringLiteral(
        "SELECT tblDossierReference.RefId, tblDossierTypes.DossierType AS TypeCode, tblDossierTypes.DossierDescription, "
        "tblDossierReference.DossierIdText, %2 AS ShownKey "
        "FROM tblDossierReference INNER JOIN tblDossierTypes ON tblDossierReference.DossierType = tblDossierTypes.TypeId "
        "WHERE tblDossierReference.%1 = ? OR TRIM(%2) = ? ORDER BY tblDossierTypes.DossierDescription");
    const RecordsetPtr found = Recordset::open(
        prmDbConnection,
        select.arg(isNumber ? QStringLiteral("DossierId") : QStringLiteral("DossierIdText"), shown),
        {isNumber ? read.number : read.text, DossierKey::shown(key)});
    if (!found->isOpen()) {
        prmWhy = found->lastError().text();
        return No;
    }
    QList<Match> matches;
    for (; !found->Eof(); found->MoveNext()) {
        if (!isNumber && !DossierKey::same(found->Fields(3).Value().toString(), key)
            && !DossierKey::same(found->Fields(4).Value().toString(), key))
            continue;
        matches.append({found->Fields(0).Value().toInt(), found->Fields(1).Value().toString().trimmed(),
                        found->Fields(2).Value().toString().trimmed()});
    }
    if (matches.isEmpty())
        return No;
    Match chosen = matches.first();
    if (matches.size() > 1) {
        QStringList types;
        for (const Match &match : std::as_const(matches))
            types << match.typeDescription;
        bool accepted = false;
        const QString answer =
            prmPrompts
                .inputBox(translatedText(prmTranslate,
                                         QStringLiteral("Dossier $%$ bestaat in meer dan één dossiertype. Welk type "
                                                        "bedoelt u? ($%$)"),
                                         {key, types.join(QStringLiteral("; "))}),
                          translatedText(prmTranslate, QStringLiteral("Dossier toevoegen")), types.first(), &accepted)
                .trimmed();
        if (!accepted || answer.isEmpty())
            return Cancelled;
        const auto same = [&answer](const Match &match) {
            return match.typeDescription.compare(answer, Qt::CaseInsensitive) == 0
                   || match.type.compare(answer, Qt::CaseInsensitive) == 0;
        };
        const auto it = std::find_if(matches.cbegin(), matches.cend(), same);
        if (it == matches.cend())
            return No;
        chosen = *it;
    }
    prmRefId = chosen.refId;
    prmType = chosen.type;
    // The description as the dossier's own window makes it.
    CoverSheet sheet(prmPrompts);
    sheet.setTranslate(prmTranslate);
    sheet.setDbConnection(prmDbConnection);
    sheet.setDossierType(prmType);
    sheet.setId(prmRefId);
    if (sheet.OpenObject() == CoverSheet::kOpened)
        prmDescription = sheet.Description();
    return Yes;
}

QString fncTypeDescription(const DbConnection &prmDbConnection, const QString &prmType)
{
    clsDossierType type;
    type.setDbConnection(prmDbConnection);
    return type.GetType(prmType) == 0 ? type.DossierDescription() : QString();
}

} // namespace PostboxDossier
