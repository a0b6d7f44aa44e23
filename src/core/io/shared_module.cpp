#include "shared_module.h"

#ifdef Q_OS_WIN
#include <QLibrary>
#else
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QThreadPool>

#include <dlfcn.h>

#include <vector>
#endif

namespace Tillbook {

namespace {

QString unloadable(const QByteArray &name, const QString &why)
{
    return QStringLiteral("The module %1 cannot be loaded: %2").arg(QString::fromLatin1(name), why);
}

#ifndef Q_OS_WIN
// The module's handle, or null with the reason in `failure`. A module once loaded stays: its
// handle is kept, so that a chart drawn at every change of the dashboard searches no folder.
void *load(const QByteArray &name, QString *failure)
{
    static QMutex loadedLock;
    static QHash<QByteArray, void *> loaded;
    const QMutexLocker locker(&loadedLock);
    if (void *known = loaded.value(name))
        return known;
    const QByteArray file = "libtillbook_" + name + ".so";
    void *handle = nullptr;
#ifdef __GLIBC__
    // The folders the loader searches for the program's own libraries, its run path among them.
    // Asked of the program rather than left to dlopen, which takes the run path of its caller:
    // a sanitizer's wrapper, in a checked build.
    if (void *program = dlopen(nullptr, RTLD_LAZY)) {
        Dl_serinfo size {};
        if (dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0) {
            std::vector<char> buffer(size.dls_size);
            auto *folders = reinterpret_cast<Dl_serinfo *>(buffer.data());
            *folders = size;
            if (dlinfo(program, RTLD_DI_SERINFO, folders) == 0) {
                for (unsigned index = 0; index < folders->dls_cnt && !handle; ++index) {
                    const QByteArray path
                        = QByteArray(folders->dls_serpath[index].dls_name) + '/' + file;
                    if (!QFileInfo::exists(QFile::decodeName(path)))
                        continue;
                    handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
                    // There, but it cannot be loaded (a library it needs is missing): say why.
                    if (!handle && failure->isEmpty())
                        *failure = QString::fromLocal8Bit(dlerror());
                }
            }
        }
        dlclose(program);
    }
#endif
    if (!handle && failure->isEmpty()) {
        handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            *failure = QString::fromLocal8Bit(dlerror());
    }
    if (handle)
        loaded.insert(name, handle);
    return handle;
}
#endif

} // namespace

Expected<QFunctionPointer> SharedModule::function(const char *name, const char *symbol)
{
#ifdef Q_OS_WIN
    // Windows looks beside the program first.
    QLibrary library(QStringLiteral("tillbook_") + QString::fromLatin1(name));
    const QFunctionPointer address = library.resolve(symbol);
    if (!address)
        return Expected<QFunctionPointer>::failure(unloadable(name, library.errorString()));
    return address;
#else
    QString failure;
    void *handle = load(name, &failure);
    if (!handle)
        return Expected<QFunctionPointer>::failure(unloadable(name, failure));
    void *address = dlsym(handle, symbol);
    if (!address)
        return Expected<QFunctionPointer>::failure(
            unloadable(name, QString::fromLocal8Bit(dlerror())));
    return reinterpret_cast<QFunctionPointer>(address);
#endif
}

void SharedModule::preload(const char *name)
{
#ifndef Q_OS_WIN
    QThreadPool::globalInstance()->start([name = QByteArray(name)] {
        QString failure;
        load(name, &failure);
    });
#else
    Q_UNUSED(name)
#endif
}

} // namespace Tillbook
