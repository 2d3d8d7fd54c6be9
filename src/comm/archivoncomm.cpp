// The plain C face of the automation library: the nine operations of
// clsArchivonComm for programs in any language, with UTF-8 texts and
// integer results. Nothing of C++ crosses this border, exceptions included.

#include "archivoncomm.h"

#include "PromptService.h"
#include "clsArchivonComm.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QStringDecoder>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

thread_local QByteArray lastError;

std::mutex questionMutex;
ArchivonComm_QuestionHandler questionHandler = nullptr;
void *questionContext = nullptr;

// The log of the library and of the code under it (every category named
// "archivon.") is for whoever looks into the library, not for the caller's
// standard error: a result and ArchivonComm_LastError say what went wrong.
// It is off unless ARCHIVON_COMM_LOG is set (and not "0") when the library
// is first called. Only those categories are switched: the caller's own
// categories keep what its rules give them, and its message handler is
// never touched.
constexpr char kLogVariable[] = "ARCHIVON_COMM_LOG";
constexpr char kOwnCategories[] = "archivon.";

// The library is never unloaded (it is linked with -z nodelete), so that
// the filter it installs stays there for as long as the process lives.
std::atomic<QLoggingCategory::CategoryFilter> callerFilter{nullptr};

void quietOwnCategories(QLoggingCategory *category)
{
    // While the filter is being installed the caller's is not known yet;
    // the other categories then keep what it gave them.
    if (const QLoggingCategory::CategoryFilter before = callerFilter.load())
        before(category);
    if (std::strncmp(category->categoryName(), kOwnCategories, sizeof kOwnCategories - 1) != 0)
        return;
    for (const QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
        category->setEnabled(type, false);
}

bool logAsked()
{
    const QByteArray value = qgetenv(kLogVariable);
    return !value.isEmpty() && value != "0";
}

void quietUnlessAsked()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (logAsked())
            return;
        callerFilter = QLoggingCategory::installFilter(quietOwnCategories);
    });
}

// An argument that is no UTF-8 text: turned into replacement characters
// it would name another file, or store under another name.
struct NotUtf8 {
    QByteArray value;
};

QString text(const char *value)
{
    if (!value)
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QByteArray bytes(value);
    QString decoded = decoder(bytes);
    if (decoder.hasError())
        throw NotUtf8{bytes};
    return decoded;
}

// The caller's question handler as the library's prompt seam; it answers
// only the yes/no question, everything else is declined.
class CallerPrompts final : public PromptService {
public:
    CallerPrompts(ArchivonComm_QuestionHandler handler, void *context)
        : m_handler(handler)
        , m_context(context)
    {
    }

    int msgBox(const QString &text, int style, const QString &title) override
    {
        if (prompt::buttonsOf(style) != prompt::YesNo)
            return prompt::defaultAnswer(style);
        const QByteArray question = text.toUtf8();
        const QByteArray caption = title.toUtf8();
        return m_handler(question.constData(), caption.constData(), m_context) != 0 ? prompt::Yes : prompt::No;
    }

    QString inputBox(const QString &, const QString &, const QString &, bool *accepted) override
    {
        if (accepted)
            *accepted = false;
        return {};
    }

private:
    ArchivonComm_QuestionHandler m_handler;
    void *m_context;
};

// Runs one operation on a fresh object and keeps what it said for
// ArchivonComm_LastError.
template <typename Operation>
int32_t run(Operation operation)
{
    try {
        quietUnlessAsked();
        ArchivonComm_QuestionHandler handler = nullptr;
        void *context = nullptr;
        {
            const std::lock_guard<std::mutex> lock(questionMutex);
            handler = questionHandler;
            context = questionContext;
        }
        std::unique_ptr<CallerPrompts> prompts;
        clsArchivonComm::Seams seams;
        if (handler) {
            prompts = std::make_unique<CallerPrompts>(handler, context);
            seams.prompts = prompts.get();
        }
        clsArchivonComm comm(seams);
        const int32_t result = operation(comm);
        lastError = comm.lastError().toUtf8();
        return result;
    } catch (const NotUtf8 &bad) {
        lastError = QByteArrayLiteral("An argument is not UTF-8 text: ") + bad.value.toPercentEncoding("/ .");
        return ARCHIVONCOMM_E_ARGUMENT;
    } catch (const std::exception &error) {
        lastError = QByteArray("Internal error: ") + error.what();
    } catch (...) {
        lastError = QByteArrayLiteral("Internal error");
    }
    return ARCHIVONCOMM_E_INTERNAL;
}

} // namespace

