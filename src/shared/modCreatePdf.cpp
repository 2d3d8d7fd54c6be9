/*
 * Turns TIFF pages or plain text into PDF files through a PdfWriter that is opened, filled and
 * closed in that order. Text goes through layoutText, which wraps long lines and lets TextRows
 * turn row numbers into positions and start new pages. The functions that make a temporary file
 * hand out its path only after close succeeded, and otherwise delete it and report the error.
 */
#include "modCreatePdf.h"

#include "FileHandling.h"
#include "TiffFile.h"

#include <cerrno>

namespace modCreatePdf {

namespace {

// The longest piece of a word that still fits a row of its own: a
// wrapped row holds fewer than LineLength characters.
constexpr int longestWord = LineLength - 1;

// Keeps the current row on the current page. The first page is added on construction, so there is
// one to write on even for an empty text.
class TextRows {
public:
    explicit TextRows(PdfPageSink &pages) : m_pages(pages) { m_pages.addPage(); }

    void write(int row, const QString &text)
    {
        // Row 0 starts at 5 and row 38, the last of a page, at 5 + 20 * 38 = 765.
        m_pages.writeText(RowTop + RowHeight * row, RowLeft, RowHeight, RowWidth, text);
    }
    void writeHere(const QString &text) { write(m_row, text); }
    void advance(int rows)
    {
        m_row += rows;
        // The new page comes as soon as the last row is used, not at the next write, so text that
        // ends exactly there is followed by an empty page. Rows left over from a larger step are
        // dropped: the new page starts at row 0.
        if (m_row >= RowsPerPage) {
            m_pages.addPage();
            m_row = 0;
        }
    }
    int row() const { return m_row; }

private:
    PdfPageSink &m_pages;
    int m_row = 0;
};

QStringList wordsOf(const QString &line)
{
    QStringList words;
    for (QString word : line.split(QLatin1Char(' '))) {
        word.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
        // Runs at least once, so the empty word between two blanks is kept and the blanks survive
        // wrapping. A word of 200 characters becomes pieces of 79, 79 and 42.
        do {
            words.append(word.left(longestWord));
            word.remove(0, longestWord);
        } while (!word.isEmpty());
    }
    return words;
}

// Hands the error to the caller, when it asked for it, and its number back.
qint32 report(DbError error, DbError *to)
{
    // Read first, because the error may be moved away on the next step.
    const qint32 number = error.number;
    if (to)
        *to = std::move(error);
    return number;
}

// A new temporary file; the temporary folder reports its own failure.
qint32 newTempFile(const QString &extension, QString &path, DbError *error)
{
    const qint32 why = FileHandling::fncGetTempFile(path, extension);
    if (why == 0)
        return 0;
    return report({why, QStringLiteral("No temporary file could be made (%1)").arg(why), {}}, error);
}

qint32 removeAndReport(const QString &path, DbError error, DbError *to)
{
    FileHandling::fncDeleteFileIfExists(path);
    return report(std::move(error), to);
}

} // namespace

void layoutText(PdfPageSink &prmPages, const QString &prmText)
{
    TextRows rows(prmPages);
    bool first = true;
    for (const QString &line : prmText.split(QStringLiteral("\r\n"))) {
        QString text = line;
        if (line.size() > LineLength) {
            text.clear();
            for (const QString &word : wordsOf(line)) {
                // The 1 is the joining blank. With 40 characters in the row, a word of 38 makes 79
                // and joins; one of 39 makes 80 and starts the next row.
                if (word.size() + text.size() + 1 < LineLength) {
                    text += QLatin1Char(' ') + word;
                } else {
                    rows.writeHere(text);
                    rows.advance(1);
                    text = word;
                }
            }
        }
        // Writes a short line whole, or the last row of a wrapped one, which the loop above has
        // not written yet.
        rows.writeHere(text);
        if (first) {
            rows.write(rows.row() + 1, QString());
            rows.advance(2);
            first = false;
        } else {
            rows.advance(1);
        }
    }
}

qint32 fncTiffToPdf(const QString &prmTiffFile, QString &prmPdfFile, DbError *prmError)
{
    prmPdfFile.clear();
    TiffFile::Reader reader;
    if (DbError error = reader.open(prmTiffFile); error.isError())
        return report(std::move(error), prmError);
    // Checked before the temporary file is made, so there is nothing to remove yet.
    if (reader.pageCount() < 1)
        return report({EINVAL, QStringLiteral("%1 holds no page").arg(prmTiffFile), {}}, prmError);
    QString pdf;
    if (const qint32 why = newTempFile(QStringLiteral("pdf"), pdf, prmError))
        return why;
    PdfWriter writer;
    if (DbError error = writer.open(pdf); error.isError())
        return removeAndReport(pdf, std::move(error), prmError);
    for (int page = 1; page <= reader.pageCount(); ++page) {
        QImage image;
        if (DbError error = reader.readPage(page, image); error.isError())
            return removeAndReport(pdf, std::move(error), prmError);
        writer.addPage();
        writer.drawImage(0, 0, PdfPageSink::PageHeight, PdfPageSink::PageWidth, image);
    }
    // Closing can still fail, so the file does not count as finished until this has succeeded.
    if (DbError error = writer.close(); error.isError())
        return removeAndReport(pdf, std::move(error), prmError);
    prmPdfFile = pdf;
    return 0;
}

qint32 fncTextToPdf(const QString &prmPdfFile, const QString &prmText, DbError *prmError)
{
    PdfWriter writer;
    if (DbError error = writer.open(prmPdfFile); error.isError())
        return report(std::move(error), prmError);
    layoutText(writer, prmText);
    // layoutText returns nothing, so after opening, the result of close is the only one the caller
    // gets.
    return report(writer.close(), prmError);
}

qint32 fncCreateEmptyPdf(QString &prmPdfFile, DbError *prmError)
{
    QString pdf;
    if (const qint32 why = newTempFile(QStringLiteral("pdf"), pdf, prmError))
        return why;
    PdfWriter writer;
    DbError error = writer.open(pdf);
    // Closes only what was opened; a failure of either step is handled once below. Unlike
    // fncTiffToPdf, this function leaves prmPdfFile as it was on failure.
    if (!error.isError())
        error = writer.close();
    if (error.isError())
        return removeAndReport(pdf, std::move(error), prmError);
    prmPdfFile = pdf;
    return 0;
}

} // namespace modCreatePdf
