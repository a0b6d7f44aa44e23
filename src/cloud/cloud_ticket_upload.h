#pragma once

#include "selling/ticket_creation.h"
#include "ticket_service.h"

namespace Tillbook {

// Lets ticket creation upload through the cloud ticket service.
class CloudTicketUpload final : public TicketUpload
{
public:
    explicit CloudTicketUpload(TicketService &service)
        : m_service(service)
    { }

    QCoro::Task<Result> addTicketCloud(QString userId, Ticket ticket) override
    {
        return m_service.addTicketCloud(std::move(userId), std::move(ticket));
    }

private:
    TicketService &m_service;
};

} // namespace Tillbook
