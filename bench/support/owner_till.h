#pragma once

// The till of a widget benchmark: the embedded backend in the benchmark's data folder, signed
// in as the administrator of project 12345678. The caller fills what it needs, then opens the
// boxes and stores the products.
#include "app_context.h"
#include "kit/appearance.h"
#include "memory_credential_store.h"
#include "session/clock.h"
#include "store/user_boxes.h"

#include <memory>

namespace Tillbook::Bench {

struct OwnerTill
{
    SystemClock clock;
    MemoryCredentialStore credentials;
    std::unique_ptr<AppContext> till;
    std::unique_ptr<Appearance> appearance;

    explicit OwnerTill(const QString &folder)
    {
        auto started = AppContext::start(AppContext::Paths::inFolder(folder), credentials, clock);
        if (!started)
            qFatal("Cannot start the till: %s", qPrintable(started.error()));
        till = std::move(*started);
        appearance = std::make_unique<Appearance>(till->session);
        Session &session = till->session;
        session.boxPrefix = QStringLiteral("owner_12345678");
        UserProject owner;
        owner.userEmail = QStringLiteral("owner@shop.co");
        owner.projectId = QStringLiteral("12345678");
        owner.isAdmin = true;
        session.currentMembership = owner;
    }

    void openBoxesWith(const QList<Product> &products)
    {
        const Result opened = QCoro::waitFor(openUserBoxes(till->boxes, till->session.boxPrefix));
        if (!opened.isSuccess())
            qFatal("Cannot open the boxes: %s", qPrintable(opened.message));
        const Result stored = QCoro::waitFor(till->products.addOrUpdateProducts(products));
        if (!stored.isSuccess())
            qFatal("Cannot store the products: %s", qPrintable(stored.message));
    }
};

} // namespace Tillbook::Bench
