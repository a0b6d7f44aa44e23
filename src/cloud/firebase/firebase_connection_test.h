#pragma once

#include "document_store.h"

#include <QObject>

namespace Tillbook {

// Whether the cloud is reachable, as far as a name lookup tells: the host resolves to at least
// one address and the first is not the null address. With the emulators, their host is
// resolved, so tests run offline.
class FirebaseConnectionTest final : public ConnectionTest
{
public:
    explicit FirebaseConnectionTest(QString host);

    QCoro::Task<bool> hasInternet() override;

private:
    QString m_host;
    // The lookups' answers are delivered through it, and dropped once it is gone.
    QObject m_context;
};

} // namespace Tillbook
