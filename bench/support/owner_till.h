#pragma once

// The till of a widget benchmark: the embedded backend in a fresh data folder, signed in as the
// administrator of project 12345678, and the image its screens are drawn into. The caller fills
// what it needs, then opens the boxes and stores the products.
#include "bench_environment.h"

#include "app_context.h"
#include "kit/appearance.h"
#include "memory_credential_store.h"
#include "session/clock.h"
#include "store/user_boxes.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <memory>

namespace Tillbook::Bench {

// The system's time, or that time set back: data written while it is behind is as old as a
// shop's data, out of the overlap a download repeats.
class SettableClock final : public Clock
{
public:
    qint64 currentMSecsSinceEpoch() const override
    {
        return QDateTime::currentMSecsSinceEpoch() - behindMSecs;
    }

    qint64 behindMSecs = 0;
};

struct OwnerTill
{
    QTemporaryDir directory = makeDataDirectory();
    SettableClock clock;
    MemoryCredentialStore credentials;
    std::unique_ptr<AppContext> till;
    std::unique_ptr<Appearance> appearance;
    QImage frame;

    explicit OwnerTill(const QSize &frameSize)
        : frame(frameSize, QImage::Format_ARGB32_Premultiplied)
    {
        auto started
            = AppContext::start(AppContext::Paths::inFolder(directory.path()), credentials, clock);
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

    // The owner signed up on this till and signed in (remembered), with a new store of their
    // own; nothing when a step failed. The embedded backend then applies its access rules to
    // every write, as it does for the shop.
    std::optional<ProjectCard> signUpWithNewStore()
    {
        const QString email = QStringLiteral("owner@shop.co");
        const QString password = QStringLiteral("Shop@12345");
        if (QCoro::waitFor(till->authentication.signUp(email, password)).code != 0
            || QCoro::waitFor(till->loginFlow.signIn(email, password, true)).view
                != LoginFlow::View::Projects)
            return std::nullopt;
        return QCoro::waitFor(till->loginFlow.createProject(QStringLiteral("Corner shop")));
    }

    // Draws a widget as the screen would get it.
    void draw(QWidget *widget)
    {
        QPainter painter(&frame);
        widget->render(&painter);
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
