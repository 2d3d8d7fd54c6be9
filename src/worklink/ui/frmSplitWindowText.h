#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class clsTranslate;

// The word choice: lists the words of a text, one a line, and the user
// marks those that are not searched on. "Ok" leaves their numbers in
// glbSearchFields (";"-joined, ascending), "Annuleren" leaves it empty.
class frmSplitWindowText final : public QDialog {
    Q_OBJECT

public:
    explicit frmSplitWindowText(QWidget *parent = nullptr);
    ~frmSplitWindowText() override;

    // Translates the caption and the captions of the controls.
    void setTranslate(clsTranslate *New_Translate);
    clsTranslate *Translate() const { return m_translate; }

    // The text to split, and the word numbers chosen.
    QString glbSearchText;
    QString glbSearchFields;

    // Asks once: the word numbers marked, "" for none; nothing when the
    // user cancelled or closed the dialog.
    static std::optional<QString> fncAsk(QWidget *prmParent, clsTranslate *prmTranslate, const QString &prmText);

    void cmdOk_Click();
    void cmdCancel_Click();

protected:
    // Each time the dialog shows, it lists the words anew.
    void showEvent(QShowEvent *event) override;
    // Escape is the cancel button; the close box leaves the answer alone.
    void keyPressEvent(QKeyEvent *event) override;

private:
    clsTranslate *m_translate = nullptr;
    QLabel *m_lblText = nullptr;
    QListWidget *m_lstTokens = nullptr;
    QPushButton *m_cmdOk = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    bool m_answered = false;
};
