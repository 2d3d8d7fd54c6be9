// The hand of the office suite's test: a UNO client that reaches a running
// suite over its pipe and
//   store <text> [answers]
//                  opens a new text document, types <text> (left unsaved),
//                  presses the "Archivon" button through the suite's
//                  dispatch and prints whether the button is on Writer's
//                  standard toolbar, how many documents stay open and how
//                  many windows the suite shows. With answers (a comma list
//                  of button names, "yes,ok") it answers the message boxes
//                  the button shows as a person would, in order, and prints
//                  each box's title and text and the documents open while
//                  it showed;
//   windows        prints how many windows the suite shows, and how many of
//                  them show no document (its Start Center);
//   text <path>    prints the text of the document file <path>;
//   terminate      ends the suite.
// Bootstraps from URE_BOOTSTRAP, which names the suite's fundamentalrc.
#include <com/sun/star/accessibility/AccessibleRole.hpp>
#include <com/sun/star/accessibility/XAccessible.hpp>
#include <com/sun/star/accessibility/XAccessibleAction.hpp>
#include <com/sun/star/accessibility/XAccessibleContext.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XExtendedToolkit.hpp>
#include <com/sun/star/awt/XMessageBox.hpp>
#include <com/sun/star/awt/XTopWindowListener.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/ui/XUIConfigurationManager.hpp>
#include <com/sun/star/ui/theModuleUIConfigurationManagerSupplier.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <osl/file.hxx>
#include <osl/thread.hxx>
#include <rtl/ref.hxx>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

using rtl::OUString;

using namespace com::sun::star;
using uno::Reference;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

namespace {

std::string utf8(const OUString &text)
{
    return std::string(OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr());
}

beans::PropertyValue property(const char *name, const uno::Any &value)
{
    beans::PropertyValue entry;
    entry.Name = OUString::createFromAscii(name);
    entry.Value = value;
    return entry;
}

Reference<uno::XComponentContext> connect(const OUString &pipe)
{
    const Reference<uno::XComponentContext> local = cppu::defaultBootstrap_InitialComponentContext();
    const Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(local);
    const OUString url = "uno:pipe,name=" + pipe + ";urp;StarOffice.ComponentContext";
    // The suite may still be starting.
    for (int attempt = 0;; ++attempt) {
        try {
            return Reference<uno::XComponentContext>(resolver->resolve(url), UNO_QUERY_THROW);
        } catch (const uno::Exception &) {
            if (attempt >= 600)
                throw;
            const TimeValue pause{0, 100000000};
            osl::Thread::wait(pause);
        }
    }
}

int documentsOpen(const Reference<frame::XDesktop2> &desktop)
{
    int count = 0;
    const Reference<container::XEnumeration> all = desktop->getComponents()->createEnumeration();
    while (all->hasMoreElements()) {
        if (Reference<frame::XModel>(all->nextElement(), UNO_QUERY).is())
            ++count;
    }
    return count;
}

bool buttonOnWriterBar(const Reference<uno::XComponentContext> &context)
{
    const Reference<ui::XUIConfigurationManager> manager =
        ui::theModuleUIConfigurationManagerSupplier::get(context)->getUIConfigurationManager(
            "com.sun.star.text.TextDocument");
    const Reference<container::XIndexAccess> items(manager->getSettings("private:resource/toolbar/standardbar", false),
                                                   UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < items->getCount(); ++i) {
        uno::Sequence<beans::PropertyValue> item;
        items->getByIndex(i) >>= item;
        OUString command;
        OUString label;
        for (const beans::PropertyValue &entry : std::as_const(item)) {
            if (entry.Name == "CommandURL")
                entry.Value >>= command;
            else if (entry.Name == "Label")
                entry.Value >>= label;
        }
        if (command == "vnd.archivon.addin:Store" && label == "Archivon")
            return true;
    }
    return false;
}

// The suite's windows: how many are shown, and how many of those show no
// document.
std::pair<int, int> windowsShown(const Reference<frame::XDesktop2> &desktop)
{
    int shown = 0;
    int empty = 0;
    const Reference<container::XIndexAccess> frames(desktop->getFrames(), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < frames->getCount(); ++i) {
        const Reference<frame::XFrame> frame(frames->getByIndex(i), UNO_QUERY);
        const Reference<awt::XWindow2> window(frame.is() ? frame->getContainerWindow() : nullptr, UNO_QUERY);
        if (!window.is() || !window->isVisible())
            continue;
        ++shown;
        const Reference<frame::XController> controller = frame->getController();
        if (!controller.is() || !controller->getModel().is())
            ++empty;
    }
    return {shown, empty};
}

// A button's label as a person reads it: without its access-key marks, in
// lower case.
std::string plainLabel(const OUString &label)
{
    std::string plain;
    for (const char c : utf8(label)) {
        if (c != '~' && c != '_')
            plain += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return plain;
}

// Presses the button of that label among the accessible's descendants; yes
// when one was pressed.
bool press(const Reference<accessibility::XAccessibleContext> &context, const std::string &label)
{
    if (!context.is())
        return false;
    if (context->getAccessibleRole() == accessibility::AccessibleRole::PUSH_BUTTON
        && plainLabel(context->getAccessibleName()) == label) {
        const Reference<accessibility::XAccessibleAction> action(context, UNO_QUERY);
        return action.is() && action->getAccessibleActionCount() > 0 && action->doAccessibleAction(0);
    }
    for (auto i = decltype(context->getAccessibleChildCount())(0); i < context->getAccessibleChildCount(); ++i) {
        const Reference<accessibility::XAccessible> child = context->getAccessibleChild(i);
        if (child.is() && press(child->getAccessibleContext(), label))
            return true;
    }
    return false;
}

// Told of each window the suite shows. Walking the suite's list of top
// windows from here instead races with a box the suite is tearing down (it
// makes the dying window a new peer, and aborts), so only windows handed
// over by this listener are ever touched.
class ShownWindows : public cppu::WeakImplHelper1<awt::XTopWindowListener> {
public:
    std::vector<Reference<awt::XWindow>> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_shown, {});
    }

