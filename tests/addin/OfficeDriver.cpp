// The hand of the office suite's test: a UNO client that reaches a running
// suite over its pipe and
//   store <text>   opens a new text document, types <text> (left unsaved),
//                  presses the "Archivon" button through the suite's
//                  dispatch and prints whether the button is on Writer's
//                  standard toolbar and how many documents stay open;
//   text <path>    prints the text of the document file <path>;
//   terminate      ends the suite.
// Bootstraps from URE_BOOTSTRAP, which names the suite's fundamentalrc.
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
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
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>
#include <osl/thread.hxx>

#include <cstdio>
#include <cstring>
#include <typeinfo>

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

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <pipe> store <text> | text <path> | terminate\n", argv[0]);
        return 2;
    }
    try {
        const Reference<uno::XComponentContext> context = connect(OUString::createFromAscii(argv[1]));
        const Reference<frame::XDesktop2> desktop = frame::Desktop::create(context);
        const std::string what = argv[2];
        if (what == "store" && argc == 4) {
            std::printf("button=%d\n", buttonOnWriterBar(context) ? 1 : 0);
            const Reference<lang::XComponent> document =
                desktop->loadComponentFromURL("private:factory/swriter", "_blank", 0,
                                              uno::Sequence<beans::PropertyValue>());
            const Reference<text::XTextDocument> textDocument(document, UNO_QUERY_THROW);
            textDocument->getText()->setString(OUString::fromUtf8(argv[3]));
            const Reference<frame::XModel> model(document, UNO_QUERY_THROW);
            const Reference<frame::XDispatchProvider> frame(model->getCurrentController()->getFrame(), UNO_QUERY_THROW);
            frame::DispatchHelper::create(context)->executeDispatch(frame, "vnd.archivon.addin:Store", "", 0,
                                                                uno::Sequence<beans::PropertyValue>());
            std::printf("open=%d\n", documentsOpen(desktop));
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
