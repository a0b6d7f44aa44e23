#pragma once

#include <QWidget>

class QMenu;
class QToolButton;

namespace Tillbook {

class AppContext;

// The four buttons at the end of every page header: synchronise (green while tickets wait),
// printer (the chosen printer's name), theme (sun or moon) and language (the flag).
class UserPanel : public QWidget
{
    Q_OBJECT

public:
    UserPanel(AppContext &till, bool smallScreen, QWidget *parent = nullptr);

    QToolButton *syncButton() const { return m_sync; }
    QToolButton *printerButton() const { return m_printer; }
    QToolButton *themeButton() const { return m_theme; }
    QToolButton *languageButton() const { return m_language; }
    // The language menu as it is about to open.
    QMenu *buildLanguageMenu();

Q_SIGNALS:
    void printerDialogRequested();

private:
    void refresh();
    void openLanguageMenu();

    AppContext &m_till;
    bool m_small;
    QToolButton *m_sync;
    QToolButton *m_printer;
    QToolButton *m_theme;
    QToolButton *m_language;
};

} // namespace Tillbook
