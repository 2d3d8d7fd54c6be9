#include "FontWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <clocale>

namespace {

std::thread started()
{
    // The application object takes the locale from the environment too;
    // taken here first, so that it does not change under the reading.
    std::setlocale(LC_ALL, "");
    // The library keeps the configuration it read as the process's own;
    // whoever asks while it is being read reads it too, and one of the two
    // is kept.
    return std::thread([] { FcInit(); });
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
