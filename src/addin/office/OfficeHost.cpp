/*
 * Connects the add-in's host interfaces to the office suite through UNO: its toolbars, its
 * documents and its message boxes. Application is the entry: commandBars() collects the toolbar
 * managers of the suite's modules into one shared Bars, which travels from CommandBars through Bar
 * to Button, so that a change to one button reaches each collected bar. activeDocument() wraps a
 * model in a Document, which saves copies and closes. Prompts stands beside this and answers from
 * a script in the environment or with a real box, for which it looks up a parent window. UNO
 * exceptions caught here turn into null, zero, false or a default answer, mostly with a line in
 * the log.
 */
#include "OfficeHost.h"

#include "ScriptedAnswers.h"

#include <com/sun/star/awt/MessageBoxButtons.hpp>
#include <com/sun/star/awt/MessageBoxResults.hpp>
#include <com/sun/star/awt/MessageBoxType.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XMessageBox.hpp>
#include <com/sun/star/awt/XMessageBoxFactory.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/awt/XWindowPeer.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XIndexContainer.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/ui/ItemStyle.hpp>
#include <com/sun/star/ui/ItemType.hpp>
#include <com/sun/star/ui/XUIConfigurationManager.hpp>
#include <com/sun/star/ui/theModuleUIConfigurationManagerSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <osl/file.hxx>

#include <QLoggingCategory>

#include <vector>

using rtl::OUString;

// The threshold is warning, so the qCInfo lines below, such as those for modules without a bar and
// for scripted questions, stay silent until the logging rules enable info for this category.
Q_LOGGING_CATEGORY(lcOffice, "archivon.addin.office", QtWarningMsg)

namespace OfficeHost {

using namespace css;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

const OUString kStandardBar("private:resource/toolbar/standardbar");
const OUString kStoreCommand("vnd.archivon.addin:Store");

OUString toOu(const QString &text)
{
    // Both string types hold UTF-16 code units, so the text is copied without conversion. The
    // length counts units, not characters: one emoji outside the basic plane counts as 2 on both
    // sides.
    return OUString(reinterpret_cast<const sal_Unicode *>(text.utf16()), sal_Int32(text.size()));
}

QString toQt(const OUString &text)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.getStr()), text.getLength());
}

template <typename T>
uno::Sequence<T> sequenceOf(std::initializer_list<T> items)
{
    // The sequence gets its full length first, because getArray gives a pointer to existing
    // elements and writing through it cannot make the sequence grow.
    uno::Sequence<T> sequence(sal_Int32(items.size()));
    T *out = sequence.getArray();
    for (const T &item : items)
        *out++ = item;
    return sequence;
}

beans::PropertyValue property(const char *name, const uno::Any &value)
{
    beans::PropertyValue entry;
    entry.Name = OUString::createFromAscii(name);
    entry.Value = value;
    return entry;
}

// The standard toolbars of the modules, one button on all of them: what the
// add-in does to "the" Standard bar it does to each.
struct Bars {
    // Filled in the order of modules(). Reading the bar uses the first manager, while writing and
    // deleting go through all of them.
    std::vector<Reference<ui::XUIConfigurationManager>> managers;
};

Reference<container::XIndexContainer> itemsOf(const Reference<ui::XUIConfigurationManager> &manager)
{
    // The true asks for a writable copy of the settings. Changes to that copy do not show on the
    // bar until replaceSettings hands it back, so each edit must end with that call.
    return Reference<container::XIndexContainer>(manager->getSettings(kStandardBar, true), UNO_QUERY);
}

// Gives an empty text both when the item has no such property and when the property holds
// something other than a string, since a failed >>= leaves value as it was.
QString stringOf(const uno::Sequence<beans::PropertyValue> &item, const char *name)
{
    for (const beans::PropertyValue &entry : item) {
        if (entry.Name.equalsAscii(name)) {
            OUString value;
            entry.Value >>= value;
            return toQt(value);
        }
    }
    return {};
}

// Finds a button by its exact command, since its position can differ from bar to bar and change
// between calls. The result is zero-based, with -1 for not found.
sal_Int32 indexOf(const Reference<container::XIndexContainer> &items, const QString &command)
{
    for (sal_Int32 i = 0; i < items->getCount(); ++i) {
        uno::Sequence<beans::PropertyValue> item;
        items->getByIndex(i) >>= item;
        if (stringOf(item, "CommandURL") == command)
            return i;
    }
    return -1;
}

