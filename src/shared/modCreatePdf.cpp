#include "modCreatePdf.h"

#include "FileHandling.h"
#include "TiffFile.h"

#include <cerrno>

namespace modCreatePdf {

namespace {

// The longest piece of a word that still fits a row of its own: a
// wrapped row holds fewer than LineLength characters.
constexpr int longestWord = LineLength - 1;

class TextRows {
public:
    explicit TextRows(PdfPageSink &pages) : m_pages(pages) { m_pages.addPage(); }

    void write(int row, const QString &text)
    {
        m_pages.writeText(RowTop + RowHeight * row, RowLeft, RowHeight, RowWidth, text);
    }
    void writeHere(const QString &text) { write(m_row, text); }
    void advance(int rows)
    {
        m_row += rows;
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
        do {
            words.append(word.left(longestWord));
            word.remove(0, longestWord);
        } while (!word.isEmpty());
    }
    return words;
}

// A new temporary file; the temporary folder reports its own failure.
qint32 newTempFile(const QString &extension, QString &path, QString *error)
{
    const qint32 why = FileHandling::fncGetTempFile(path, extension);
    if (why != 0 && error)
        *error = QStringLiteral("No temporary file could be made (%1)").arg(why);
    return why;
}

int removeAndReturn(const QString &path, int number)
{
    FileHandling::fncDeleteFileIfExists(path);
    return number;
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
                if (word.size() + text.size() + 1 < LineLength) {
                    text += QLatin1Char(' ') + word;
                } else {
                    rows.writeHere(text);
                    rows.advance(1);
                    text = word;
                }
            }
        }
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

qint32 fncTiffToPdf(const QString &prmTiffFile, QString &prmPdfFile, QString *prmError)
{
    prmPdfFile.clear();
    TiffFile::Reader reader;
    if (const int why = reader.open(prmTiffFile, prmError))
        return why;
    if (reader.pageCount() < 1) {
        if (prmError)
            *prmError = QStringLiteral("%1 holds no page").arg(prmTiffFile);
        return EINVAL;
    }
    QString pdf;
    if (const qint32 why = newTempFile(QStringLiteral("pdf"), pdf, prmError))
        return why;
    PdfWriter writer;
    if (const int why = writer.open(pdf, prmError))
        return removeAndReturn(pdf, why);
    for (int page = 1; page <= reader.pageCount(); ++page) {
        QImage image;
        if (const int why = reader.readPage(page, image, prmError))
            return removeAndReturn(pdf, why);
        writer.addPage();
        writer.drawImage(0, 0, PdfPageSink::PageHeight, PdfPageSink::PageWidth, image);
    }
    if (const int why = writer.close(prmError))
        return removeAndReturn(pdf, why);
    prmPdfFile = pdf;
    return 0;
}

qint32 fncTextToPdf(const QString &prmPdfFile, const QString &prmText, QString *prmError)
{
    PdfWriter writer;
    if (const int why = writer.open(prmPdfFile, prmError))
        return why;
    layoutText(writer, prmText);
    return writer.close(prmError);
}

qint32 fncCreateEmptyPdf(QString &prmPdfFile, QString *prmError)
{
    QString pdf;
    if (const qint32 why = newTempFile(QStringLiteral("pdf"), pdf, prmError))
        return why;
    PdfWriter writer;
    int why = writer.open(pdf, prmError);
    if (why == 0)
        why = writer.close(prmError);
    if (why != 0)
        return removeAndReturn(pdf, why);
    prmPdfFile = pdf;
    return 0;
}

} // namespace modCreatePdf
