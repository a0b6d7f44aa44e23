#pragma once

// A till for screen tests: the embedded backend in a temporary folder, an owner's project
// boxes open, products made to order and a picture source whose answers the test sets.
#include "app_context.h"
#include "images/picture_source.h"
#include "kit/appearance.h"
#include "memory_credential_store.h"
#include "session/clock.h"
#include "store/user_boxes.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace Tillbook {

// A picture source whose answers the test sets, and which remembers what it was asked.
class FakePictureSource : public PictureSource
{
public:
    using PictureSource::PictureSource;

    Picture picture(const QString &address, const QSize &size) override
    {
        asked.append({address, size});
        const Status status = statuses.value(address, Status::Failed);
        Picture answer {status, {}};
        if (status == Status::Ready) {
            answer.image = QImage(size, QImage::Format_RGB32);
            answer.image.fill(readyColor);
        }
        return answer;
    }

    int timesAsked(const QString &address) const
    {
        return int(std::count_if(asked.cbegin(), asked.cend(),
                                 [&](const auto &entry) { return entry.first == address; }));
    }

    QHash<QString, Status> statuses;
    QList<std::pair<QString, QSize>> asked;
    static inline const QColor readyColor {0xFF, 0x00, 0xFF};
};

// A product created `minutesAgo` before a fixed instant, so the newest-first order is known.
inline Product product(const QString &id, const QString &title, int minutesAgo, bool active = true,
                       const QString &barcode = QString())
{
    Product made;
    made.id = id;
    made.title = title;
    made.unit = UnitType::kg;
    made.buyPrice = 10;
    made.sellPrice = 12.5;
    made.barcode = barcode.isEmpty() ? u"none"_qs : barcode;
    made.dateTime = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).addSecs(-60 * minutesAgo);
    made.updatedAt = made.dateTime;
    made.isActive = active;
    made.stock = 0;
    return made;
}

// The till of one test function: started by start() in init(), dropped by reset() in
// cleanup(). The signed-in member owns project 12345678.
class ShopTill
{
public:
    void start()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        auto started = AppContext::start(AppContext::Paths::inFolder(m_folder->path()),
                                         m_credentials, m_clock);
        QVERIFY2(started, qPrintable(started.error()));
        till = std::move(*started);
        m_appearance = std::make_unique<Appearance>(till->session);
        till->session.boxPrefix = u"owner_12345678"_qs;
        QVERIFY(QCoro::waitFor(openUserBoxes(till->boxes, till->session.boxPrefix)).isSuccess());
        setMember(true, true);
    }

    void reset()
    {
        m_appearance.reset();
        till.reset();
        m_folder.reset();
    }

    void setMember(bool admin, bool canAddProduct)
    {
        UserProject member;
        member.userEmail = u"owner@shop.co"_qs;
        member.projectId = u"12345678"_qs;
        member.isAdmin = admin;
        member.canAddProduct = canAddProduct;
        till->session.currentMembership = member;
    }

    void store(const QList<Product> &products, const QList<Ticket> &tickets = {})
    {
        if (!products.isEmpty())
            QVERIFY(QCoro::waitFor(till->products.addOrUpdateProducts(products)).isSuccess());
        if (!tickets.isEmpty())
            QVERIFY(QCoro::waitFor(till->tickets.addOrUpdateTickets(tickets)).isSuccess());
    }

    std::unique_ptr<AppContext> till;

private:
    SystemClock m_clock;
    MemoryCredentialStore m_credentials;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<Appearance> m_appearance;
};

} // namespace Tillbook
