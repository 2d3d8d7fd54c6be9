#pragma once

#include "DbError.h"
#include "Scanner.h"

#include <QImage>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class clsTranslate;

// The scanning control. It scans pages from a scanner into the document
// queue: each page becomes a picture file in a batch, a folder of the
// queue folder named after the batch, where a dossier tab whose queue has
// that name takes it in. Its settings (scanner, resolution, mode, queue
// folder, batch) are the user's own, kept apart for work on the local
// database ("Local").
//
// The host sets Translate and AlternateScanSetting, calls OpenObject before
// anything else, and then scans or shows the settings.
class ctrlScan final : public QWidget {
    Q_OBJECT

public:
    static const QString kApplication;

    explicit ctrlScan(QWidget *parent = nullptr);
    ~ctrlScan() override;

    void setTranslate(const clsTranslate *New_Translate);
    const clsTranslate *Translate() const { return m_translate; }
    // "Local" while the program works on the local database only.
    void setAlternateScanSetting(const QString &prmSetting);
    QString AlternateScanSetting() const { return m_alternate; }
    // Reads the settings and makes the control ready: 0.
    [[nodiscard]] qint32 OpenObject();
    // Scan from the document feeder, where the scanner has one, until it
    // is empty.
    void setFirstOption(bool prmOption) { m_firstOption = prmOption; }
    bool FirstOption() const { return m_firstOption; }
    // Show each page once it is scanned.
    void setSecondOption(bool prmOption);
    bool SecondOption() const { return m_secondOption; }
    // Whether the user may send pages to another batch than the one set.
    void setAllowTransportBatches(bool prmAllow);
    bool AllowTransportBatches() const { return m_allowTransport; }
    // The control's own settings, modal: scanner, resolution, mode and
    // queue folder.
    void ShowSettings();

    // Scans (a page, or with FirstOption the feeder's pages) into the
    // batch: 0, or an error number; the message was shown.
    [[nodiscard]] qint32 fncScan();
    // The files written by the last scan.
    const QStringList &ScannedFiles() const { return m_scanned; }

    // Where the settings live: section "Scan", or "ScanLocal".
    QString settingsSection() const;
    QString setting(const QString &key, const QString &defaultValue) const;
    // False when the user's settings could not be written.
    [[nodiscard]] bool saveSetting(const QString &key, const QString &value) const;

    // A page as a picture.
    static QImage toImage(const Scanner::Page &page);
    // Writes a picture as a new file in the batch folder of the queue:
    // made when missing, the name a plain folder name inside the queue,
    // the file written under a hidden name and then given its own, so that
    // no half-written page is ever taken in. No error with the path, or
    // why not.
    [[nodiscard]] static DbError fncWritePage(const QImage &image, const QString &prmQueueFolder,
                                              const QString &prmBatch, QString &prmFile);

Q_SIGNALS:
    void PageScanned(const QString &prmFile);

private:
    void translateCaptions();
    void showBatch();
    void showStatus(const QString &text);
    // saveSetting for a value the user set here, a failure logged: the
    // control goes on with the value it shows.
    void keepSetting(const QString &key, const QString &value) const;
    qint32 fail(qint32 number, const QString &description);

    const clsTranslate *m_translate = nullptr;
    QString m_alternate;
    bool m_opened = false;
    bool m_firstOption = false;
    bool m_secondOption = true;
    bool m_allowTransport = true;
    QStringList m_scanned;

    QLabel *m_lblDevice;
    QLabel *m_lblBatch;
    QLineEdit *m_txtBatch;
    QPushButton *m_cmdScan;
    QPushButton *m_cmdSettings;
    QListWidget *m_lstPages;
    QLabel *m_imgPreview;
    QLabel *m_lblStatus;
};
