#include "PrintSpooler.h"

#include "SimpelFunc.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <optional>

namespace PrintSpooler {

namespace {

// Rounds halves to the even number, as page numbers have always been
// rounded; nothing for a value outside 16 bits.
std::optional<qint16> toPage(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value);
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(rounded);
}

// The number a text begins with, blanks anywhere ignored; 0 when it
// begins with none.
double leadingNumber(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\r\\n]"));
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    text.remove(blanks);
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? QLocale::c().toDouble(match.captured()) : 0.0;
}

DbError fail(int number, const QString &text)
{
    return {number, text, {}};
}

// Runs one print request to its end: no error, or its number with what the
// program said (or prmRefused when it said nothing).
DbError runToEnd(ProcessRunner &prmRunner, const QString &prmProgram, const QStringList &prmArguments,
                 int prmTimeoutMs, const QString &prmName, const QString &prmRefused)
{
    ProcessRequest request;
    request.program = prmProgram;
    request.arguments = prmArguments;
    request.timeoutMs = prmTimeoutMs;
    const ProcessResult result = prmRunner.run(request);
    if (!result.started)
        return fail(ENOENT, QStringLiteral("%1 could not be started").arg(prmName));
    if (result.timedOut)
        return fail(ETIMEDOUT, QStringLiteral("%1 did not answer").arg(prmName));
    if (result.exitCode != 0) {
        const QString message = QString::fromLocal8Bit(result.standardError).trimmed();
        return fail(EIO, message.isEmpty() ? prmRefused : message);
    }
    return {};
}

} // namespace

QList<qint16> pageList(const QString &prmPages)
{
    QList<qint16> pages;
    const QString comma = QStringLiteral(",");
    const qint32 count = SimpelFunc::fncCountItems(prmPages, comma);
    for (qint32 i = 1; i <= count; ++i) {
        const QString item = SimpelFunc::fncGetItem(prmPages, i, comma);
        if (!item.contains(QLatin1Char('-'))) {
            bool ok = false;
            const double value = QLocale::c().toDouble(item.trimmed(), &ok);
            if (const auto page = ok ? toPage(value) : std::nullopt)
                pages.append(*page);
            continue;
        }
        const auto from = toPage(leadingNumber(item.section(QLatin1Char('-'), 0, 0)));
        const auto to = toPage(leadingNumber(item.section(QLatin1Char('-'), 1, 1)));
        if (!from || !to)
            continue;
        for (int page = *from; page <= *to; ++page)
            pages.append(qint16(page));
    }
    return pages;
}

QString pageRanges(const QList<qint16> &prmPages)
{
    QList<qint16> pages;
    for (const qint16 page : prmPages) {
        if (page >= 1)
            pages.append(page);
    }
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    QStringList ranges;
    for (qsizetype i = 0; i < pages.size();) {
        qsizetype last = i;
        while (last + 1 < pages.size() && pages.at(last + 1) == pages.at(last) + 1)
            ++last;
        ranges.append(last == i ? QString::number(pages.at(i))
                                : QStringLiteral("%1-%2").arg(pages.at(i)).arg(pages.at(last)));
        i = last + 1;
    }
    return ranges.join(QLatin1Char(','));
}

bool isSpoolable(const QString &prmType)
{
    // What the print system's own filters turn into pages: PDF,
    // PostScript, plain text (notes are plain text) and common images.
    static const QStringList types = {
        QStringLiteral("pdf"), QStringLiteral("ps"),  QStringLiteral("txt"), QStringLiteral("nnt"),
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
        QStringLiteral("bmp"), QStringLiteral("tiff"), QStringLiteral("pnm"), QStringLiteral("pbm"),
        QStringLiteral("pgm"), QStringLiteral("ppm"),
    };
    return types.contains(prmType.trimmed().toLower());
}

