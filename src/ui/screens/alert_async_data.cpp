/*
 * Runs a data synchronisation from AppContext in a modal dialog and shows its progress and
 * outcome. The first showEvent starts a run. start() creates a fresh DataSynchronisation, redraws
 * on every change of its status or status text, and awaits run() through QCoro::connect.
 * showState() maps the current status to the spinner, check or error page and decides which
 * buttons show. complete() closes the dialog and runs onDone once.
 */
#include "alert_async_data.h"

#include "app_context.h"
#include "kit/custom_circular_progress.h"
#include "kit/icon_view.h"
#include "kit/simple_button.h"
#include "kit/theme.h"
#include "screen_icons.h"
#include "theme/app_colors.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Tillbook {

// Try Again is 200 wide in opening mode, where Cancel never shows, and 100 otherwise.
AlertAsyncData::AlertAsyncData(AppContext &till, bool opening, std::function<void()> onDone,
                               QWidget *parent)
    : KitDialog(parent)
    , m_till(till)
    , m_opening(opening)
    , m_onDone(std::move(onDone))
    , m_statusText(new QLabel(QStringLiteral(" "), this))
    , m_indicator(new QStackedWidget(this))
    , m_cancel(new SimpleButton(AppColors::canvasColor1(),
                                till.translator.trans(AppStrings::CANCEL), 40, 14))
    , m_tryAgain(new SimpleButton(AppColors::redColor(),
                                  till.translator.trans(AppStrings::Try_Again), 40, 14,
                                  opening ? 200 : 100))
{
    setObjectName(QStringLiteral("AlertAsyncData"));
    setFixedSize(350, 400);
    auto *title = new QLabel(till.translator.trans(AppStrings::Syncing_data), this);
    title->setFont(Theme::font(20, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    m_statusText->setFont(Theme::font(14));
    m_statusText->setAlignment(Qt::AlignCenter);
    m_statusText->setWordWrap(true);

    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    auto *spinner = new CustomCircularProgress;
    spinner->setFixedSize(90, 90);
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_indicator->addWidget(spinnerPage);
    m_indicator->addWidget(new IconView(
        ScreenIcons::icon(ScreenIcons::Shape::CheckCircle, AppColors::greenColor()), 90));
    m_indicator->addWidget(new IconView(
        ScreenIcons::icon(ScreenIcons::Shape::ErrorCircle, AppColors::redColor()), 90));
    m_indicator->setFixedHeight(120);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_tryAgain);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 30, 20, 30);
    layout->addWidget(title);
    layout->addWidget(m_statusText);
    layout->addStretch();
    layout->addWidget(m_indicator);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &AlertAsyncData::complete);
    connect(m_tryAgain, &QPushButton::clicked, this, &AlertAsyncData::start);
    showState();
}

// The destructor is defined here, where DataSynchronisation is a complete type, because unique_ptr
// needs that type to delete it.
AlertAsyncData::~AlertAsyncData() = default;

SyncStatus AlertAsyncData::status() const
{
    // Before the first run this reports loading, so the constructor's showState shows the spinner
    // with both buttons hidden.
    return m_run ? m_run->status.value() : SyncStatus::loading;
}

QString AlertAsyncData::statusText() const
{
    return m_statusText->text();
}

void AlertAsyncData::showEvent(QShowEvent *event)
{
    KitDialog::showEvent(event);
    // m_started ensures that hiding and showing the dialog again does not start another run.
    if (!m_started) {
        m_started = true;
        start();
    }
}

// Replacing m_run destroys the previous run. Try Again shows only after a failure, so by then the
// old run has already finished.
void AlertAsyncData::start()
{
    // Each run keeps its own status; the finished one goes with it.
    m_run = m_till.newSynchronisation();
    connect(&m_run->statusText, &NotifierSignals::changed, this, &AlertAsyncData::showState);
    connect(&m_run->status, &NotifierSignals::changed, this, &AlertAsyncData::showState);
    showState();
    QCoro::connect(m_run->run(), this, [this](bool succeeded) {
        showState();
        Q_EMIT runFinished(succeeded);
        if (succeeded && m_opening)
            complete();
    });
}

void AlertAsyncData::showState()
{
    const SyncStatus current = status();
    if (m_run)
        m_statusText->setText(m_run->statusText.value());
    // The pages were added as spinner, check, error, so the integer values of SyncStatus must
    // follow that order.
    m_indicator->setCurrentIndex(int(current));
    if (current == SyncStatus::success)
        m_cancel->setFixedWidth(120);
    else
        m_cancel->setFixedWidth(70);
    // In opening mode Cancel stays hidden, so a failed run leaves Try Again as the only way
    // forward.
    m_cancel->setVisible(!m_opening && current != SyncStatus::loading);
    m_tryAgain->setVisible(current == SyncStatus::failed);
}

void AlertAsyncData::complete()
{
    // m_onDone is moved out before accept(), so a second call to complete runs nothing. The
    // callback runs after the dialog has been accepted.
    auto done = std::move(m_onDone);
    accept();
    if (done)
        done();
}

AlertAsyncData *showAsyncDialog(QWidget *context, AppContext &till, std::function<void()> onDone,
                                bool opening)
{
    auto *dialog = new AlertAsyncData(till, opening, std::move(onDone), context);
    dialogWrapper(dialog, Dismissal::AnswerRequired);
    dialog->open();
    return dialog;
}

} // namespace Tillbook
