// The add-in in the office suite: one component that the suite creates as
// the job of its start-up and shut-down events (the add-in's connection
// events) and as the handler of the "vnd.archivon.addin:" commands, among
// them the "Archivon" button's. One add-in object lives for the length of
// the suite's run.
#include "OfficeHost.h"
#include "clsConnect.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/DispatchDescriptor.hpp>
#include <com/sun/star/frame/FeatureStateEvent.hpp>
#include <com/sun/star/frame/XDispatch.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XStatusListener.hpp>
#include <com/sun/star/lang/XInitialization.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/util/URL.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implbase5.hxx>
#include <cppuhelper/implementationentry.hxx>
#include <cppuhelper/supportsservice.hxx>

#include <QLoggingCategory>
#include <QScopeGuard>

#include <exception>
#include <memory>

using rtl::OUString;

namespace {

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;

const OUString kImplementation("org.archivon.addin.Connect");
const OUString kProtocol("vnd.archivon.addin:");

// The add-in of this run of the suite, with its host.
struct Addin {
    std::shared_ptr<OfficeHost::Application> application;
    std::unique_ptr<OfficeHost::Prompts> prompts;
    std::unique_ptr<clsConnect> connect;
};

Addin &addin()
{
    static Addin the;
    return the;
}

Addin &connected(const Reference<css::uno::XComponentContext> &context, bool atStartup)
{
    Addin &a = addin();
    if (!a.connect) {
        a.application = std::make_shared<OfficeHost::Application>(context);
        a.prompts = std::make_unique<OfficeHost::Prompts>(context);
        clsConnect::Seams seams;
        seams.prompts = a.prompts.get();
        a.connect = std::make_unique<clsConnect>(std::move(seams));
    }
    if (!a.connect->application()) {
        a.connect->OnConnection(a.application, atStartup ? AddinHost::ext_cm_Startup : AddinHost::ext_cm_AfterStartup);
        if (atStartup)
            a.connect->OnStartupComplete();
    }
    return a;
}

// Runs one call of the suite into the add-in. Nothing of the add-in may end
// the suite, and an exception that leaves a call into it may: whatever the
// call throws ends here, in the log.
template <typename Work>
void guarded(const char *call, Work &&work)
{
    try {
        work();
    } catch (const css::uno::Exception &error) {
        qWarning("archivon add-in, %s: %s", call, OUStringToOString(error.Message, RTL_TEXTENCODING_UTF8).getStr());
    } catch (const std::exception &error) {
        qWarning("archivon add-in, %s: %s", call, error.what());
    } catch (...) {
        qWarning("archivon add-in, %s: an exception of unknown type", call);
    }
}

class Connect final
    : public cppu::WeakImplHelper5<css::task::XJob, css::frame::XDispatchProvider, css::frame::XDispatch,
                                  css::lang::XInitialization, css::lang::XServiceInfo> {
public:
    explicit Connect(Reference<css::uno::XComponentContext> context)
        : m_context(std::move(context))
    {
    }

    // The suite's start-up and shut-down.
    css::uno::Any SAL_CALL execute(const Sequence<css::beans::NamedValue> &arguments) override
    {
        OUString event;
        for (const css::beans::NamedValue &argument : arguments) {
            if (argument.Name != "Environment")
                continue;
            Sequence<css::beans::NamedValue> environment;
            argument.Value >>= environment;
            for (const css::beans::NamedValue &entry : environment) {
                if (entry.Name == "EventName")
                    entry.Value >>= event;
            }
        }
        if (event == "OnStartApp") {
            guarded("start-up", [this] { connected(m_context, true); });
        } else if (event == "OnCloseApp") {
            Addin &a = addin();
            guarded("shut-down", [&a] {
                if (a.connect && a.connect->application()) {
                    a.connect->OnBeginShutdown();
                    a.connect->OnDisconnection(AddinHost::ext_dm_HostShutdown);
                }
            });
            // Nothing of the suite is held past its end, whatever the
            // shut-down threw.
            a.connect.reset();
            a.prompts.reset();
            a.application.reset();
        }
        return {};
    }

    // The frame a command comes from.
    void SAL_CALL initialize(const Sequence<css::uno::Any> &arguments) override
    {
        for (const css::uno::Any &argument : arguments) {
            Reference<css::frame::XFrame> frame(argument, UNO_QUERY);
            if (frame.is())
                m_frame = frame;
        }
    }

    Reference<css::frame::XDispatch> SAL_CALL queryDispatch(const css::util::URL &url, const OUString &,
                                                            sal_Int32) override
    {
        if (url.Complete.startsWith(kProtocol))
            return this;
        return nullptr;
    }
    Sequence<Reference<css::frame::XDispatch>> SAL_CALL
    queryDispatches(const Sequence<css::frame::DispatchDescriptor> &requests) override
    {
        Sequence<Reference<css::frame::XDispatch>> result(requests.getLength());
        auto *out = result.getArray();
        for (sal_Int32 i = 0; i < requests.getLength(); ++i)
            out[i] = queryDispatch(requests[i].FeatureURL, requests[i].FrameName, requests[i].SearchFlags);
        return result;
    }

    void SAL_CALL dispatch(const css::util::URL &url, const Sequence<css::beans::PropertyValue> &) override
    {
        if (url.Complete != "vnd.archivon.addin:Store")
            return;
        guarded("store", [this] {
            Addin &a = connected(m_context, false);
            // The frame is this command's alone: a throw must not leave it
            // to the next command, nor keep the frame alive after it closed.
            // (The suite may have ended the add-in while a question was open.)
            const auto forget = qScopeGuard([&a] {
                if (a.application)
                    a.application->setFrame(nullptr);
                if (a.prompts)
                    a.prompts->setFrame(nullptr);
            });
            a.application->setFrame(m_frame);
            a.prompts->setFrame(m_frame);
            a.connect->glbButton_Click();
        });
    }
    void SAL_CALL addStatusListener(const Reference<css::frame::XStatusListener> &listener,
                                    const css::util::URL &url) override
    {
        if (!listener.is())
            return;
        css::frame::FeatureStateEvent state;
        state.FeatureURL = url;
        state.IsEnabled = true;
        state.Source = static_cast<cppu::OWeakObject *>(this);
        listener->statusChanged(state);
    }
    void SAL_CALL removeStatusListener(const Reference<css::frame::XStatusListener> &,
                                       const css::util::URL &) override
    {
    }

    OUString SAL_CALL getImplementationName() override { return kImplementation; }
    sal_Bool SAL_CALL supportsService(const OUString &name) override { return cppu::supportsService(this, name); }
    Sequence<OUString> SAL_CALL getSupportedServiceNames() override { return serviceNames(); }

    static Sequence<OUString> serviceNames()
    {
        Sequence<OUString> names(2);
        names.getArray()[0] = "com.sun.star.frame.ProtocolHandler";
        names.getArray()[1] = "com.sun.star.task.Job";
        return names;
    }

private:
    Reference<css::uno::XComponentContext> m_context;
    Reference<css::frame::XFrame> m_frame;
};

Reference<css::uno::XInterface> SAL_CALL create(const Reference<css::uno::XComponentContext> &context)
{
    return static_cast<cppu::OWeakObject *>(new Connect(context));
}

OUString SAL_CALL implementationName()
{
    return kImplementation;
}

Sequence<OUString> SAL_CALL serviceNames()
{
    return Connect::serviceNames();
}

const cppu::ImplementationEntry kEntries[] = {
    {create, implementationName, serviceNames, cppu::createSingleComponentFactory, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

} // namespace

extern "C" SAL_DLLPUBLIC_EXPORT void *component_getFactory(const char *implementation, void *serviceManager,
                                                           void *registryKey)
{
    return cppu::component_getFactoryHelper(implementation, serviceManager, registryKey, kEntries);
}