    void SAL_CALL windowOpened(const lang::EventObject &event) override { add(event); }
    void SAL_CALL windowActivated(const lang::EventObject &event) override { add(event); }
    void SAL_CALL windowClosing(const lang::EventObject &) override { }
    void SAL_CALL windowClosed(const lang::EventObject &) override { }
    void SAL_CALL windowMinimized(const lang::EventObject &) override { }
    void SAL_CALL windowNormalized(const lang::EventObject &) override { }
    void SAL_CALL windowDeactivated(const lang::EventObject &) override { }
    void SAL_CALL disposing(const lang::EventObject &) override { }

private:
    void add(const lang::EventObject &event)
    {
        const Reference<awt::XWindow> window(event.Source, UNO_QUERY);
        if (!window.is())
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shown.push_back(window);
    }

    std::mutex m_mutex;
    std::vector<Reference<awt::XWindow>> m_shown;
};

// Answers the suite's message boxes as a person would, each with the next
// answer of the list, until told to stop; prints what each box said.
class Answerer {
public:
    Answerer(Reference<uno::XComponentContext> context, Reference<frame::XDesktop2> desktop, std::string answers)
        : m_context(std::move(context))
        , m_desktop(std::move(desktop))
    {
        size_t from = 0;
        while (from <= answers.size()) {
            const size_t comma = answers.find(',', from);
            const std::string answer = answers.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            if (!answer.empty())
                m_answers.push_back(answer);
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
        // Listening before the button is pressed: no box can show unseen.
        m_toolkit.set(awt::Toolkit::create(m_context), UNO_QUERY_THROW);
        m_shown = new ShownWindows;
        m_toolkit->addTopWindowListener(Reference<awt::XTopWindowListener>(m_shown.get()));
        m_thread = std::thread([this] { run(); });
    }
    ~Answerer()
    {
        m_stop = true;
        m_thread.join();
        try {
            m_toolkit->removeTopWindowListener(Reference<awt::XTopWindowListener>(m_shown.get()));
        } catch (const uno::RuntimeException &) {
            // The suite went meanwhile.
        }
    }

private:
    void run()
    {
        try {
            std::vector<Reference<uno::XInterface>> answered;
            std::vector<Reference<awt::XWindow>> waiting;
            while (!m_stop) {
                for (Reference<awt::XWindow> &window : m_shown->take())
                    waiting.push_back(window);
                for (auto it = waiting.begin(); it != waiting.end();) {
                    const Reference<awt::XMessageBox> box(*it, UNO_QUERY);
                    const Reference<uno::XInterface> self(box, UNO_QUERY);
                    if (!box.is() || std::find(answered.begin(), answered.end(), self) != answered.end()) {
                        it = waiting.erase(it);
                        continue;
                    }
                    // A box whose window is not shown yet is answered at the
                    // next look.
                    const Reference<awt::XWindow2> window(box, UNO_QUERY);
                    if (!window.is() || !window->isVisible()) {
                        ++it;
                        continue;
                    }
                    std::printf("box=%s\t%s\topen=%d\n", utf8(box->getCaptionText()).c_str(),
                                utf8(box->getMessageText()).c_str(), documentsOpen(m_desktop));
                    std::fflush(stdout);
                    const std::string answer = m_next < m_answers.size() ? m_answers.at(m_next++) : "cancel";
                    const Reference<accessibility::XAccessible> accessible(box, UNO_QUERY);
                    if (accessible.is() && press(accessible->getAccessibleContext(), answer))
                        answered.push_back(self);
                    it = waiting.erase(it);
                }
                const TimeValue pause{0, 100000000};
                osl::Thread::wait(pause);
            }
        } catch (const uno::Exception &error) {
            std::fprintf(stderr, "answering: %s\n", utf8(error.Message).c_str());
        }
    }

    Reference<uno::XComponentContext> m_context;
    Reference<frame::XDesktop2> m_desktop;
    Reference<awt::XExtendedToolkit> m_toolkit;
    rtl::Reference<ShownWindows> m_shown;
    std::vector<std::string> m_answers;
    size_t m_next = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// No tip of the day over the document a person's store opens: it would
// stand between the test and the add-in's boxes.
void noTipOfTheDay(const Reference<uno::XComponentContext> &context)
{
    const Reference<lang::XMultiServiceFactory> provider = configuration::theDefaultProvider::get(context);
    const uno::Any path(property("nodepath", uno::Any(OUString("/org.openoffice.Office.Common/Misc"))));
    const Reference<beans::XPropertySet> misc(
        provider->createInstanceWithArguments("com.sun.star.configuration.ConfigurationUpdateAccess",
                                              uno::Sequence<uno::Any>(&path, 1)),
        UNO_QUERY_THROW);
    misc->setPropertyValue("ShowTipOfTheDay", uno::Any(false));
    Reference<util::XChangesBatch>(misc, UNO_QUERY_THROW)->commitChanges();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <pipe> store <text> [answers] | windows | text <path> | terminate\n", argv[0]);
        return 2;
    }
    try {
        const Reference<uno::XComponentContext> context = connect(OUString::createFromAscii(argv[1]));
        const Reference<frame::XDesktop2> desktop = frame::Desktop::create(context);
        const std::string what = argv[2];
        if (what == "store" && (argc == 4 || argc == 5)) {
            std::printf("button=%d\n", buttonOnWriterBar(context) ? 1 : 0);
            if (argc == 5)
                noTipOfTheDay(context);
            const Reference<lang::XComponent> document =
                desktop->loadComponentFromURL("private:factory/swriter", "_blank", 0,
                                              uno::Sequence<beans::PropertyValue>());
            const Reference<text::XTextDocument> textDocument(document, UNO_QUERY_THROW);
            textDocument->getText()->setString(OUString::fromUtf8(argv[3]));
            const Reference<frame::XModel> model(document, UNO_QUERY_THROW);
            const Reference<frame::XDispatchProvider> frame(model->getCurrentController()->getFrame(), UNO_QUERY_THROW);
            {
                std::unique_ptr<Answerer> person;
                if (argc == 5)
                    person = std::make_unique<Answerer>(context, desktop, argv[4]);
                frame::DispatchHelper::create(context)->executeDispatch(frame, "vnd.archivon.addin:Store", "", 0,
                                                                    uno::Sequence<beans::PropertyValue>());
            }
            std::printf("open=%d\n", documentsOpen(desktop));
            std::printf("windows=%d\n", windowsShown(desktop).first);
        } else if (what == "windows") {
            const auto [shown, empty] = windowsShown(desktop);
            std::printf("windows=%d\nstartcenter=%d\n", shown, empty);
        } else if (what == "text" && argc == 4) {
            OUString url;
            const beans::PropertyValue hidden = property("Hidden", uno::Any(true));
            osl::FileBase::getFileURLFromSystemPath(OUString::fromUtf8(argv[3]), url);
            const Reference<lang::XComponent> document =
                desktop->loadComponentFromURL(url, "_blank", 0, uno::Sequence<beans::PropertyValue>(&hidden, 1));
            const Reference<text::XTextDocument> textDocument(document, UNO_QUERY_THROW);
            std::printf("%s\n", utf8(textDocument->getText()->getString()).c_str());
            Reference<util::XCloseable>(document, UNO_QUERY_THROW)->close(true);
        } else if (what == "terminate") {
            try {
                desktop->terminate();
            } catch (const uno::RuntimeException &) {
                // The suite went while it answered.
            }
        } else {
            std::fprintf(stderr, "unknown request %s\n", what.c_str());
            return 2;
        }
        std::fflush(stdout);
    } catch (const uno::Exception &error) {
        // Some of the suite's exceptions carry no message: the type says
        // which one it was.
        std::fprintf(stderr, "%s: %s\n", typeid(error).name(), utf8(error.Message).c_str());
        return 1;
    }
    return 0;
}