// One logical button that stands on several bars. It is known by its command and keeps no index;
// the setters that have an effect store the new state in a field and then let write() put the
// complete item on the bars again.
class Button final : public AddinHost::Button {
public:
    Button(std::shared_ptr<Bars> bars, QString command, QString caption)
        : m_bars(std::move(bars))
        , m_command(std::move(command))
        , m_caption(std::move(caption))
    {
    }

    QString caption() const override { return m_caption; }
    bool setCaption(const QString &prmCaption) override
    {
        m_caption = prmCaption;
        return write();
    }
    bool setStyle(int prmStyle) override
    {
        // Any style other than msoButtonCaption clears the flag, and write() then leaves out the
        // TEXT bit.
        m_textOnly = prmStyle == AddinHost::msoButtonCaption;
        return write();
    }
    // The bar keeps no tag nor action of its own: the command names the
    // add-in.
    bool setTag(const QString &) override { return true; }
    bool setOnAction(const QString &) override { return true; }
    bool setTooltipText(const QString &prmText) override
    {
        m_tooltip = prmText;
        return write();
    }
    bool setEnabled(bool) override { return true; }
    bool setVisible(bool prmVisible) override
    {
        m_visible = prmVisible;
        return write();
    }
    bool deleteControl() override
    {
        // A bar that lacks the button needs no work and does not count as a failure. The try
        // stands inside the loop so that an exception from one module's bar does not keep the
        // button on the others.
        bool done = true;
        for (const auto &manager : m_bars->managers) {
            try {
                const Reference<container::XIndexContainer> items = itemsOf(manager);
                const sal_Int32 index = indexOf(items, m_command);
                if (index >= 0) {
                    items->removeByIndex(index);
                    manager->replaceSettings(kStandardBar, Reference<container::XIndexAccess>(items.get()));
                }
            } catch (const uno::Exception &error) {
                qCWarning(lcOffice).noquote() << toQt(error.Message);
                done = false;
            }
        }
        return done;
    }

    // Puts the button as it now is on every module's bar, at the end when
    // it is not there yet.
    bool write()
    {
        sal_Int16 style = ui::ItemStyle::ALIGN_LEFT;
        if (m_textOnly)
            style |= ui::ItemStyle::TEXT;
        const uno::Sequence<beans::PropertyValue> item = sequenceOf<beans::PropertyValue>({
            property("CommandURL", uno::Any(toOu(m_command))), property("Label", uno::Any(toOu(m_caption))),
            property("Type", uno::Any(ui::ItemType::DEFAULT)), property("Style", uno::Any(style)),
            property("IsVisible", uno::Any(m_visible)), property("Tooltip", uno::Any(toOu(m_tooltip)))});
        // With no bar at all the button would be nowhere, so the result starts as false then. One
        // failing bar also makes it false, though the remaining bars are still written.
        bool done = !m_bars->managers.empty();
        for (const auto &manager : m_bars->managers) {
            try {
                const Reference<container::XIndexContainer> items = itemsOf(manager);
                const sal_Int32 index = indexOf(items, m_command);
                // Replacing in place keeps the button's position and prevents copies: without the
                // lookup, setting a caption and then a tooltip would leave two more items on the
                // bar. A new item goes to the index equal to the count, so on a bar of 12 items it
                // gets index 12.
                if (index >= 0)
                    items->replaceByIndex(index, uno::Any(item));
                else
                    items->insertByIndex(items->getCount(), uno::Any(item));
                // In memory only: the button is made anew at every start.
                manager->replaceSettings(kStandardBar, Reference<container::XIndexAccess>(items.get()));
            } catch (const uno::Exception &error) {
                qCWarning(lcOffice).noquote() << toQt(error.Message);
                done = false;
            }
        }
        return done;
    }

private:
    // Shared ownership, because a button may outlive the Bar and the CommandBars it came from, and
    // it still needs the managers for every later write.
    std::shared_ptr<Bars> m_bars;
    QString m_command;
    QString m_caption;
    QString m_tooltip;
    bool m_textOnly = false;
    bool m_visible = true;
};

