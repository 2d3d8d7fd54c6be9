#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class clsTranslate;

// The quick-open bar: a narrow strip kept above other windows in which the
// user picks a dossier type, types a dossier key and presses Enter. The
// bar says so through Search; the main window opens the search.
class frmSysTrayOpen final : public QWidget {
    Q_OBJECT

public:
    explicit frmSysTrayOpen(QWidget *parent = nullptr);
    // The tool tips in the user's language.
    void setTranslate(const clsTranslate *prmTranslate);

    // Written by the cabinet window before fncFillArray: the descriptions
    // and keys of the types the user may open, ";"-separated, same order.
    QString lclTypes;
    QString lclTypeIds;

    // Builds the entry list from the two lists and empties the type box: 0.
    qint32 fncFillArray();
    // Fills the type box from the entry list and selects its first line: 0.
    qint32 fncFillCombo();

    // Widths in twips: as designed, wide, and folded to the icon.
    static constexpr int kDesignWidth = 3750;
    static constexpr int kWideWidth = 3840;
    static constexpr int kFoldedWidth = 360;
    static constexpr int kHeight = 300;
    qint32 widthTwips() const;

    bool skipNextMove() const { return m_skipMove; }

Q_SIGNALS:
    void Search(const QString &prmId, const QString &prmTypeId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Entry {
        QString typeId;
        QString description;
    };
    void cmdOK_Click();
    void picIco_DblClick();
    void Form_Paint();
    void setWidthTwips(int twips);

    QList<Entry> m_entries;
    bool m_skipMove = false;
    QLabel *m_picIco;
    QLineEdit *m_entDossier;
    QComboBox *m_cmbTypes;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdClose;
};
