/*
 * Builds the side menu of screens. A fixed table gives each key its title and icon shape,
 * getItemsRightMenu filters that table by the member's role into Rmo items, and RightMenu turns
 * each item into a button in one scrolling column. A tap on an entry only emits entryTapped with
 * its key; the selection changes only through setSelectedKey. Extending or collapsing changes the
 * width, and restyle, run after each of these changes and on a direction change, switches labels,
 * icons, highlight and logo to match. m_items and m_entries are filled together in the
 * constructor, and restyle relies on them matching index for index.
 */
#include "right_menu.h"

#include "app_context.h"
#include "kit/icons.h"
#include "kit/theme.h"
#include "screen_icons.h"
#include "text/short_title.h"
#include "theme/app_colors.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tillbook {

namespace {

// A row of the menu table: key is the identifier that is emitted and matched, title is the string
// to translate, and icon is the shape to draw.
struct Entry
{
    const char *key;
    AppStrings title;
    ScreenIcons::Shape icon;
};

// An entry's index in this table is the pageIndex that getItemsRightMenu and
// afterMenuSelectedValue give it, so inserting or reordering rows renumbers the pages.
constexpr Entry entries[] = {
    {"Dashboard", AppStrings::Dashboard, ScreenIcons::Shape::Dashboard},
    {"Sale", AppStrings::Sale, ScreenIcons::Shape::Sale},
    {"Stock", AppStrings::Stock, ScreenIcons::Shape::Stock},
    {"Products", AppStrings::Product, ScreenIcons::Shape::Store},
    {"Tickets", AppStrings::Ticket, ScreenIcons::Shape::Book},
    {"Cashiers", AppStrings::Cashier, ScreenIcons::Shape::Account},
};

// Finds the row by exact key text and returns null for an unknown key; callers in this file
// dereference the result at once, so only keys taken from entries may reach it.
const Entry *entryOf(const QString &key)
{
    for (const Entry &entry : entries) {
        if (key == QLatin1String(entry.key))
            return &entry;
    }
    return nullptr;
}

// An entry's icon and label start at the reading edge in both directions: the style lays a
// tool button's label out from the left even when reading right to left.
class EntryButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    // The style draws only the background and frame, because text and icon are blanked in the
    // option; icon and label are then placed here by hand.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        painter.drawComplexControl(QStyle::CC_ToolButton, option); // background and frame
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        QRect iconArea(QPoint(), iconSize());
        // Collapsed, icon only: the icon is centred in the whole button and there is no label.
        if (toolButtonStyle() == Qt::ToolButtonIconOnly) {
            iconArea.moveCenter(rect().center());
            icon().paint(&painter, iconArea, Qt::AlignCenter, mode);
            return;
        }
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        // The icon is vertically centred in the inset area; for example, a 44-high button and a
        // 20-high icon give a top of 0 + (44 - 20) / 2 = 12.
        const QRect area = rect().adjusted(inset, 0, -inset, 0);
        iconArea.moveTop(area.top() + (area.height() - iconArea.height()) / 2);
        if (rightToLeft)
            iconArea.moveRight(area.right());
        else
            iconArea.moveLeft(area.left());
        icon().paint(&painter, iconArea, Qt::AlignCenter, mode);
        // The label takes the rest of the area, kept inset away from the icon: left to right in a
        // button 170 wide, the area spans x 4 to 165, the icon 4 to 23, and the text starts at 27.
        QRect textArea = area;
        if (rightToLeft)
            textArea.setRight(iconArea.left() - inset);
        else
            textArea.setLeft(iconArea.right() + inset);
        painter.setPen(palette().color(foregroundRole()));
        // A label too long for textArea is cut with an ellipsis at its end, and it is aligned to
        // the reading start.
        painter.drawText(textArea, Theme::readingStart(layoutDirection()) | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));
    }

private:
    static constexpr int inset = 4;
};

// Every menu button gets the same shape: 44 high, as wide as the column allows, and flat until
// hovered. The text-beside-icon style is only the starting one; restyle switches it.
QToolButton *menuButton(QWidget *parent)
{
    auto *button = new EntryButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(20, 20));
    button->setFixedHeight(44);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// No membership counts as not admin, so Cashiers is left out and every other entry is kept.
