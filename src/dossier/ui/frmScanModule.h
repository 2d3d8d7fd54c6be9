#pragma once

#include "DbConnection.h"

#include <QWidget>

class ctrlScan;
class clsTranslate;

// The scan window: it hosts the scanning control, keeps it filling its
// client area and remembers its own placement per user. The caller drives
// the control through ScanModule().
class frmScanModule final : public QWidget {
    Q_OBJECT

public:
    explicit frmScanModule(QWidget *parent = nullptr);
    ~frmScanModule() override;

    // Only the fallback store of the placement settings.
    DbConnection lclDbConnection;
    QString glbRegAppl;
    QString glbRegSection;

    void setTranslate(const clsTranslate *New_Translate);
    const clsTranslate *Translate() const { return m_translate; }
    // Places the window from the stored placement, kept on the screens.
    void PaintForm();
    ctrlScan *ScanModule() const { return m_scanModule; }

    // Placement defaults, in twips.
    static constexpr qint32 kDefaultTop = 500;
    static constexpr qint32 kDefaultLeft = 500;
    static constexpr qint32 kDefaultHeight = 5000;
    static constexpr qint32 kDefaultWidth = 8000;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString setting(const QString &key, qint32 defaultValue) const;

    const clsTranslate *m_translate = nullptr;
    ctrlScan *m_scanModule;
};
