#include "FontWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <clocale>

namespace {

// The first version of the library that is sure to take a reference of its
// own when a configuration is made current.
constexpr int kCountsCurrentReference = 21400;

// The desktop's configuration, read as the library's own start reads it
// but for one step: that start also parses every file of the folder of
// configuration templates, to keep their descriptions for a listing of
// the configuration. That is about a third of the reading, and nothing
// that draws text ever asks for it. Where the configuration is not what
// that plain reading expects (no file, no cache folder), the library's own
// start reads it with its fallbacks.
void readConfiguration()
{
    FcConfig *config = FcConfigCreate();
    bool read = config && FcConfigParseAndLoad(config, nullptr, FcTrue);
    if (read) {
        FcStrList *caches = FcConfigGetCacheDirs(config);
        read = caches && FcStrListNext(caches);
        if (caches)
            FcStrListDone(caches);
    }
    if (read && FcConfigBuildFonts(config) && FcConfigSetCurrent(config)) {
        // Made current, the configuration holds a reference of the
        // library's own, which the library lets go when it replaces or ends
        // it; the reference of its making is ours, and goes now. A library
        // older than the ones that count that reference keeps the
        // configuration only through ours, which then stays.
        if (FcGetVersion() >= kCountsCurrentReference)
            FcConfigDestroy(config);
        return;
    }
    if (config)
        FcConfigDestroy(config);
    FcInit();
}

std::thread started()
{
    // The application object takes the locale from the environment too;
    // taken here first, so that it does not change under the reading.
    std::setlocale(LC_ALL, "");
    // The configuration read here is made the process's own. One that the
    // library read meanwhile for another thread is replaced: the library
    // counts the uses of a configuration and lets it go after the last.
    return std::thread(readConfiguration);
}

} // namespace

FontWarmUp::FontWarmUp()
    : m_thread(started())
{
}

FontWarmUp::~FontWarmUp()
{
    wait();
}

void FontWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