class Bar final : public AddinHost::CommandBar {
public:
    explicit Bar(std::shared_ptr<Bars> bars)
        : m_bars(std::move(bars))
    {
    }

    QString name() const override { return QStringLiteral("Standard"); }
    // Counts the items of the first module's bar, the same one that control() reads, so that a
    // caller can loop from 1 to this count.
    int controlCount() const override
    {
        try {
            return m_bars->managers.empty() ? 0 : int(itemsOf(m_bars->managers.front())->getCount());
        } catch (const uno::Exception &error) {
            qCWarning(lcOffice).noquote() << "The standard bar's items:" << toQt(error.Message);
            return 0;
        }
    }
    AddinHost::ButtonPtr control(int prmIndex) override
    {
        try {
            // front() needs at least one manager. CommandBars::item ensures this, as it hands out
            // no Bar when the list is empty.
            const Reference<container::XIndexContainer> items = itemsOf(m_bars->managers.front());
            // Callers count from 1, the suite from 0: with 12 items, 1 reads index 0 and 12 reads
            // index 11, while 0 and 13 give null.
            if (prmIndex < 1 || prmIndex > items->getCount())
                return nullptr;
            uno::Sequence<beans::PropertyValue> item;
            items->getByIndex(prmIndex - 1) >>= item;
            return std::make_shared<Button>(m_bars, stringOf(item, "CommandURL"), stringOf(item, "Label"));
        } catch (const uno::Exception &error) {
            qCWarning(lcOffice).noquote() << "The standard bar's item" << prmIndex << toQt(error.Message);
            return nullptr;
        }
    }
    AddinHost::ButtonPtr addControl(int prmType) override
    {
        if (prmType != AddinHost::msoControlButton)
            return nullptr;
        // The button starts without a caption and is written at once; the caller sets the caption
        // afterwards. If the command is already on a bar, write() replaces that item, so adding
        // again makes no second button. A failed write on any bar gives null.
        auto button = std::make_shared<Button>(m_bars, toQt(kStoreCommand), QString());
        return button->write() ? button : nullptr;
    }
    // The suite's bars keep their own place.
    bool setPosition(int) override { return true; }
    bool setEnabled(bool) override { return true; }
    bool setVisible(bool) override { return true; }
    bool deleteBar() override { return false; }

private:
    std::shared_ptr<Bars> m_bars;
};

class CommandBars final : public AddinHost::CommandBars {
public:
    explicit CommandBars(const Reference<uno::XComponentContext> &context)
        : m_bars(std::make_shared<Bars>())
    {
        // An exception from this call is not caught here: it leaves the constructor and ends in
        // Application::commandBars, which then returns null. Inside the loop, by contrast, a
        // failing module is skipped.
        const Reference<ui::XModuleUIConfigurationManagerSupplier> supplier =
            ui::theModuleUIConfigurationManagerSupplier::get(context);
        for (const QString &module : modules()) {
            try {
                const Reference<ui::XUIConfigurationManager> manager = supplier->getUIConfigurationManager(toOu(module));
                // Managers without a standard bar are left out here, because getSettings throws
                // for a toolbar that does not exist.
                if (manager.is() && manager->hasSettings(kStandardBar))
                    m_bars->managers.push_back(manager);
            } catch (const uno::Exception &error) {
                // A module that is not installed has no bar: worth a line
                // only to whoever looks for the missing button.
                qCInfo(lcOffice).noquote() << module << "has no bar:" << toQt(error.Message);
            }
        }
    }

    AddinHost::CommandBarPtr item(const QString &prmName) override
    {
        // Null tells the caller that there is no such bar. That holds for every name but
        // "Standard", and for "Standard" too when no module supplied a manager.
        if (prmName != QLatin1String("Standard") || m_bars->managers.empty())
            return nullptr;
        return std::make_shared<Bar>(m_bars);
    }
    AddinHost::CommandBarPtr add(const QString &) override { return nullptr; }

private:
    std::shared_ptr<Bars> m_bars;
};