extern "C" {

int32_t ArchivonComm_fncCreateDossier(const char *dossier_id, const char *dossier_type, const char *dossier_values,
                                      const char *dossier_tabs, const char *tab_to_open, const char *status,
                                      const char *display_settings)
{
    return run([&](clsArchivonComm &comm) {
        return comm.fncCreateDossier(text(dossier_id), text(dossier_type), text(dossier_values), text(dossier_tabs),
                                     text(tab_to_open), text(status), text(display_settings));
    });
}

int32_t ArchivonComm_fncOpenOrCreateDossier(const char *dossier_id, const char *dossier_type,
                                            const char *dossier_values, const char *dossier_tabs,
                                            const char *tab_to_open, const char *status,
                                            const char *display_settings)
{
    return run([&](clsArchivonComm &comm) {
        return comm.fncOpenOrCreateDossier(text(dossier_id), text(dossier_type), text(dossier_values),
                                           text(dossier_tabs), text(tab_to_open), text(status),
                                           text(display_settings));
    });
}

int32_t ArchivonComm_fncOpenDossier(const char *dossier_id, const char *dossier_type, const char *tab_to_open)
{
    return run([&](clsArchivonComm &comm) {
        return comm.fncOpenDossier(text(dossier_id), text(dossier_type), text(tab_to_open));
    });
}

int32_t ArchivonComm_fncSearchDossier(const char *dossier_type)
{
    return run([&](clsArchivonComm &comm) { return comm.fncSearchDossier(text(dossier_type)); });
}

int32_t ArchivonComm_fncStoreDocument(const char *document_string)
{
    return run([&](clsArchivonComm &comm) { return comm.fncStoreDocument(text(document_string)); });
}

int32_t ArchivonComm_fncStoreDocumentInDossier(const char *document_string, const char *dossier_id,
                                               const char *dossier_type, const char *tab_to_store,
                                               const char *tab_type, const char *folder_to_store,
                                               const char *document_names_string, int16_t overwrite)
{
    return run([&](clsArchivonComm &comm) {
        return comm.fncStoreDocumentInDossier(text(document_string), text(dossier_id), text(dossier_type),
                                              text(tab_to_store), text(tab_type), text(folder_to_store),
                                              text(document_names_string), overwrite);
    });
}

int32_t ArchivonComm_fncOpenDocument(const char *document_name, const char *dossier_id, const char *dossier_type,
                                     const char *tab_to_store, const char *tab_type)
{
    return run([&](clsArchivonComm &comm) {
        return comm.fncOpenDocument(text(document_name), text(dossier_id), text(dossier_type), text(tab_to_store),
                                    text(tab_type));
    });
}

int32_t ArchivonComm_fncOpenPostBoxes(void)
{
    return run([](clsArchivonComm &comm) { return comm.fncOpenPostBoxes(); });
}

int32_t ArchivonComm_fncExecuteQuery(const char *query, const char *output_path, const char *db_path)
{
    return run([&](clsArchivonComm &comm) {
        return comm.fncExecuteQuery(text(query), text(output_path), text(db_path));
    });
}

const char *ArchivonComm_LastError(void)
{
    return lastError.constData();
}

void ArchivonComm_SetQuestionHandler(ArchivonComm_QuestionHandler handler, void *context)
{
    const std::lock_guard<std::mutex> lock(questionMutex);
    questionHandler = handler;
    questionContext = context;
}

} // extern "C"
