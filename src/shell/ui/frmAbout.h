#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class clsTranslate;

// The About window: the program's title, version and description, a
// notice, and the system information.
class frmAbout final : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);

    // Keeps the translator and fills the texts.
    void setTranslate(const clsTranslate *New_Translate);
    const clsTranslate *Translate() const { return m_translate; }
    // Starts the system-information program an office names in the
    // machine settings, or shows what the system reports about itself.
    void StartSysInfo();
    // A machine setting as text (a number as its decimal text): true, or
    // false with an empty KeyVal.
    static bool GetKeyValue(qint64 KeyRoot, const QString &KeyName, const QString &SubKeyRef, QString &KeyVal);
    // What the system reports about itself.
    static QString fncSystemInformation();


private:
    const clsTranslate *m_translate = nullptr;
    QLabel *m_picIcon;
    QLabel *m_lblTitle;
    QLabel *m_lblVersion;
    QLabel *m_lblDescription;
    QLabel *m_lblDisclaimer;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdSysInfo;
};