class Document final : public AddinHost::Document {
public:
    explicit Document(Reference<frame::XModel> model)
        : m_model(std::move(model))
    {
        // Extension and filter must be chosen as a pair, or a copy would carry an ending that does
        // not match its content. A spreadsheet gets ods with calc8; a model that matches none of
        // the three services keeps the odt and writer8 set at the fields.
        const Reference<lang::XServiceInfo> info(m_model, UNO_QUERY);
        if (info.is() && info->supportsService(OUString("com.sun.star.sheet.SpreadsheetDocument"))) {
            m_extension = QStringLiteral("ods");
            m_filter = OUString("calc8");
        } else if (info.is() && info->supportsService(OUString("com.sun.star.presentation.PresentationDocument"))) {
            m_extension = QStringLiteral("odp");
            m_filter = OUString("impress8");
        } else if (info.is() && info->supportsService(OUString("com.sun.star.drawing.DrawingDocument"))) {
            m_extension = QStringLiteral("odg");
            m_filter = OUString("draw8");
        }
    }

    QString name() const override
    {
        const Reference<frame::XTitle> title(m_model, UNO_QUERY);
        return title.is() ? toQt(title->getTitle()) : QString();
    }
    QString fileExtension() const override { return m_extension; }
    bool saveAs(const QString &prmPath, QString *prmWhy) override
    {
        OUString url;
        if (osl::FileBase::getFileURLFromSystemPath(toOu(prmPath), url) != osl::FileBase::E_None) {
            *prmWhy = QStringLiteral("%1 is no path.").arg(prmPath);
            return false;
        }
        try {
            // UNO_QUERY_THROW turns a missing interface into an exception, so a model that cannot
            // be stored ends in the same catch as a failed save and needs no check of its own.
            const Reference<frame::XStorable> storable(m_model, UNO_QUERY_THROW);
            // A copy of what is on screen, unsaved changes included; the
            // document keeps its own place.
            storable->storeToURL(url, sequenceOf<beans::PropertyValue>({property("FilterName", uno::Any(m_filter)),
                                                                        property("Overwrite", uno::Any(true))}));
            return true;
        } catch (const uno::Exception &error) {
            *prmWhy = toQt(error.Message);
            return false;
        }
    }
    bool close() override
    {
        try {
            const Reference<util::XCloseable> closeable(m_model, UNO_QUERY_THROW);
            // Anyone who objects to the closing throws a veto, which is reported as false. The
            // true passes ownership to the objector, who then has the duty to close the document
            // later, so it may still disappear after a false.
            closeable->close(true);
            return true;
        } catch (const uno::Exception &error) {
            qCWarning(lcOffice).noquote() << toQt(error.Message);
            return false;
        }
    }

private:
    Reference<frame::XModel> m_model;
    QString m_extension = QStringLiteral("odt");
    OUString m_filter = OUString("writer8");
};

} // namespace

// These are the suite's module identifiers, used to look up the toolbar managers. The order
// matters: the first module that has a standard bar is the one whose items are counted and read.
QStringList modules()
{
    return {QStringLiteral("com.sun.star.text.TextDocument"), QStringLiteral("com.sun.star.sheet.SpreadsheetDocument"),
            QStringLiteral("com.sun.star.presentation.PresentationDocument")};
}

Application::Application(Reference<uno::XComponentContext> context)
    : m_context(std::move(context))
{
}

AddinHost::CommandBarsPtr Application::commandBars()
{
    try {
        // Each call builds a new object and asks the modules for their managers again; nothing is
        // cached between calls.
        return std::make_shared<CommandBars>(m_context);
    } catch (const uno::Exception &error) {
        qCWarning(lcOffice).noquote() << toQt(error.Message);
        return nullptr;
    }
}

int Application::documentCount()
{
    try {
        const Reference<frame::XDesktop2> desktop = frame::Desktop::create(m_context);
        const Reference<container::XEnumeration> all = desktop->getComponents()->createEnumeration();
        int count = 0;
        while (all->hasMoreElements()) {
            // The desktop also lists components that are not documents. The query gives an empty
            // reference for those, and they are not counted.
            const Reference<frame::XModel> model(all->nextElement(), UNO_QUERY);
            if (model.is())
                ++count;
        }
        return count;
    } catch (const uno::Exception &error) {
        qCWarning(lcOffice).noquote() << toQt(error.Message);
        return 0;
    }
}

