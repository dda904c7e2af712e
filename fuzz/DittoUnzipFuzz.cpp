// Bytes -> the ditto stand-in as a ZIP archive, unpacked into a folder inside a scratch folder.
// Whatever the archive holds, nothing may appear in the scratch folder beside the archive and the
// target.
#include "HostTools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

QTemporaryDir* scratch = nullptr;
int devNull = -1;

// The tool explains every refusal on standard error; here that is noise, but the fuzzer's own
// reports must still get through, so it is silenced only while the tool runs.
int runQuietly(const QStringList& arguments) {
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(devNull, 2);
    const int status = plindo::host::dittoMain(QString(), arguments);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    return status;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = new QTemporaryDir;
    devNull = ::open("/dev/null", O_WRONLY);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString base = scratch->path();
    const QString archive = base + QStringLiteral("/a.zip");
    const QString target = base + QStringLiteral("/out");
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    runQuietly({QStringLiteral("-x"), QStringLiteral("-k"), archive, target});
    // The tool works from inside the target; step out before cleaning up.
    if (::chdir(QFile::encodeName(base).constData()) != 0)
        std::abort();
    const QStringList left =
        QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : left) {
        if (name != QLatin1String("a.zip") && name != QLatin1String("out"))
            std::abort(); // something was written outside the target
    }
    QDir(target).removeRecursively();
    return 0;
}
