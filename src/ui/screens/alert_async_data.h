#pragma once

#include "kit/dialogs.h"
#include "records/ticket.h"

#include <functional>
#include <memory>

class QLabel;
class QStackedWidget;

namespace Tillbook {

class AppContext;
class DataSynchronisation;
class SimpleButton;

// The synchronisation dialog: runs the five steps once it is shown, and again on Try_Again.
// An opening run that succeeds closes at once and runs onDone; one that fails can only be
// retried. A run from the sync button stays open on success and failure, with CANCEL.
class AlertAsyncData : public KitDialog
{
    Q_OBJECT

public:
    AlertAsyncData(AppContext &till, bool opening, std::function<void()> onDone,
                   QWidget *parent = nullptr);
    ~AlertAsyncData() override;

    SyncStatus status() const;
    QString statusText() const;
    SimpleButton *tryAgainButton() const { return m_tryAgain; }
    SimpleButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void runFinished(bool succeeded);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void start();
    void showState();
    void complete();

    AppContext &m_till;
    bool m_opening;
    std::function<void()> m_onDone;
    std::unique_ptr<DataSynchronisation> m_run;
    bool m_started = false;
    QLabel *m_statusText;
    QStackedWidget *m_indicator;
    SimpleButton *m_cancel;
    SimpleButton *m_tryAgain;
};

// Shows the dialog modally over the context's window; it cannot be closed without an answer.
AlertAsyncData *showAsyncDialog(QWidget *context, AppContext &till, std::function<void()> onDone,
                                bool opening);

} // namespace Tillbook