bool isOfficeType(const QString &prmType)
{
    static const QStringList types = {
        // Texts.
        QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("docm"), QStringLiteral("dot"),
        QStringLiteral("dotx"), QStringLiteral("odt"), QStringLiteral("ott"), QStringLiteral("rtf"),
        QStringLiteral("wpd"), QStringLiteral("wps"),
        // Spreadsheets.
        QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("xlsm"), QStringLiteral("xlt"),
        QStringLiteral("xltx"), QStringLiteral("ods"), QStringLiteral("ots"), QStringLiteral("csv"),
        // Presentations and drawings.
        QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("pps"), QStringLiteral("ppsx"),
        QStringLiteral("odp"), QStringLiteral("otp"), QStringLiteral("odg"),
    };
    return types.contains(prmType.trimmed().toLower());
}

QString officeProgram(ProcessRunner &prmRunner)
{
    for (const QString &name : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        const QString program = prmRunner.findProgram(name);
        if (!program.isEmpty())
            return program;
    }
    return {};
}

DbError printOfficeFile(const QString &prmFile, const QString &prmPrinter, int prmCopies, const QString &prmPages,
                        ProcessRunner &prmRunner)
{
    const QFileInfo file(prmFile);
    if (!file.isFile())
        return fail(ENOENT, QStringLiteral("%1 does not exist").arg(prmFile));
    const QString office = officeProgram(prmRunner);
    if (office.isEmpty())
        return fail(ENOENT, QStringLiteral("No office suite is installed to print %1").arg(prmFile));
    if (!pageList(prmPages).isEmpty())
        return fail(EOPNOTSUPP,
                    QStringLiteral("%1: the office suite prints whole documents, not pages %2").arg(prmFile, prmPages));

    // The suite's own print without a window: to the printer named, or to
    // the default one. The file is named by its absolute path, so that no
    // name is ever read as an option. A running suite of the user takes
    // the request over and prints it itself.
    QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo")};
    if (prmPrinter.trimmed().isEmpty())
        arguments << QStringLiteral("-p");
    else
        arguments << QStringLiteral("--pt") << prmPrinter.trimmed();
    arguments << file.absoluteFilePath();
    for (int copy = 0; copy < prmCopies; ++copy) {
        // Loading a long document takes a while.
        if (DbError error = runToEnd(prmRunner, office, arguments, 180000, QStringLiteral("The office suite"),
                                     QStringLiteral("The office suite could not print %1").arg(prmFile));
            error.isError())
            return error;
    }
    return {};
}

DbError printFile(const QString &prmFile, const QString &prmPrinter, int prmCopies, const QString &prmPages,
                  const QString &prmTitle, ProcessRunner &prmRunner)
{
    const QFileInfo file(prmFile);
    if (!file.isFile())
        return fail(ENOENT, QStringLiteral("%1 does not exist").arg(prmFile));
    const QString lp = prmRunner.findProgram(QStringLiteral("lp"));
    if (lp.isEmpty())
        return fail(ENOENT, QStringLiteral("The print system cannot be reached: lp is not installed"));

    QStringList arguments;
    if (!prmPrinter.trimmed().isEmpty())
        arguments << QStringLiteral("-d") << prmPrinter.trimmed();
    if (prmCopies > 1)
        arguments << QStringLiteral("-n") << QString::number(prmCopies);
    const QList<qint16> pages = pageList(prmPages);
    const QString ranges = pageRanges(pages);
    // Pages were asked for, but none that exists: printing everything
    // instead would not be what was asked.
    if (!pages.isEmpty() && ranges.isEmpty())
        return fail(ERANGE, QStringLiteral("%1: no page of the document lies in %2").arg(prmFile, prmPages));
    if (!ranges.isEmpty())
        arguments << QStringLiteral("-P") << ranges;
    if (!prmTitle.isEmpty())
        arguments << QStringLiteral("-t") << prmTitle;
    arguments << QStringLiteral("--") << file.absoluteFilePath();

    return runToEnd(prmRunner, lp, arguments, 60000, QStringLiteral("lp"),
                    QStringLiteral("The print system refused the job"));
}

} // namespace PrintSpooler