AddinHost::DocumentPtr Application::activeDocument()
{
    try {
        // The frame of the running command comes first, then the suite's current frame, and last
        // the current component. The command's frame takes precedence because the focus may have
        // moved to another window since the click.
        Reference<frame::XFrame> frame = m_frame;
        const Reference<frame::XDesktop2> desktop = frame::Desktop::create(m_context);
        if (!frame.is())
            frame = desktop->getCurrentFrame();
        Reference<frame::XModel> model;
        // A window may have no controller, and a controller may have no model, as in a window
        // without a document; both cases fall through to the current component.
        if (frame.is() && frame->getController().is())
            model = frame->getController()->getModel();
        if (!model.is())
            model.set(desktop->getCurrentComponent(), UNO_QUERY);
        return model.is() ? std::make_shared<Document>(model) : nullptr;
    } catch (const uno::Exception &error) {
        qCWarning(lcOffice).noquote() << toQt(error.Message);
        return nullptr;
    }
}

// Showing needs no work here and reports success. Hiding closes the windows that hold no document
// and leaves those with a document open.
bool Application::setVisible(bool prmVisible)
{
    if (prmVisible)
        return true;
    try {
        const Reference<frame::XDesktop2> desktop = frame::Desktop::create(m_context);
        const Reference<container::XIndexAccess> frames(desktop->getFrames(), UNO_QUERY_THROW);
        // The windows are collected first and closed afterwards, since closing changes the list
        // being indexed. If windows 0 and 1 were both empty, closing 0 inside the loop would move
        // 1 to index 0, and the next step would pass over it.
        std::vector<Reference<util::XCloseable>> empty;
        for (sal_Int32 i = 0; i < frames->getCount(); ++i) {
            const Reference<frame::XFrame> frame(frames->getByIndex(i), UNO_QUERY);
            const Reference<frame::XController> controller = frame.is() ? frame->getController() : nullptr;
            if (frame.is() && (!controller.is() || !controller->getModel().is()))
                empty.emplace_back(frame, UNO_QUERY);
        }
        bool hidden = true;
        for (const Reference<util::XCloseable> &frame : empty) {
            // Caught for each window, so that one refusal does not stop the others from closing;
            // the result is still false then.
            try {
                if (frame.is())
                    frame->close(true);
            } catch (const uno::Exception &error) {
                qCWarning(lcOffice).noquote() << "A window of the suite could not be closed:" << toQt(error.Message);
                hidden = false;
            }
        }
        return hidden;
    } catch (const uno::Exception &error) {
        qCWarning(lcOffice).noquote() << toQt(error.Message);
        return false;
    }
}

Prompts::Prompts(Reference<uno::XComponentContext> context)
    : m_context(std::move(context))
{
    // Whether the variable is set decides the mode, not what it holds. It is read once here, so a
    // later change of the environment does not affect this object.
    m_scripted = qEnvironmentVariableIsSet("ARCHIVON_ADDIN_ANSWERS");
    m_answers = ScriptedAnswers::fncParse(qEnvironmentVariable("ARCHIVON_ADDIN_ANSWERS"));
}

