#pragma once

#include <QList>
#include <QString>

#include <memory>

// What the add-in uses of the office program that loads it: the
// application, its command bars with their buttons, the active document,
// the mail explorer's selection and the item windows (inspectors). Each
// office program that hosts the add-in implements these over its own
// object model; tests implement them with a scripted host.
//
// Every step may fail in a host (a bar that is not there, a refused
// property); a setter answers no then, a getter an empty result, and the
// add-in goes on with its next step.
namespace AddinHost {

// Control types and button styles of a command bar, in the values the
// office programs use.
enum : int { msoControlButton = 1 };
enum : int { msoButtonCaption = 2 };
enum : int { msoBarTop = 1 };

// Kinds of items an inspector may show.
enum : int { olContact = 40, olMail = 43 };

// How the host was loaded and how it lets go.
enum : int { ext_cm_AfterStartup = 0, ext_cm_Startup = 1 };
enum : int { ext_dm_HostShutdown = 0, ext_dm_UserClosed = 1 };

class Button {
public:
    virtual ~Button() = default;
    virtual QString caption() const = 0;
    [[nodiscard]] virtual bool setCaption(const QString &prmCaption) = 0;
    [[nodiscard]] virtual bool setStyle(int prmStyle) = 0;
    [[nodiscard]] virtual bool setTag(const QString &prmTag) = 0;
    [[nodiscard]] virtual bool setOnAction(const QString &prmOnAction) = 0;
    [[nodiscard]] virtual bool setTooltipText(const QString &prmText) = 0;
    [[nodiscard]] virtual bool setEnabled(bool prmEnabled) = 0;
    [[nodiscard]] virtual bool setVisible(bool prmVisible) = 0;
    // Removes the button from its bar.
    [[nodiscard]] virtual bool deleteControl() = 0;
};
using ButtonPtr = std::shared_ptr<Button>;

class CommandBar {
public:
    virtual ~CommandBar() = default;
    virtual QString name() const = 0;
    virtual int controlCount() const = 0;
    // Counted from 1; nothing past the end.
    virtual ButtonPtr control(int prmIndex) = 0;
    // Adds a control of the type at the end of the bar; nothing when the
    // bar refuses.
    virtual ButtonPtr addControl(int prmType) = 0;
    [[nodiscard]] virtual bool setPosition(int prmPosition) = 0;
    [[nodiscard]] virtual bool setEnabled(bool prmEnabled) = 0;
    [[nodiscard]] virtual bool setVisible(bool prmVisible) = 0;
    [[nodiscard]] virtual bool deleteBar() = 0;
};
using CommandBarPtr = std::shared_ptr<CommandBar>;

class CommandBars {
public:
    virtual ~CommandBars() = default;
    // The bar of that name; nothing when there is none.
    virtual CommandBarPtr item(const QString &prmName) = 0;
    // A new bar of that name; nothing when the host refuses.
    virtual CommandBarPtr add(const QString &prmName) = 0;
};
using CommandBarsPtr = std::shared_ptr<CommandBars>;

// A document of a word processor, spreadsheet or presentation.
class Document {
public:
    virtual ~Document() = default;
    // The name the host shows for it ("Document1", "Brief.doc").
    virtual QString name() const = 0;
    // The extension, without its dot, of the files saveAs writes.
    virtual QString fileExtension() const = 0;
    // Saves the document as it is on screen, unsaved changes included,
    // into that file; *prmWhy says why not.
    [[nodiscard]] virtual bool saveAs(const QString &prmPath, QString *prmWhy) = 0;
    [[nodiscard]] virtual bool close() = 0;
};
using DocumentPtr = std::shared_ptr<Document>;

// An item of the mail program: a mail, a contact, an appointment.
class Item {
public:
    virtual ~Item() = default;
    // Its kind: olMail, olContact, or another number.
    virtual int itemClass() const = 0;
    virtual QString subject() const = 0;
    // A property by its name (FullName, HomeAddressCity, EntryID ...);
    // empty when the item has none.
    virtual QString property(const QString &prmName) const = 0;
    [[nodiscard]] virtual bool saveAs(const QString &prmPath, QString *prmWhy) = 0;
};
using ItemPtr = std::shared_ptr<Item>;

class Explorer {
public:
    virtual ~Explorer() = default;
    virtual QList<ItemPtr> selection() = 0;
    virtual CommandBarsPtr commandBars() = 0;
};
using ExplorerPtr = std::shared_ptr<Explorer>;

class Inspector {
public:
    virtual ~Inspector() = default;
    virtual CommandBarsPtr commandBars() = 0;
    virtual ItemPtr currentItem() = 0;
};
using InspectorPtr = std::shared_ptr<Inspector>;

// What the host program is, as the add-in's actions tell them apart.
enum class Kind { Documents, Mail, Other };

class Application {
public:
    virtual ~Application() = default;
    // The host's own name ("Microsoft Word", "Outlook", "LibreOffice").
    virtual QString name() const = 0;
    // Which actions the host's button runs. By default told from the name,
    // as the office programs name themselves; a host of another name says
    // what it is.
    virtual Kind kind() const;
    // The host's command bars; nothing in a mail host, whose bars belong
    // to its explorer.
    virtual CommandBarsPtr commandBars() = 0;
    // Whether the host has item windows whose opening it reports (to
    // clsConnect::glbInspectors_NewInspector).
    virtual bool hasInspectors() const = 0;
    virtual ExplorerPtr activeExplorer() = 0;
    virtual int documentCount() = 0;
    virtual DocumentPtr activeDocument() = 0;
    [[nodiscard]] virtual bool setVisible(bool prmVisible) = 0;
};
using ApplicationPtr = std::shared_ptr<Application>;

} // namespace AddinHost
