#pragma once

#include "selling/ticket_creation.h"

#include <QList>

namespace Tillbook {

// Keeps every notice a service shows, in order, for a test to read.
class RecordedNotices final : public NoticePresenter
{
public:
    QList<Notice> shown;
    void showNotice(const Notice &notice) override { shown.append(notice); }
};

} // namespace Tillbook
