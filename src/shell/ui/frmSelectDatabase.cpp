/*
 * Asks the user to pick one line from a list in a modal dialog and gives back its index. The
 * static choose runs a whole round on a local dialog: it puts in the translated texts, fills the
 * combo box, blocks in exec and then reads glbSelectedItem. Only OK writes that field.
 */
#include "frmSelectDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmSelectDatabase::frmSelectDatabase(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_lblText(new QLabel(QStringLiteral("Selecteer de gewenste database"), this))
    , m_cmbDatabase(new QComboBox(this))
    , m_cmdOk(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("frmSelectDatabase"));
    setWindowTitle(QStringLiteral("Selecteer database"));
    setModal(true);
    m_lblText->setObjectName(QStringLiteral("lblText"));
    m_cmbDatabase->setObjectName(QStringLiteral("cmbDatabase"));
    m_cmbDatabase->setEditable(true);
    m_cmbDatabase->setInsertPolicy(QComboBox::NoInsert);
    m_cmbDatabase->setMinimumWidth(320);
    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    m_cmdOk->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblText);
    layout->addWidget(m_cmbDatabase);
    layout->addWidget(m_cmdOk, 0, Qt::AlignRight);
    // Ties the size to the contents, so the dialog grows when translate puts in a longer question.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_cmdOk, &QPushButton::clicked, this, &frmSelectDatabase::cmdOk_Click);
}

void frmSelectDatabase::setLines(const QStringList &lines)
{
    m_cmbDatabase->clear();
    m_cmbDatabase->addItems(lines);
    m_cmbDatabase->setCurrentIndex(lines.isEmpty() ? -1 : 0);
}

void frmSelectDatabase::cmdOk_Click()
{
    // A text typed over the list names no line.
    const qint32 index = m_cmbDatabase->currentIndex();
    // Typing alone leaves currentIndex as it was, hence the comparison: with index 1 selected and
    // its text altered, the result is -1, not 1. An empty list gives -1 too. Going by index keeps
    // lines with equal text apart.
    glbSelectedItem = index >= 0 && m_cmbDatabase->currentText() == m_cmbDatabase->itemText(index) ? index : -1;
    accept();
}

void frmSelectDatabase::translate(const std::function<QString(const QString &)> &say)
{
    setWindowTitle(say(QStringLiteral("Selecteer database")));
    m_lblText->setText(say(QStringLiteral("Selecteer de gewenste database")));
}

qint32 frmSelectDatabase::choose(const QStringList &lines, const std::function<QString(const QString &)> &say,
                                 QWidget *parent)
{
    frmSelectDatabase dialog(parent);
    dialog.translate(say);
    dialog.setLines(lines);
    dialog.exec();
    return dialog.glbSelectedItem;
}
