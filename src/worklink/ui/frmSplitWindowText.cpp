/*
 * Asks the user which words of a text to leave out of a search and returns their positions as
 * text. fncAsk runs the whole exchange: it sets the text before exec, because showEvent splits it
 * into the list, and reads the result afterwards. cmdOk_Click builds that result and sets
 * m_answered, the one sign by which fncAsk tells an answer from a cancelled dialog.
 */
#include "frmSplitWindowText.h"

#include "DossierUiHelpers.h"
#include "ScreenMatch.h"
#include "clsTranslate.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmSplitWindowText::frmSplitWindowText(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSplitWindowText"));
    setWindowTitle(QStringLiteral("Uitsluiten zoekcriteria"));
    auto *layout = new QVBoxLayout(this);
    m_lblText = new QLabel(QStringLiteral("Selecteer de delen van de tekst waarop NIET gezocht moet worden:"), this);
    m_lblText->setObjectName(QStringLiteral("lblText"));
    m_lblText->setWordWrap(true);
    m_lstTokens = new QListWidget(this);
    m_lstTokens->setObjectName(QStringLiteral("lstTokens"));
    // A click marks a line or unmarks it.
    m_lstTokens->setSelectionMode(QAbstractItemView::MultiSelection);
    m_lblText->setBuddy(m_lstTokens);
    m_cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    m_cmdOk->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("Annuleren"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(m_lblText);
    layout->addWidget(m_lstTokens, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOk);
    buttons->addWidget(m_cmdCancel);
    layout->addLayout(buttons);
    resize(360, 300);
    connect(m_cmdOk, &QPushButton::clicked, this, &frmSplitWindowText::cmdOk_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmSplitWindowText::cmdCancel_Click);
}

frmSplitWindowText::~frmSplitWindowText() = default;

void frmSplitWindowText::setTranslate(clsTranslate *New_Translate)
{
    m_translate = New_Translate;
    // Without a translator the captions keep the text they have.
    if (!New_Translate)
        return;
    dossierui::translateCaptions(this, New_Translate,
                                 {QStringLiteral("cmb"), QStringLiteral("lst"), QStringLiteral("prg"),
                                  QStringLiteral("img"), QStringLiteral("ctl")},
                                 true);
}

void frmSplitWindowText::showEvent(QShowEvent *event)
{
    // Emptied first, or a second showing would list the words twice; marks from the earlier
    // showing go with them.
    m_lstTokens->clear();
    m_lstTokens->addItems(ScreenMatch::fncWords(glbSearchText));
    QDialog::showEvent(event);
}

void frmSplitWindowText::keyPressEvent(QKeyEvent *event)
{
    // QDialog would answer Escape with reject alone, leaving numbers from an earlier Ok in
    // glbSearchFields; cmdCancel_Click clears them first.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmSplitWindowText::cmdOk_Click()
{
    // Rows count from 0 and word numbers from 1: with the first and third lines marked the result
    // is "1;3". No marks give an empty text, which still counts as an answer.
    QStringList numbers;
    for (int line = 0; line < m_lstTokens->count(); ++line) {
        if (m_lstTokens->item(line)->isSelected())
            numbers << QString::number(line + 1);
    }
    glbSearchFields = numbers.join(QLatin1Char(';'));
    m_answered = true;
    accept();
}

void frmSplitWindowText::cmdCancel_Click()
{
    glbSearchFields.clear();
    reject();
}

std::optional<QString> frmSplitWindowText::fncAsk(QWidget *prmParent, clsTranslate *prmTranslate,
                                                  const QString &prmText)
{
    // A fresh dialog for each question starts with m_answered false, so Escape, Annuleren and the
    // close box all end in nullopt.
    frmSplitWindowText dialog(prmParent);
    dialog.setTranslate(prmTranslate);
    dialog.glbSearchText = prmText;
    dialog.exec();
    if (!dialog.m_answered)
        return std::nullopt;
    return dialog.glbSearchFields;
}