// pageIndex is the row's table index, not its position in the returned list.
QList<Rmo> getItemsRightMenu(const std::optional<UserProject> &membership)
{
    QList<Rmo> items;
    const bool admin = membership && membership->isAdmin;
    for (int index = 0; index < int(std::size(entries)); ++index) {
        const QString key = QString::fromLatin1(entries[index].key);
        if (key == u"Cashiers" && !admin)
            continue;
        items.append({key, index});
    }
    return items;
}

// Gives the same table index as getItemsRightMenu by exact key; an unknown key falls back to 0,
// the first row's page.
int afterMenuSelectedValue(const QString &key)
{
    for (int index = 0; index < int(std::size(entries)); ++index) {
        if (key == QLatin1String(entries[index].key))
            return index;
    }
    return 0;
}

// The entry list is fixed from the membership at construction; nothing in this class rebuilds the
// buttons later. The labels and footer buttons start without a parent and are reparented when the
// layout takes them.
RightMenu::RightMenu(AppContext &till, const QString &version, QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_items(getItemsRightMenu(till.session.currentMembership))
    , m_scroll(new QScrollArea(this))
    , m_title(new QLabel)
    , m_projectId(new QLabel)
    , m_logo(new QLabel)
    , m_version(new QLabel(version))
    , m_toggle(new QToolButton)
    , m_feedback(menuButton(nullptr))
    , m_logout(menuButton(nullptr))
    , m_animation(new QPropertyAnimation(this, "minimumWidth", this))
{
    setObjectName(QStringLiteral("RightMenu"));
    // The background comes from the application's style sheet, so it follows the theme.
    setAttribute(Qt::WA_StyledBackground);
    const Translator &t = till.translator;
    const auto &project = till.session.currentProject;
    m_title->setObjectName(QStringLiteral("menuTitle"));
    // With no open project, the title and the id are left empty.
    m_title->setText(project ? smartShortTitle(project->businessTitle) : QString());
    m_title->setFont(Theme::font(16, QFont::Bold));
    m_projectId->setObjectName(QStringLiteral("menuProjectId"));
    m_projectId->setText(project ? project->id : QString());
    m_projectId->setFont(Theme::font(11));
    m_projectId->setForegroundRole(QPalette::PlaceholderText);
    m_logo->setObjectName(QStringLiteral("menuLogo"));
    m_logo->setAlignment(Qt::AlignCenter);
    m_version->setFont(Theme::font(12));
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setForegroundRole(QPalette::PlaceholderText);
    m_toggle->setAutoRaise(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setIconSize(QSize(22, 22));
    m_toggle->setAccessibleName(QStringLiteral("Menu"));
    m_feedback->setText(t.trans(AppStrings::FeedBack));
    m_feedback->setIcon(ScreenIcons::icon(ScreenIcons::Shape::Feedback, AppColors::white()));
    m_logout->setText(t.trans(AppStrings::Logout));
    m_logout->setObjectName(QStringLiteral("logoutEntry"));
    m_logout->setIcon(
        ScreenIcons::icon(ScreenIcons::Shape::Logout, ColorPair::same(QColor(Qt::white))));

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);

    // Everything scrolls as one column, so no entry is ever out of reach or squeezed onto
    // another in a low window.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("menuContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 10, 6, 10);
    layout->setSpacing(4);
    layout->addWidget(m_toggle, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_projectId);
    layout->addWidget(m_logo);
    layout->addWidget(divider);
    // Buttons are made in m_items order and appended to m_entries, so m_entries[i] belongs to
    // m_items[i]. A click emits the key captured by value and leaves the selection as it is.
    for (const Rmo &item : m_items) {
        QToolButton *button = menuButton(content);
        button->setObjectName(u"entry-" + item.key);
        // Safe to dereference, since every item key comes from the entries table.
        button->setText(t.trans(entryOf(item.key)->title));
        button->setToolTip(button->text());
        connect(button, &QToolButton::clicked, this,
                [this, key = item.key] { Q_EMIT entryTapped(key); });
        m_entries.append(button);
        layout->addWidget(button);
    }
    // The stretch pushes feedback, logout and version to the bottom when the window is taller than
    // the column.
    layout->addStretch();
    layout->addWidget(m_feedback);
    layout->addWidget(m_logout);
    layout->addWidget(m_version);

    m_scroll->setObjectName(QStringLiteral("menuScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content widens to the viewport and the horizontal bar is off, so the column only ever
    // scrolls vertically.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);
    // With neither viewport nor content filling itself, the menu's styled background shows
    // through.
    m_scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_scroll);

    m_animation->setDuration(300);
    // The animation drives minimumWidth, and copying each value into maximumWidth pins the width,
    // so the menu is exactly the animated width during the 300 ms.
    connect(m_animation, &QPropertyAnimation::valueChanged, this,
            [this](const QVariant &value) { setMaximumWidth(value.toInt()); });
    connect(m_toggle, &QToolButton::clicked, this, [this] { setExtended(!m_extended); });
    connect(m_feedback, &QToolButton::clicked, this, &RightMenu::feedbackRequested);
    connect(m_logout, &QToolButton::clicked, this, &RightMenu::logoutRequested);
    // The menu starts collapsed with no animation, so both width limits are set at once and
    // restyle puts the icons in place.
    setExtended(false, false);
}

void RightMenu::setExtended(bool extended, bool animated)
{
    m_extended = extended;
    const int target = extended ? extendedWidth : collapsedWidth;
    // Stopping first keeps an earlier run from finishing over the new target; starting from
    // width() lets a reversal midway continue from the current width.
    m_animation->stop();
    // Without animation, or while hidden, both limits are set to the target, so the width is
    // exactly 70 or 170 at once.
    if (animated && isVisible()) {
        m_animation->setStartValue(width());
        m_animation->setEndValue(target);
        m_animation->start();
    } else {
        setMinimumWidth(target);
        setMaximumWidth(target);
    }
    // The styling switches straight away, so labels appear or vanish at the start of the width
    // change, not at its end.
    restyle();
}

// Any key is accepted; one that matches no item leaves every entry unselected.
void RightMenu::setSelectedKey(const QString &key)
{
    m_selected = key;
    restyle();
}

void RightMenu::changeEvent(QEvent *event)
{
    // Chevron choice and alignments depend on layout direction, so a direction change has to
    // restyle.
    if (event->type() == QEvent::LayoutDirectionChange)
        restyle();
    QWidget::changeEvent(event);
}

// Shapes and states only: every colour comes from the theme when painted.
void RightMenu::restyle()
{
    const ColorPair main = AppColors::white();
    // An alpha of 178 out of 255, about 70%, dims the entries that are not selected.
    const ColorPair faded = main.withAlpha(178);
    const auto style = m_extended ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    for (int index = 0; index < m_entries.size(); ++index) {
        QToolButton *button = m_entries[index];
        const Rmo &item = m_items[index];
        const bool selected = item.key == m_selected;
        button->setIcon(ScreenIcons::icon(entryOf(item.key)->icon, selected ? main : faded));
        button->setToolButtonStyle(style);
        Theme::setStyleRole(button, "menuEntry", selected ? u"selected"_qs : u"other"_qs);
    }
    m_feedback->setToolButtonStyle(style);
    m_logout->setToolButtonStyle(style);
    // The arrow points where the menu will move: towards its edge to collapse, away to extend.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // Left to right, an extended menu shows ChevronStart and a collapsed one ChevronEnd; right to
    // left swaps the two.
    m_toggle->setIcon(ScreenIcons::icon(m_extended != rightToLeft ? ScreenIcons::Shape::ChevronStart
                                                                  : ScreenIcons::Shape::ChevronEnd,
                                        main));
    const Qt::Alignment start = Theme::readingStart(layoutDirection()) | Qt::AlignVCenter;
    m_title->setAlignment(start);
    m_projectId->setAlignment(start);
    // Title, project id and version are shown only when extended; the logo stays and switches
    // image.
    m_title->setVisible(m_extended);
    m_projectId->setVisible(m_extended);
    m_version->setVisible(m_extended);
    const QString logo = m_extended ? QStringLiteral(":/assets/images/logo.png")
                                    : QStringLiteral(":/assets/images/logo_square.png");
    // The picture is loaded and scaled again on each restyle, to 60 high with its width in
    // proportion.
    m_logo->setPixmap(Icons::packagedPicture(logo).scaledToHeight(60, Qt::SmoothTransformation));
}

} // namespace Tillbook
