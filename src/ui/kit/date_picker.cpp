/*
 * Shows a date on a button and lets the user pick a new one from a calendar dialog. The shown date
 * is the last pick, or the clock's today before any pick. A click builds a fresh calendar in a
 * KitDialog, limited to the first selectable date up to three days ahead. A pick closes the
 * dialog, stores the date and emits datePicked. Only one dialog is open at a time, tracked by a
 * guarded pointer.
 */
#include "date_picker.h"

#include "dialogs.h"
#include "icons.h"
#include "session/clock.h"
#include "session/session.h"
#include "theme.h"

#include <QCalendarWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace Tillbook {

namespace {

constexpr int startInset = 10;
constexpr int arrowSize = 24;
// Three days in seconds, added to the current date and time before its date is taken.
constexpr qint64 daysAheadSeconds = 3 * 86400;

} // namespace

DatePicker::DatePicker(const Session &session, const Clock &clock, QWidget *parent)
    : QPushButton(parent)
    , m_session(session)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("DatePicker"));
    setCursor(Qt::PointingHandCursor);
    setFont(Theme::font(14));
    setFixedHeight(stripHeight);
    setText(shownText());
    connect(this, &QPushButton::clicked, this, &DatePicker::openCalendar);
}

QDate DatePicker::shownDate() const
{
    // Read from the clock on each call, so before a pick the text follows the clock's current day.
    return m_picked.value_or(m_clock.currentDateTime().date());
}

QString DatePicker::shownText() const
{
    return shownDate().toString(QStringLiteral("dd/MM/yyyy"));
}

QDate DatePicker::lastSelectableDate() const
{
    return m_clock.currentDateTime().addSecs(daysAheadSeconds).date();
}

QCalendarWidget *DatePicker::openCalendar()
{
    // A calendar still open is closed first. KitDialog deletes itself on close, which also clears
    // the guarded pointer.
    if (m_dialog)
        m_dialog->close();
    auto *dialog = new KitDialog(window());
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    // The locale is set only for a language other than "none"; otherwise the calendar keeps its
    // default locale.
    if (m_session.currentLanguage != u"none")
        calendar->setLocale(QLocale(m_session.currentLanguage));
    calendar->setDateRange(firstSelectableDate(), lastSelectableDate());
    calendar->setSelectedDate(shownDate());
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(calendar);
    // A click on a day, or Enter on the selected one, is the answer.
    connect(calendar, &QCalendarWidget::clicked, dialog, [this, dialog](QDate date) {
        // The dialog is accepted before the pick, so datePicked is emitted with the calendar
        // already closing.
        dialog->accept();
        pick(date);
    });
    connect(calendar, &QCalendarWidget::activated, dialog, [this, dialog](QDate date) {
        dialog->accept();
        pick(date);
    });
    // Default dismissal: the calendar floats as a popup and closes on Escape or an outside click
    // without a pick.
    dialogWrapper(dialog);
    m_dialog = dialog;
    dialog->show();
    calendar->setFocus();
    return calendar;
}

QCalendarWidget *DatePicker::calendar() const
{
    // Found by type among the open dialog's children, so the result is null once the dialog is
    // gone.
    return m_dialog ? m_dialog->findChild<QCalendarWidget *>() : nullptr;
}

void DatePicker::setPickedDate(QDate date)
{
    // An invalid date leaves the current pick and text unchanged.
    if (!date.isValid())
        return;
    m_picked = date;
    setText(shownText());
    // The new text can change the width sizeHint asks for.
    updateGeometry();
    update();
}

void DatePicker::pick(QDate date)
{
    if (!date.isValid())
        return;
    setPickedDate(date);
    Q_EMIT datePicked(date);
}

QSize DatePicker::sizeHint() const
{
    // The width is the start inset, the text, the arrow and 8 more pixels.
    return {startInset + fontMetrics().horizontalAdvance(shownText()) + arrowSize + 8, stripHeight};
}

void DatePicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::pick(AppColors::canvasColor1()));
    const QColor ink = Theme::pick(AppColors::white());
    if (hasFocus()) {
        QColor ring = ink;
        ring.setAlpha(120);
        painter.setPen(QPen(ring, 1));
        // Half-pixel inset so the 1-pixel focus outline falls on whole pixels inside the widget.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    QRect arrow(0, (height() - arrowSize) / 2, arrowSize, arrowSize);
    QRect textArea = rect().adjusted(startInset, 0, -arrowSize, 0);
    // In right-to-left the arrow stays at the left edge and the text gets the inset on the right;
    // otherwise the arrow moves to the right edge.
    if (rightToLeft)
        textArea = rect().adjusted(arrowSize, 0, -startInset, 0);
    else
        arrow.moveRight(width() - 1);
    Icons::dropDownArrow(ColorPair::same(ink)).paint(&painter, arrow);
    painter.setPen(ink);
    painter.setFont(font());
    // A date reads left to right in every language.
    painter.drawText(textArea, Qt::AlignVCenter | Theme::readingStart(layoutDirection()),
                     shownText());
}

} // namespace Tillbook
