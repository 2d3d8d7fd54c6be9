#pragma once

#include "ControlReader.h"
#include "DbConnection.h"
#include "WindowSystem.h"
#include "clsAllScreens.h"
#include "clsScreenSetting.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class PromptService;
class clsTranslate;

// The window link without its window: the dossier types it works for, its
// modes, its wait step and blink, and its settings. The window
// (frmOpenFromWindow) shows the pictures and the type this holds, runs its
// two timers while waiting() and hands it the user's double-clicks and
// menu choices; a test drives it step by step.
//
// While waiting, each step looks for a DARE or Medicom window by its
// title, for contacts selected in Outlook, and at the pointer: when the
// pointer rests on one pixel for six steps, the window under it is
// captured and matched against the screens recorded for the type (or, in
// recording mode, handed over as it is).
class OpenFromWindow final : public QObject {
    Q_OBJECT

public:
    // One entry of the type list: the type's key, description and TypeId.
    struct TypeEntry {
        QString type;
        QString description;
        qint32 id = 0;
    };
    // What a double-click was on; the tray icon's left button counts as
    // one too.
    enum class Source { PicOpen, PicClose, Label, Tray };
    // The two pictures: resting, and the other one of the blink.
    enum class Picture { Open, Close };
    // An item selected in Outlook.
    struct OutlookItem {
        QString MessageClass;
        QString FileAs;
    };
    // Outlook's selection; nothing when Outlook's application object is
    // not there (it never is on this desktop).
    using OutlookSelection = std::function<std::optional<QList<OutlookItem>>()>;

    // The wait step's interval and the blink's, in milliseconds.
    static constexpr int kWaitInterval = 250;
    static constexpr int kBlinkInterval = 125;
    // Steps the pointer must rest before a capture.
    static constexpr qint16 kRestSteps = 6;
    // Menu entries for types: the first ten types get one.
    static constexpr int kMenuEntries = 10;

    explicit OpenFromWindow(WindowSystem &prmWindows = WindowSystem::instance(),
                            ControlReader &prmReader = ControlReader::instance(), QObject *parent = nullptr);
    ~OpenFromWindow() override;

    // Whether the link can work on this desktop; in a Wayland session
    // without X11 it says so once per run of the program and answers no.
    static bool fncCanWork(PromptService &prmPrompts, const clsTranslate *prmTranslate);

    // The caller's values.
    QString glbRegAppl;
    QString glbRegSection;
    DbConnection glbDbConnection;
    void setTranslate(clsTranslate *New_Translate) { m_translate = New_Translate; }
    clsTranslate *Translate() const { return m_translate; }
    // True: recording mode, with type entry 0, and waiting toggled.
    void setUseForSetting(bool prmUse);
    bool UseForSetting() const { return m_useForSetting; }
    void setUseDare(bool prmUse) { m_useDare = prmUse; }
    bool UseDare() const { return m_useDare; }
    void setUseMedicom(bool prmUse) { m_useMedicom = prmUse; }
    bool UseMedicom() const { return m_useMedicom; }

    qint32 ClearTypes();
    qint32 RedimTypes(qint32 prmNumberOfItems);
    qint32 AddTypes(const QString &prmType, const QString &prmDescription, qint32 prmId);

    void setMailClient(std::function<qint16()> prmMailClient) { m_mailClient = std::move(prmMailClient); }
    void setOutlookSelection(OutlookSelection prmSelection) { m_outlookSelection = std::move(prmSelection); }

    // Loading, once, when the window is first shown or starts recording.
    // Reads the default type and the tray setting; loaded() afterwards.
    void Form_Load();
    bool loaded() const { return m_loaded; }
    // In tray mode the window stays hidden and an icon in the desktop's
    // notification area stands for it.
    bool trayMode() const { return m_trayMode; }
    // The floating window's stored place in twips, put at 0 where it lies
    // beyond the screen (also in twips).
    QPoint floatingPosition(const QSize &prmScreenTwips) const;
    // Whether the floating window has a place kept from an earlier session;
    // without one it first goes where it covers none of the program's windows.
    bool hasKeptPlace() const;
    // Unloading keeps the floating window's place (twips).
    void Form_Unload(qint32 prmTop, qint32 prmLeft);

    // A double-click, or the tray icon's left button.
    void fncToggle(Source prmSource);
    bool waiting() const { return m_waiting; }
    void tmrWaitForOpen_Timer();
    void tmrLight_Timer();
    // A type chosen in the type menu (from 0).
    void mnuType_Click(int prmIndex);

    // The current type and what the window shows.
    QString currentType() const { return m_currentType; }
    qint32 currentTypeId() const { return m_currentTypeId; }
    QString lblTypeCaption() const { return m_caption; }
    bool picOpenVisible() const { return m_picOpenVisible; }
    Picture trayPicture() const { return m_trayPicture; }
    QString toolTip() const { return m_toolTip; }
    // The tray icon's tip.
    QString trayTip() const { return m_trayTip; }
    // The captions of the visible type menu entries.
    QStringList menuEntries() const;
    const QList<TypeEntry> &types() const { return m_types; }
    qint32 typeCount() const { return m_typeCount; }
    qint16 restCounter() const { return m_restCounter; }
    QPoint savedPosition() const { return m_savedPosition; }
    const clsAllScreens *screens() const { return m_screens.get(); }

    // The screens of the current type, read anew.
    void fncLoadScreens();
    // Matches a capture against the loaded screens.
    qint32 fncGetSearchValues(const QList<clsScreenSetting> &prmCaptureList, QString &prmResult) const;

Q_SIGNALS:
    // The dossier of a type that matches what another window shows: one
    // value (title and Outlook rules) or a search values list.
    void OpenDossier(const QString &prmType, const QString &prmSearchFor);
    // Recording mode: the capture of the window the pointer rested on.
    void FormSelected(qint32 prmTypeId, const QList<clsScreenSetting> &prmCol);
    // Waiting began or ended: the window's timers follow.
    void waitingChanged(bool prmWaiting);
    // The pictures, the tooltips, the type or the tray tip changed.
    void shownChanged();

private:
    QString setting(const QString &key, const QString &defaultValue) const;
    void setCurrent(int index);
    void startWaiting();
    void stopWaiting();
    bool titleRules();
    bool outlookRule();
    void cursorRule(std::optional<QPoint> &read);

    WindowSystem &m_windows;
    ControlReader &m_reader;
    clsTranslate *m_translate = nullptr;
    bool m_useForSetting = false;
    bool m_useDare = false;
    bool m_useMedicom = false;
    std::function<qint16()> m_mailClient;
    // Asked once per wait: asking the desktop starts a program.
    std::optional<qint16> m_mailProgram;
    OutlookSelection m_outlookSelection;

    QList<TypeEntry> m_types;
    qint32 m_typeCount = 0;
    QStringList m_menu;
    QString m_currentType;
    qint32 m_currentTypeId = 0;
    QString m_caption;

    bool m_loaded = false;
    bool m_trayMode = false;
    bool m_waiting = false;
    bool m_picOpenVisible = true;
    Picture m_trayPicture = Picture::Open;
    QString m_toolTip;
    QString m_trayTip;
    QPoint m_savedPosition;
    qint16 m_restCounter = 0;
    std::unique_ptr<clsAllScreens> m_screens;
};
