/*
 * Tells whether the cloud is reachable by resolving the host without blocking: the lookup's
 * callback stores the addresses and sets an event, which the coroutine awaits.
 */
#include "firebase_connection_test.h"

#include "io/async_event.h"

#include <QHostInfo>

#include <memory>

namespace Tillbook {

FirebaseConnectionTest::FirebaseConnectionTest(QString host)
    : m_host(std::move(host))
{ }

QCoro::Task<bool> FirebaseConnectionTest::hasInternet()
{
    struct Lookup
    {
        QList<QHostAddress> addresses;
        AsyncEvent ended;
    };
    // The callback and the coroutine share this, so the result stays alive for both.
    auto lookup = std::make_shared<Lookup>();
    QHostInfo::lookupHost(m_host, &m_context, [lookup](const QHostInfo &answer) {
        lookup->addresses = answer.addresses();
        lookup->ended.set();
    });
    co_await lookup->ended;
    co_return !lookup->addresses.isEmpty() && !lookup->addresses.first().isNull();
}

} // namespace Tillbook
