#include "platform/desktop/DesktopSystemInfo.h"

#include <QLocale>
#include <pwd.h>
#include <unistd.h>

namespace plindo::desktop {

DesktopSystemInfo::DesktopSystemInfo() : languages_(QLocale::system().uiLanguages()) {
    if (const passwd* entry = ::getpwuid(::getuid()))
        user_ = QString::fromLocal8Bit(entry->pw_name);
    else
        user_ = qEnvironmentVariable("USER");
}

} // namespace plindo::desktop
