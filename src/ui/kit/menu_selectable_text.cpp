/*
 * A QPushButton that stores untranslated choice strings and shows the selected one translated
 * through translateTextMenu. On a click it builds a fresh QMenu of the translated choices and pops
 * it up under itself. Picking an entry updates m_selected, the text and the size hint, and emits
 * chosen with the untranslated string. The Translator is held by reference, so it must outlive the
 * button. paintEvent draws the whole box itself instead of the button style.
 */
#include "menu_selectable_text.h"

#include "i18n/translate_text_menu.h"
#include "icons.h"
#include "theme.h"

#include <QMenu>
#include <QPainter>

namespace Tillbook {

namespace {
constexpr int boxHeight = 31;
constexpr int startInset = 10;
constexpr int arrowSize = 30;
} // namespace

MenuSelectableText::MenuSelectableText(const Translator &translator, const QStringList &choices,
                                       const QString &initialText, QWidget *parent)
    : QPushButton(parent)
    , m_translator(translator)
    , m_choices(choices)
    , m_initial(initialText)
    , m_selected(initialText)
{
    setFont(Theme::font(15));
    setFixedHeight(boxHeight);
    setCursor(Qt::PointingHandCursor);
    setText(displayText());
    connect(this, &QPushButton::clicked, this, &MenuSelectableText::openMenu);
}

void MenuSelectableText::setInitialText(const QString &initialText)
{
    // Returning early on the same text keeps what the user picked when the owner rebuilds.
    if (initialText == m_initial)
        return;
    m_initial = initialText;
    m_selected = initialText;
    setText(displayText());
    updateGeometry();
}

void MenuSelectableText::setChoices(const QStringList &choices)
{
    // Takes effect at the next opening, since the menu is built then; the shown selection stays as
    // it is.
    m_choices = choices;
}

QString MenuSelectableText::displayText() const
{
    return translateTextMenu(m_selected, m_translator);
}

QSize MenuSelectableText::sizeHint() const
{
    // Inset, text, arrow and 4 spare pixels: text 100 pixels wide gives a width of 144.
    return {startInset + fontMetrics().horizontalAdvance(displayText()) + arrowSize + 4, boxHeight};
}

QMenu *MenuSelectableText::buildMenu()
{
    auto *menu = new QMenu(this);
    // Parented to the button and deleted on close, so the menus built at each opening do not pile
    // up.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(Theme::font(14, QFont::Bold));
    menu->setLayoutDirection(layoutDirection());
    // The menu is never narrower than the box it drops from.
    menu->setMinimumWidth(width());
    for (const QString &choice : std::as_const(m_choices)) {
        QAction *action = menu->addAction(translateTextMenu(choice, m_translator));
        // The choice is captured by value, so the action keeps its string even if setChoices
        // replaces the list while the menu is open.
        connect(action, &QAction::triggered, this, [this, choice] { choose(choice); });
        // Highlights the current choice when the menu opens.
        if (choice == m_selected)
            menu->setActiveAction(action);
    }
    return menu;
}

void MenuSelectableText::openMenu()
{
    QMenu *menu = buildMenu();
    const QPoint below
        = layoutDirection() == Qt::RightToLeft ? rect().bottomRight() : rect().bottomLeft();
    QPoint at = mapToGlobal(below);
    if (layoutDirection() == Qt::RightToLeft)
        at.rx() -= menu->sizeHint().width() - 1;
    menu->popup(at);
}

void MenuSelectableText::choose(const QString &text)
{
    m_selected = text;
    setText(displayText());
    // Needed because sizeHint depends on the displayed text.
    updateGeometry();
    update();
    Q_EMIT chosen(text);
}

void MenuSelectableText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool dark = Theme::isDark();
    painter.fillRect(rect(), AppColors::canvasColor1().pick(dark));
    const QColor ink = AppColors::white().pick(dark);
    if (hasFocus()) {
        QColor ring = ink;
        ring.setAlpha(120);
        painter.setPen(QPen(ring, 1));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // Vertically centred and at the left by default; left to right moves it to the right end.
    QRect arrow(0, (height() - arrowSize) / 2, arrowSize, arrowSize);
    QRect textArea = rect().adjusted(startInset, 0, -arrowSize, 0);
    if (rightToLeft) {
        textArea = rect().adjusted(arrowSize, 0, -startInset, 0);
    } else {
        arrow.moveRight(width() - 1);
    }
    Icons::dropDownArrow(ColorPair::same(ink)).paint(&painter, arrow);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(
        textArea, Qt::AlignVCenter | Qt::AlignLeading,
        painter.fontMetrics().elidedText(displayText(), Qt::ElideRight, textArea.width()));
}

} // namespace Tillbook
