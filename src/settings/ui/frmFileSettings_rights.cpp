// The rights sub-page of a dossier type: the users tree, the strip of the
// three lists and the list shown.

#include "frmFileSettings.h"

#include "SettingsUiHelpers.h"
#include "clsTranslate.h"
#include "clsTreeData.h"
#include "ctrlTree.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace settingsui;

namespace {

// The strip's tabs: caption, the tag of the list they show, and tooltip.
const char *const kStrip[][3] = {
    {"Tonen kast", "Show", "Groepen en gebruikers die de kast zien"},
    {"Openen dossier", "Open", "Groepen en gebruikers die dossiers mogen openen"},
    {"Aanmaken dossier", "Create", "Groepen en gebruikers die dossiers mogen aanmaken"},
};

} // namespace

QWidget *frmFileSettings::buildRightsPage()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *frame = new QGroupBox(QStringLiteral("Rechten"), page);
    frame->setObjectName(QStringLiteral("frmDossierRights"));
    outer->addWidget(frame);
    auto *grid = new QGridLayout(frame);

    QLabel *lblUsers = label(frame, "lblUsers", "Groepen en gebruikers:");
    m_ctrlTree = new ctrlTree(frame);
    m_ctrlTree->setObjectName(QStringLiteral("ctrlTree"));
    m_ctrlTree->setAllowEdit(m_logic.AllowEditRights());
    lblUsers->setBuddy(m_ctrlTree->tvwUsers());

    // The picture buttons between the tree and the list.
    m_cmdAdd = button(frame, "cmdAdd", "");
    m_cmdAdd->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));

    m_cmdDelete = button(frame, "cmdDelete", "");
    m_cmdDelete->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));

    auto *buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdAdd);
    buttons->addWidget(m_cmdDelete);
    buttons->addStretch(1);

    auto *strip = new QWidget(frame);
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    m_TabStrip1 = new QTabBar(strip);
    m_TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    // The captions stay whole and all in sight: the page grows to hold them.
    m_TabStrip1->setExpanding(false);
    m_TabStrip1->setElideMode(Qt::ElideNone);
    m_TabStrip1->setUsesScrollButtons(false);
    for (const auto &tab : kStrip) {
        const int index = m_TabStrip1->addTab(QString::fromUtf8(tab[0]));
        m_TabStrip1->setTabData(index, QString::fromLatin1(tab[1]));
        m_TabStrip1->setTabToolTip(index, QString::fromUtf8(tab[2]));
    }
    // Sorted as the logic sorts it; several lines may be chosen.
    m_lstUsers = list(strip, "lstUsers");
    m_lstUsers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    stripLayout->addWidget(m_TabStrip1);
    stripLayout->addWidget(m_lstUsers, 1);

    grid->addWidget(lblUsers, 0, 0);
    grid->addWidget(m_ctrlTree, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(strip, 0, 2, 2, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(2, 3);
    grid->setRowStretch(1, 1);
    return page;
}

void frmFileSettings::SSTab1_Click()
{
    // Only the rights sub-page loads anything: the users tree, anew each
    // time it is entered, and the list of who sees the cabinet. The type's
    // own pages keep their state.
    if (m_SSTab1->currentIndex() != FileSettings::PageRights || m_logic.dbConnection().isNull())
        return;
    clsTreeData loader;
    loader.setDbConnection(m_logic.dbConnection());
    m_ctrlTree->setContext({.connection = m_logic.dbConnection(), .translate = m_logic.Translate()});
    loader.setTreeName(clsTreeData::kUsersTree);
    loader.setFilter(QString());
    (void)loader.Load(); // a missing tree shows as an empty one
    m_ctrlTree->setAllowedTypes(QStringLiteral("Users;User"));
    m_ctrlTree->setNameForInsert(
        translatedText(m_logic.Translate(), QStringLiteral("Nieuwe groep;Nieuwe gebruiker")));
    m_ctrlTree->setTypeForInsert(QStringLiteral("UserGroup;User"));
    m_ctrlTree->setShowParentsOnlyTypes(QStringLiteral("userpost;usergroup"));
    m_ctrlTree->setTreeId(loader.Tree()->TreeId());
    m_logic.rights().fncShowRightsList(QString::fromLatin1(kStrip[0][1]));
    renderRights();
}

void frmFileSettings::TabStrip1_Click()
{
    const int tab = m_TabStrip1->currentIndex();
    if (tab < 0)
        return;
    m_logic.rights().fncShowRightsList(m_TabStrip1->tabData(tab).toString());
    renderRights();
}

void frmFileSettings::cmdAdd_Click()
{
    m_logic.rights().cmdAdd_Click(m_ctrlTree->SelectedItems());
    render();
}

void frmFileSettings::cmdDelete_Click()
{
    m_logic.rights().cmdDelete_Click(selectedRows(m_lstUsers));
    render();
}

void frmFileSettings::renderRights()
{
    const QSignalBlocker blocker(m_lstUsers);
    replaceLines(m_lstUsers, m_logic.rights().lineTexts());
    m_cmdAdd->setToolTip(translatedText(m_logic.Translate(), QStringLiteral("Toevoegen")));
    m_cmdDelete->setToolTip(translatedText(m_logic.Translate(), QStringLiteral("Verwijderen")));
    const bool edit = m_logic.AllowUpdate() && m_logic.typeLoaded();
    m_cmdAdd->setEnabled(edit);
    m_cmdDelete->setEnabled(edit);
    m_TabStrip1->setEnabled(m_logic.typeLoaded());
}

void frmFileSettings::connectRights()
{
    connect(m_TabStrip1, &QTabBar::tabBarClicked, this, [this](int tab) {
        if (tab >= 0 && tab != m_TabStrip1->currentIndex())
            m_TabStrip1->setCurrentIndex(tab);
        else
            TabStrip1_Click();
    });
    connect(m_TabStrip1, &QTabBar::currentChanged, this, [this] {
        if (!m_rendering)
            TabStrip1_Click();
    });
    connect(m_cmdAdd, &QPushButton::clicked, this, &frmFileSettings::cmdAdd_Click);
    connect(m_cmdDelete, &QPushButton::clicked, this, &frmFileSettings::cmdDelete_Click);
    // A double click deletes every line chosen, not only the one clicked.
    connect(m_lstUsers, &QListWidget::itemDoubleClicked, this, [this] { cmdDelete_Click(); });
}
