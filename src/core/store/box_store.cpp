#include "box_store.h"

namespace Tillbook {

BoxStore::BoxStore(QString directory)
    : m_directory(std::move(directory))
{
    // One thread: file work of all boxes runs strictly in the order it was asked for.
    m_ioPool.setMaxThreadCount(1);
    m_ioPool.setExpiryTimeout(-1);
}

BoxStore::~BoxStore()
{
    m_ioPool.waitForDone();
    m_boxes.clear();
}

bool BoxStore::isValidName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1StringView(".") || name == QLatin1StringView(".."))
        return false;
    for (const QChar character : name) {
        if (character.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(character))
            return false;
    }
    return true;
}

QCoro::Task<void> BoxStore::closeBox(QString name)
{
    name = normalizedName(name);
    const std::shared_ptr<BoxBase> box = m_boxes.take(name);
    if (box)
        co_await box->close();
}

} // namespace Tillbook
