#pragma once

#include "records/project.h"

#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace Tillbook {

class AppContext;

// One side-menu entry: its key text (an identifier, not shown) and the page it opens.
struct Rmo
{
    QString key;
    int pageIndex;
};

// The entries for the open project's membership: the five pages of every member, and the
// cashiers for administrators.
QList<Rmo> getItemsRightMenu(const std::optional<UserProject> &membership);
// The page of a key text: 0 for any text that names no entry.
int afterMenuSelectedValue(const QString &key);

// The side menu: collapsed to icons (70 wide) or extended with labels (170 wide), animated.
// Header: the business title and project id, then the logo; entries; footer: feedback,
// logout (red), and the version when extended. The whole column scrolls in a low window.
class RightMenu : public QWidget
{
    Q_OBJECT

public:
    RightMenu(AppContext &till, const QString &version, QWidget *parent = nullptr);

    bool isExtended() const { return m_extended; }
    void setExtended(bool extended, bool animated = true);
    void setSelectedKey(const QString &key);
    QList<QToolButton *> entryButtons() const { return m_entries; }
    QToolButton *toggleButton() const { return m_toggle; }
    QToolButton *feedbackButton() const { return m_feedback; }
    QToolButton *logoutButton() const { return m_logout; }

    static constexpr int collapsedWidth = 70;
    static constexpr int extendedWidth = 170;

    // Scrolls when the window is too low for every entry.
    QScrollArea *scrollArea() const { return m_scroll; }

Q_SIGNALS:
    void entryTapped(const QString &key);
    void feedbackRequested();
    void logoutRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    AppContext &m_till;
    bool m_extended = false;
    QString m_selected;
    QList<Rmo> m_items;
    QList<QToolButton *> m_entries;
    QScrollArea *m_scroll;
    QLabel *m_title;
    QLabel *m_projectId;
    QLabel *m_logo;
    QLabel *m_version;
    QToolButton *m_toggle;
    QToolButton *m_feedback;
    QToolButton *m_logout;
    QPropertyAnimation *m_animation;
};

} // namespace Tillbook