// Returns one of the prompt answers for a style that packs the icon and the set of buttons into
// one number. In scripted mode no window opens, and the question goes to the log.
int Prompts::msgBox(const QString &text, int style, const QString &title)
{
    if (m_scripted) {
        qCInfo(lcOffice).noquote() << title << text;
        return ScriptedAnswers::fncNext(m_answers, style);
    }
    try {
        // Without a window the box stands on its own: the document it speaks
        // of may have closed, the suite's last window with it.
        const Reference<awt::XWindowPeer> parent = parentWindow();
        const Reference<awt::XMessageBoxFactory> factory(awt::Toolkit::create(m_context), UNO_QUERY_THROW);
        awt::MessageBoxType type = awt::MessageBoxType_MESSAGEBOX;
        // An icon or button set without a case keeps the value set before its switch: a plain
        // message box, and a single OK button.
        switch (prompt::iconOf(style)) {
        case prompt::Question: type = awt::MessageBoxType_QUERYBOX; break;
        case prompt::Exclamation: type = awt::MessageBoxType_WARNINGBOX; break;
        case prompt::Critical: type = awt::MessageBoxType_ERRORBOX; break;
        default: break;
        }
        sal_Int32 buttons = awt::MessageBoxButtons::BUTTONS_OK;
        switch (prompt::buttonsOf(style)) {
        case prompt::OkCancel: buttons = awt::MessageBoxButtons::BUTTONS_OK_CANCEL; break;
        case prompt::YesNo: buttons = awt::MessageBoxButtons::BUTTONS_YES_NO; break;
        case prompt::YesNoCancel: buttons = awt::MessageBoxButtons::BUTTONS_YES_NO_CANCEL; break;
        case prompt::RetryCancel: buttons = awt::MessageBoxButtons::BUTTONS_RETRY_CANCEL; break;
        case prompt::AbortRetryIgnore: buttons = awt::MessageBoxButtons::BUTTONS_ABORT_IGNORE_RETRY; break;
        default: break;
        }
        const Reference<awt::XMessageBox> box =
            factory->createMessageBox(parent, type, buttons, toOu(title.isEmpty() ? QStringLiteral("Archivon") : title),
                                      toOu(text));
        // CANCEL and any result without a case of its own end in the default and are reported as
        // Cancel.
        switch (box->execute()) {
        case awt::MessageBoxResults::OK: return prompt::Ok;
        case awt::MessageBoxResults::YES: return prompt::Yes;
        case awt::MessageBoxResults::NO: return prompt::No;
        case awt::MessageBoxResults::RETRY: return prompt::Retry;
        case awt::MessageBoxResults::IGNORE: return prompt::Ignore;
        default: return prompt::Cancel;
        }
    } catch (const uno::Exception &error) {
        // The question is logged with the error, as the user never saw it. The caller still gets
        // an answer, chosen from the style by fncUnanswered.
        qCWarning(lcOffice).noquote() << toQt(error.Message) << title << text;
        return ScriptedAnswers::fncUnanswered(style);
    }
}

// Tries the command's own frame, then the current frame, then the suite's windows in order, and
// returns the first usable one. An empty result is valid, and msgBox passes it on as no parent.
Reference<awt::XWindowPeer> Prompts::parentWindow() const
{
    // A frame that closed throws or has no window.
    const auto windowOf = [](const Reference<frame::XFrame> &frame, bool visibleOnly) {
        Reference<awt::XWindowPeer> window;
        try {
            if (frame.is())
                window.set(frame->getContainerWindow(), UNO_QUERY);
            const Reference<awt::XWindow2> shown(window, UNO_QUERY);
            // A window that cannot tell whether it is visible counts as hidden when visibility is
            // asked for. A box whose parent is hidden might not be seen by the user.
            if (visibleOnly && (!shown.is() || !shown->isVisible()))
                window.clear();
        } catch (const uno::Exception &) {
            window.clear();
        }
        return window;
    };
    // The command's frame is taken without the visibility test, as the command came from it; the
    // windows found by searching must be visible.
    if (Reference<awt::XWindowPeer> window = windowOf(m_frame, false); window.is())
        return window;
    try {
        const Reference<frame::XDesktop2> desktop = frame::Desktop::create(m_context);
        if (Reference<awt::XWindowPeer> window = windowOf(desktop->getCurrentFrame(), true); window.is())
            return window;
        const Reference<container::XIndexAccess> frames(desktop->getFrames(), UNO_QUERY_THROW);
        for (sal_Int32 i = 0; i < frames->getCount(); ++i) {
            if (Reference<awt::XWindowPeer> window = windowOf(Reference<frame::XFrame>(frames->getByIndex(i), UNO_QUERY), true);
                window.is())
                return window;
        }
    } catch (const uno::Exception &error) {
        qCWarning(lcOffice).noquote() << "The suite's windows:" << toQt(error.Message);
    }
    return {};
}

// No box opens: the call answers at once as if the user had cancelled, with an empty text. The
// accepted pointer may be null.
QString Prompts::inputBox(const QString &, const QString &, const QString &, bool *accepted)
{
    if (accepted)
        *accepted = false;
    return {};
}

} // namespace OfficeHost
