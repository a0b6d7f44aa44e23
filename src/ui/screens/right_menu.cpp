#include "right_menu.h"

#include "app_context.h"
#include "kit/theme.h"
#include "screen_icons.h"
#include "text/short_title.h"
#include "theme/app_colors.h"

#include <QFrame>
#include <QLabel>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tillbook {

namespace {

struct Entry
{
    const char *key;
    AppStrings title;
    ScreenIcons::Shape icon;
};

constexpr Entry entries[] = {
    {"Dashboard", AppStrings::Dashboard, ScreenIcons::Shape::Dashboard},
    {"Sale", AppStrings::Sale, ScreenIcons::Shape::Sale},
    {"Stock", AppStrings::Stock, ScreenIcons::Shape::Stock},
    {"Products", AppStrings::Product, ScreenIcons::Shape::Store},
    {"Tickets", AppStrings::Ticket, ScreenIcons::Shape::Book},
    {"Cashiers", AppStrings::Cashier, ScreenIcons::Shape::Account},
};

const Entry *entryOf(const QString &key)
{
    for (const Entry &entry : entries) {
        if (key == QLatin1String(entry.key))
            return &entry;
    }
    return nullptr;
}

QToolButton *menuButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(20, 20));
    button->setFixedHeight(44);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

} // namespace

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

int afterMenuSelectedValue(const QString &key)
{
    for (int index = 0; index < int(std::size(entries)); ++index) {
        if (key == QLatin1String(entries[index].key))
            return index;
    }
    return 0;
}

RightMenu::RightMenu(AppContext &till, const QString &version, QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_items(getItemsRightMenu(till.session.currentMembership))
    , m_title(new QLabel(this))
    , m_projectId(new QLabel(this))
    , m_logo(new QLabel(this))
    , m_version(new QLabel(version, this))
    , m_toggle(new QToolButton(this))
    , m_feedback(menuButton(this))
    , m_logout(menuButton(this))
    , m_animation(new QPropertyAnimation(this, "minimumWidth", this))
{
    setObjectName(QStringLiteral("RightMenu"));
    setAutoFillBackground(true);
    Theme::bindColor(this, QPalette::Window, AppColors::canvasColor1());
    const Translator &t = till.translator;
    const auto &project = till.session.currentProject;
    m_title->setText(project ? smartShortTitle(project->businessTitle) : QString());
    m_title->setFont(Theme::font(16, QFont::Bold));
    m_projectId->setText(project ? project->id : QString());
    m_projectId->setFont(Theme::font(11));
    m_logo->setAlignment(Qt::AlignCenter);
    m_version->setFont(Theme::font(12));
    m_version->setAlignment(Qt::AlignCenter);
    m_toggle->setAutoRaise(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setAccessibleName(QStringLiteral("Menu"));
    m_feedback->setText(t.trans(AppStrings::FeedBack));
    m_logout->setText(t.trans(AppStrings::Logout));
    m_logout->setObjectName(QStringLiteral("logoutEntry"));

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 10, 6, 10);
    layout->setSpacing(4);
    layout->addWidget(m_toggle, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_projectId);
    layout->addWidget(m_logo);
    layout->addWidget(divider);
    for (const Rmo &item : m_items) {
        QToolButton *button = menuButton(this);
        button->setObjectName(u"entry-" + item.key);
        button->setText(t.trans(entryOf(item.key)->title));
        button->setToolTip(button->text());
        connect(button, &QToolButton::clicked, this,
                [this, key = item.key] { Q_EMIT entryTapped(key); });
        m_entries.append(button);
        layout->addWidget(button);
    }
    layout->addStretch();
    layout->addWidget(m_feedback);
    layout->addWidget(m_logout);
    layout->addWidget(m_version);

    m_animation->setDuration(300);
    connect(m_animation, &QPropertyAnimation::valueChanged, this,
            [this](const QVariant &value) { setMaximumWidth(value.toInt()); });
    connect(m_toggle, &QToolButton::clicked, this, [this] { setExtended(!m_extended); });
    connect(m_feedback, &QToolButton::clicked, this, &RightMenu::feedbackRequested);
    connect(m_logout, &QToolButton::clicked, this, &RightMenu::logoutRequested);
    connect(&till.session.isDark, &NotifierSignals::changed, this, &RightMenu::restyle);
    setExtended(false, false);
}

void RightMenu::setExtended(bool extended, bool animated)
{
    m_extended = extended;
    const int target = extended ? extendedWidth : collapsedWidth;
    m_animation->stop();
    if (animated && isVisible()) {
        m_animation->setStartValue(width());
        m_animation->setEndValue(target);
        m_animation->start();
    } else {
        setMinimumWidth(target);
        setMaximumWidth(target);
    }
    restyle();
}

void RightMenu::setSelectedKey(const QString &key)
{
    m_selected = key;
    restyle();
}

void RightMenu::restyle()
{
    const QColor main = Theme::pick(AppColors::white());
    QColor faded = main;
    faded.setAlpha(178);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const auto style = m_extended ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    for (int index = 0; index < m_entries.size(); ++index) {
        QToolButton *button = m_entries[index];
        const Rmo &item = m_items[index];
        const bool selected = item.key == m_selected;
        button->setIcon(ScreenIcons::icon(entryOf(item.key)->icon, selected ? main : faded, 20));
        button->setToolButtonStyle(style);
        button->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; border: none; text-align: left;"
                           " font-size: 14px; font-weight: %2; }")
                .arg(Theme::cssColor(selected ? main : faded),
                     selected ? u"bold"_qs : u"normal"_qs));
    }
    m_feedback->setIcon(ScreenIcons::icon(ScreenIcons::Shape::Feedback, main, 20));
    m_feedback->setToolButtonStyle(style);
    m_logout->setIcon(ScreenIcons::icon(ScreenIcons::Shape::Logout, Qt::white, 20));
    m_logout->setToolButtonStyle(style);
    m_logout->setStyleSheet(QStringLiteral("QToolButton { background: rgba(198, 54, 54, 238);"
                                           " color: white; border: none; border-radius: 4px; }"));
    m_toggle->setIcon(ScreenIcons::icon(m_extended != rightToLeft ? ScreenIcons::Shape::ChevronStart
                                                                  : ScreenIcons::Shape::ChevronEnd,
                                        main, 22));
    m_title->setVisible(m_extended);
    m_projectId->setVisible(m_extended);
    m_version->setVisible(m_extended);
    const QString logo = m_extended ? QStringLiteral(":/assets/images/logo.png")
                                    : QStringLiteral(":/assets/images/logo_square.png");
    m_logo->setPixmap(QPixmap(logo).scaledToHeight(60, Qt::SmoothTransformation));
}

} // namespace Tillbook
