#pragma once

#include <QDate>
#include <QPointer>
#include <QPushButton>

#include <optional>

class QCalendarWidget;

namespace Tillbook {

class Clock;
class Session;

// A day shown as "dd/MM/yyyy" with a drop-down arrow, in a strip 31 high. A tap opens a
// calendar from 1 January 2000 to three days after now, on the day last picked (or today);
// picking a day keeps it and tells the owner; closing the calendar otherwise changes nothing.
// The calendar speaks the session's language and reads in its direction.
class DatePicker : public QPushButton
{
    Q_OBJECT

public:
    DatePicker(const Session &session, const Clock &clock, QWidget *parent = nullptr);

    // The day last picked; nothing before the first pick.
    std::optional<QDate> pickedDate() const { return m_picked; }
    // Shows `date` as the day last picked, without telling the owner (who chose it).
    void setPickedDate(QDate date);
    // The day shown: the one picked, or today.
    QDate shownDate() const;
    QString shownText() const;

    // The earliest and latest days the calendar offers now.
    static QDate firstSelectableDate() { return QDate(2000, 1, 1); }
    QDate lastSelectableDate() const;

    // Opens the calendar (what a tap does) and returns it; it closes on a pick.
    QCalendarWidget *openCalendar();
    // The calendar while it is open.
    QCalendarWidget *calendar() const;

    QSize sizeHint() const override;

    static constexpr int stripHeight = 31;

Q_SIGNALS:
    void datePicked(QDate date);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void pick(QDate date);

    const Session &m_session;
    const Clock &m_clock;
    std::optional<QDate> m_picked;
    QPointer<QWidget> m_dialog;
};

} // namespace Tillbook
