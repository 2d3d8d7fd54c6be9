#pragma once

#include "DbError.h"

#include <QImage>
#include <QString>

#include <memory>

// The pages a PDF document is drawn on. Positions and sizes are whole
// numbers in page units, counted from the top left corner of a portrait
// A4 page that is 594 units wide and 841 high (about a point each).
class PdfPageSink {
public:
    static constexpr int PageWidth = 594;
    static constexpr int PageHeight = 841;

    virtual ~PdfPageSink() = default;
    // Starts a new, last page; what follows is drawn on it.
    virtual void addPage() = 0;
    // Draws text on one line in the box.
    virtual void writeText(int prmTop, int prmLeft, int prmHeight, int prmWidth, const QString &prmText) = 0;
    // Draws the image scaled into the box, keeping its proportions.
    virtual void drawImage(int prmTop, int prmLeft, int prmHeight, int prmWidth, const QImage &prmImage) = 0;
};

// Writes a new PDF file over QPdfWriter. The file appears at its path when
// it is closed, whole, in the place of an older file of that name; a
// writer destroyed without close leaves the path as it was.
class PdfWriter final : public PdfPageSink {
public:
    PdfWriter();
    ~PdfWriter() override;
    PdfWriter(const PdfWriter &) = delete;
    PdfWriter &operator=(const PdfWriter &) = delete;

    // No error, or its errno number with the path and the cause.
    [[nodiscard]] DbError open(const QString &prmPath);
    void addPage() override;
    void writeText(int prmTop, int prmLeft, int prmHeight, int prmWidth, const QString &prmText) override;
    void drawImage(int prmTop, int prmLeft, int prmHeight, int prmWidth, const QImage &prmImage) override;
    // Completes the file; a document without pages gets one blank page.
    // No error, or its errno number with the path and the cause.
    [[nodiscard]] DbError close();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
