#pragma once

#include <QObject>

namespace Tillbook {

class Session;

// Keeps the application's look on the session: the theme follows `isDark` and the reading
// direction follows the language (right to left for Arabic), both live. Made once in main
// (and by tests and screenshot runs) after the QApplication.
class Appearance : public QObject
{
public:
    explicit Appearance(Session &session, QObject *parent = nullptr);

private:
    void applyTheme();
    void applyDirection();

    Session &m_session;
};

} // namespace Tillbook
