#pragma once

#include "DbConnection.h"
#include "clsScreenSetting.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class FileSettings;
class PromptService;
class clsTranslate;

// The window link's icon in recording mode, as the application-link page
// drives it. The page never shows it.
class ScreenRecorder {
public:
    virtual ~ScreenRecorder() = default;
    // Sets the recorder up for one dossier type and starts a wait: when
    // the pointer has rested on a window, its capture goes to the function
    // given to setFormSelected.
    virtual void start(const QString &prmRegAppl, const QString &prmRegSection, const DbConnection &prmDbConnection,
                       clsTranslate *prmTranslate, const QString &prmType, const QString &prmDescription,
                       qint32 prmTypeId) = 0;
    // Waits for another capture.
    virtual void waitAgain() = 0;
    virtual void setFormSelected(std::function<void(qint32, const QList<clsScreenSetting> &)> prmFormSelected) = 0;
};

// The page "Applicaties koppelen" of the settings window without its
// widgets: the link options, and per dossier type the recorded screens of
// other programs with their elements, which are recorded, linked to the
// type's search fields and deleted here. Everything is written at once;
// nothing waits for a save button. Showing the page writes nothing.
class ApplicationLinks final : public QObject {
    Q_OBJECT

public:
    // One entry of the field popup: "- leeg -" (0), then the search fields.
    struct FieldItem {
        QString text;
        qint32 order = 0;
    };

    ApplicationLinks(FileSettings &prmFrame, PromptService &prmPrompts, QObject *parent = nullptr);
    // Whether the user may change the page: the right "EditSettings", as
    // on the other administration pages.
    bool AllowEdit() const;
    ~ApplicationLinks() override;

    // The recording icon, made on the first recording; the word choice
    // (nothing when cancelled); whether the link can work on this desktop
    // (it says why not itself).
    void setRecorderFactory(std::function<std::unique_ptr<ScreenRecorder>()> prmFactory)
    {
        m_recorderFactory = std::move(prmFactory);
    }
    void setWordChoice(std::function<std::optional<QString>(const QString &)> prmWordChoice)
    {
        m_wordChoice = std::move(prmWordChoice);
    }
    void setCanRecord(std::function<bool()> prmCanRecord) { m_canRecord = std::move(prmCanRecord); }
    ScreenRecorder *glbOpenFromWindow() const { return m_recorder.get(); }

    // The items of the field popup of a dossier type (its key).
    static QList<FieldItem> fncFieldItems(const DbConnection &prmDbConnection, const QString &prmDossierType);

    // The page loader: shows the stored options and the chosen screen.
    void fncShowPage();
    // The option handlers; each writes at once.
    void chkUseApplAttatch_Click(bool prmChecked);
    void chkAttSystray_Click(bool prmChecked);
    void chkUseDare_Click();
    void chkUseMedicom_Click();
    // The type list (entries of the frame's type entries) and the screens.
    void cmbTypeForAtt_Click(int prmEntry);
    void cmbApplications_Click(int prmItem);
    void cmdAddScreen_Click();
    void cmdDelScreen_Click();
    void glbOpenFromWindow_FormSelected(qint32 prmTypeId, const QList<clsScreenSetting> &prmCol);
    // The field popup's choice for the element of grid row prmRow: links
    // it after the word choice ("- leeg -" unlinks it).
    void glbFieldForm_FieldSelected(int prmRow, const QString &prmNameOfField, qint32 prmOrder);

    // What the page shows.
    bool useApplAttatch() const { return m_useApplAttatch; }
    bool attSystray() const { return m_attSystray; }
    bool useDare() const { return m_useDare; }
    bool useMedicom() const { return m_useMedicom; }
    // The frame "Koppeling instellingen", the tray box and both options.
    bool linkSettingsEnabled() const { return m_linkSettingsEnabled; }
    int selectedTypeEntry() const { return m_selectedType; }
    QString chosenType() const;
    qint32 chosenTypeId() const;
    QStringList screenEntries() const { return m_screenTexts; }
    const QList<qint32> &screenNumbers() const { return m_screenNumbers; }
    int selectedScreen() const { return m_selectedScreen; }
    bool gridVisible() const { return m_gridVisible; }
    bool delScreenEnabled() const { return m_delEnabled; }
    const QList<clsScreenSetting> &screenEntryRows() const { return m_rows; }

    QString glbNewApplicationName;
    QString glbNewScreenName;
    bool glbFieldFormBusy() const { return m_fieldFormBusy; }

Q_SIGNALS:
    void changed();

private:
    // True, after saying so, when the user may not change the page.
    [[nodiscard]] bool refusedEdit();
    // Tells the user that the link changes when the settings window closes.
    void sayWhenLinkChanges() const;
    void report(const QString &procedure, const QString &description, qint32 number) const;
    void saveShared(const QString &procedure, const QString &key, const QString &value);
    void saveUser(const QString &key, const QString &value);
    void fncLoadScreenEntries(qint32 prmScreenId);
    void selectAfterLoad();

    FileSettings &m_frame;
    PromptService &m_prompts;
    std::function<std::unique_ptr<ScreenRecorder>()> m_recorderFactory;
    std::function<std::optional<QString>(const QString &)> m_wordChoice;
    std::function<bool()> m_canRecord;
    std::unique_ptr<ScreenRecorder> m_recorder;

    bool m_useApplAttatch = false;
    bool m_attSystray = false;
    bool m_useDare = false;
    bool m_useMedicom = false;
    bool m_linkSettingsEnabled = false;
    int m_selectedType = -1;
    QStringList m_screenTexts;
    QList<qint32> m_screenNumbers;
    int m_selectedScreen = -1;
    bool m_gridVisible = false;
    bool m_delEnabled = false;
    QList<clsScreenSetting> m_rows;
    bool m_fieldFormBusy = false;
};
