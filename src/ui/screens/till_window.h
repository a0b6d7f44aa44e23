#pragma once

#include "home_page.h"

#include <QMainWindow>

#include <memory>

class QStackedWidget;

namespace Tillbook {

class AppContext;
class Appearance;
class LoginPage;
class ToastNoticePresenter;

// The application window. Its root screen refuses a window under 300 by 152 ("screen is very
// small"), otherwise shows the login page; a project entered leads to the home page, and
// logout or a first language choice brings a fresh root screen.
class TillWindow : public QMainWindow
{
    Q_OBJECT

public:
    TillWindow(AppContext &till, const QString &version, QWidget *parent = nullptr);
    ~TillWindow() override;

    static constexpr QSize smallestSize {300, 152};

    LoginPage *loginPage() const;
    HomePage *homePage() const;
    bool showsTooSmall() const;

    // Replaces every screen by a fresh root screen.
    void showRoot();
    void showHome();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A home page at a place (the dashboard, menu collapsed, when new).
    void showHomeAt(const HomePage::Place &place);
    void updateTitle();
    void setScreen(QWidget *screen);
    void checkResolution();

    AppContext &m_till;
    QString m_version;
    std::unique_ptr<Appearance> m_appearance;
    std::unique_ptr<ToastNoticePresenter> m_notices;
    QStackedWidget *m_stack;
    QWidget *m_tooSmall;
    QWidget *m_screen = nullptr;
};

} // namespace Tillbook
