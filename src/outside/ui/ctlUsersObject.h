#pragma once

#include "AppContext.h"
#include "Postboxes.h"

#include <QWidget>

#include <functional>

class PromptService;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class clsTranslate;
class clsUserAuth;

// The postboxes as a person works with them: the postboxes on the left,
// the dossiers in the chosen one on the right. A double-click (or Open)
// asks the host to open the dossier; "Dossier toevoegen" puts a dossier in
// by its number, "Doorsturen" forwards the chosen dossiers to another
// postbox and "Uit postbak halen" takes them out. Storage: Postboxes.
class ctlUsersObject final : public QWidget {
    Q_OBJECT

public:
    // What the host knows of a dossier by the number (key) it shows: its
    // record id, type code and description. The results of a look-up.
    enum LookupResult : qint32 { Found = 0, NotFound = 1, Cancelled = 2 };
    // NotFound with prmWhy set when the look-up itself failed.
    using DossierLookup = std::function<qint32(const QString &prmKey, qint32 &prmRefId, QString &prmType,
                                               QString &prmDescription, QString &prmWhy)>;
    // The description of a dossier type, by its code, as the list shows it.
    using TypeDescription = std::function<QString(const QString &prmType)>;

    explicit ctlUsersObject(PromptService &prmPrompts, QWidget *parent = nullptr);
    ~ctlUsersObject() override;

    // The postboxes' database, the captions' translator and the user's
    // rights.
    void setContext(const AppContext &prmContext);
    clsUserAuth *UserAuth() const { return m_userAuth; }
    void setUserName(const QString &prmUserName) { m_postboxes.setUserName(prmUserName); }
    void setDossierLookup(DossierLookup prmLookup) { m_lookup = std::move(prmLookup); }
    void setTypeDescription(TypeDescription prmDescription) { m_typeDescription = std::move(prmDescription); }
    // Reads the postboxes again (one was made or removed elsewhere),
    // keeping the chosen one.
    void refresh();

    // Reads the postboxes and shows them: 0, or the error number after a
    // message.
    [[nodiscard]] qint32 OpenObject();
    qint32 CloseObject();

    Postboxes &store() { return m_postboxes; }
    QString currentPostbox() const;
    // The dossiers chosen in the list.
    QList<Postboxes::Item> selectedItems() const;

    // The commands behind the buttons.
    void cmdOpen_Click();
    void cmdAdd_Click();
    // Forwards the chosen dossiers to prmTarget.
    void fncForwardTo(const QString &prmTarget);
    void cmdTakeOut_Click();

Q_SIGNALS:
    // The host is asked to open the dossier whose id is prmKey, of type
    // prmType.
    void OpenDossier(const QString &prmKey, const QString &prmType);

private:
    // Shows the postboxes, prmSelect chosen where it is there still; the
    // number of the error shown, 0 when none.
    [[nodiscard]] qint32 showPostboxes(const QString &prmSelect);
    void showItems();
    void enableControls();
    void showForwardMenu();
    // Tells the user why a change was not made; false.
    bool refused(const DbError &prmResult, const QString &prmProcedure);
    QString text(const char *prmDutch, const QStringList &prmParameters = {}) const;

    PromptService &m_prompts;
    Postboxes m_postboxes;
    clsTranslate *m_translate = nullptr;
    clsUserAuth *m_userAuth = nullptr;
    DossierLookup m_lookup;
    TypeDescription m_typeDescription;
    QList<Postboxes::Item> m_items;
    bool m_open = false;

    QLabel *m_lblPostboxes = nullptr;
    QListWidget *m_lstPostboxes = nullptr;
    QLabel *m_lblDossiers = nullptr;
    QTreeWidget *m_lvwDossiers = nullptr;
    QPushButton *m_cmdOpen = nullptr;
    QPushButton *m_cmdAdd = nullptr;
    QPushButton *m_cmdForward = nullptr;
    QPushButton *m_cmdTakeOut = nullptr;
    QPushButton *m_cmdRefresh = nullptr;
};
