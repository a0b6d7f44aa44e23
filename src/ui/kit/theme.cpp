/*
 * Builds the application's look from colour pairs: a palette and a stylesheet for either theme, a
 * pinned font, and a registry of colour bindings on single widgets. apply() installs Fusion, the
 * font, the palette and the stylesheet, then refreshes each binding, because a role set on a
 * widget's own palette does not follow the application palette. Painting code learns the theme
 * from isDark(), which reads the window colour of the installed palette, so the theme is kept
 * nowhere but in that palette.
 */
#include "theme.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <vector>

namespace Tillbook::Theme {

namespace {

// Keeps a palette role of a widget on its colour pair: set when made and again by every
// apply(). Qt tells only windows that the application's palette changed, never the widgets
// inside them, so the theme switch itself updates every binding.
class ColorBinding : public QObject
{
public:
    // A child of its widget, so it is deleted with it, and the destructor takes it out of the
    // registry.
    ColorBinding(QWidget *widget, QPalette::ColorRole role, ColorPair pair)
        : QObject(widget)
        , m_widget(widget)
        , m_role(role)
        , m_pair(std::move(pair))
    {
        bindings().push_back(this);
        update();
    }

    ~ColorBinding() override { std::erase(bindings(), this); }

    // Every binding alive, in the window's thread.
    static std::vector<ColorBinding *> &bindings()
    {
        static std::vector<ColorBinding *> all;
        return all;
    }

    void update()
    {
        const QColor wanted = pick(m_pair);
        // Skipped when already right, so apply() does not send palette changes to widgets that
        // need none.
        if (m_widget->palette().color(m_role) == wanted)
            return;
        QPalette own = m_widget->palette();
        // Set for all colour groups, so the widget keeps the colour when inactive or disabled.
        own.setColor(QPalette::All, m_role, wanted);
        m_widget->setPalette(own);
    }

private:
    QWidget *m_widget;
    QPalette::ColorRole m_role;
    ColorPair m_pair;
};

} // namespace

QPalette palette(bool isDark)
{
    using namespace AppColors;
    const auto c = [isDark](const ColorPair &pair) {
        return pair.pick(isDark);
    };

    QPalette result;
    result.setColor(QPalette::Window, c(scaffoldBackgroundColor()));
    result.setColor(QPalette::WindowText, c(white()));
    result.setColor(QPalette::Base, c(canvasColor2()));
    result.setColor(QPalette::AlternateBase, c(canvasColor1()));
    result.setColor(QPalette::Text, c(white()));
    result.setColor(QPalette::PlaceholderText, c(white54()));
    result.setColor(QPalette::Button, c(accentCanvasColor()));
    result.setColor(QPalette::ButtonText, c(white()));
    result.setColor(QPalette::BrightText, c(redColor()));
    result.setColor(QPalette::Highlight, c(accent()));
    // Text on the accent reads best in white in both themes.
    result.setColor(QPalette::HighlightedText, QColor(Qt::white));
    result.setColor(QPalette::ToolTipBase, c(canvasColor1()));
    result.setColor(QPalette::ToolTipText, c(white()));
    result.setColor(QPalette::Link, c(textBlueColor()));
    result.setColor(QPalette::LinkVisited, c(textBlueColor()));

    // Fusion draws bevels and frames from these.
    const QColor window = c(scaffoldBackgroundColor());
    // In the light theme Light is plain white; in the dark theme lighter(160) makes it 60% lighter
    // than the window.
    result.setColor(QPalette::Light, isDark ? window.lighter(160) : QColor(Qt::white));
    result.setColor(QPalette::Midlight, isDark ? window.lighter(130) : window.darker(105));
    result.setColor(QPalette::Mid, isDark ? window.lighter(120) : window.darker(120));
    result.setColor(QPalette::Dark, isDark ? window.darker(120) : window.darker(150));
    result.setColor(QPalette::Shadow, QColor(Qt::black));

    // Disabled texts take white30 in every text role.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        result.setColor(QPalette::Disabled, role, c(white30()));
    return result;
}

QString cssColor(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QString styleSheet(bool isDark)
{
    using namespace AppColors;
    const auto c = [isDark](const ColorPair &pair) {
        return cssColor(pair.pick(isDark));
    };

    // Only what the palette cannot say: flat square fields, the password dots, the menus, the
    // side menu, the user panel's boxes, the text links and the forms' error lines.
    QString sheet = QStringLiteral(
        "QLineEdit, QPlainTextEdit { background: %1; border: none; border-radius: 0px;"
        " padding: 7px; lineedit-password-character: 8226; }\n"
        "QLineEdit[kitRole=\"password\"] { border-radius: 10px; padding: 0px 10px; }\n"
        "QMenu { background: %2; border: 1px solid %3; padding: 0px; icon-size: 24px; }\n"
        "QMenu::item { padding: 15px 24px; color: %4; }\n"
        "QMenu::icon { subcontrol-origin: content; }\n"
        "QMenu::item:selected { background: %5; }\n"
        "QToolTip { background: %6; color: %4; border: 1px solid %5; padding: 4px; }\n");
    // One arg() call fills %1 to %6 together; %4 and %5 each appear twice and get the same colour
    // in both places.
    sheet = sheet.arg(c(canvasColor2()), c(black()), c(white30()), c(white()),
                      c(accentCanvasColor()), c(canvasColor1()));

    sheet
        += QStringLiteral(
               "#RightMenu { background: %1; }\n"
               "QToolButton[menuEntry=\"other\"], QToolButton[menuEntry=\"selected\"] { color: %2;"
               " border: none; font-size: 14px; font-weight: normal; }\n"
               "QToolButton[menuEntry=\"selected\"] { color: %3; font-weight: bold; }\n"
               "QToolButton#logoutEntry { background: rgba(198, 54, 54, 238); color: white;"
               " border: none; border-radius: 4px; }\n"
               "#RightMenu QScrollBar:vertical { background: transparent; width: 6px; }\n"
               "#RightMenu QScrollBar::handle:vertical { background: %4; border-radius: 3px;"
               " min-height: 24px; }\n"
               "#RightMenu QScrollBar::add-line:vertical, #RightMenu QScrollBar::sub-line:vertical"
               " { height: 0px; }\n"
               "#RightMenu QScrollBar::add-page:vertical, #RightMenu QScrollBar::sub-page:vertical"
               " { background: none; }\n")
               .arg(c(canvasColor1()), c(white().withAlpha(178)), c(white()), c(white30()));

    sheet += QStringLiteral(
                 "QToolButton[kitRole=\"panelBox\"] { background: %1; color: %2; border: none;"
                 " border-radius: 3px; padding: 0 10px; font-size: 14px; }\n"
                 "QToolButton[kitRole=\"panelBox\"]:focus { border: 2px solid %3; }\n"
                 "QToolButton[kitRole=\"panelBox\"][panelState=\"waiting\"] { background: %4; }\n"
                 "QToolButton[kitRole=\"panelBox\"][panelState=\"printerOn\"] { color: %5; }\n"
                 "QToolButton[kitRole=\"panelBox\"][panelState=\"printerOff\"] { color: %3; }\n"
                 "QPushButton[kitRole=\"link\"] { border: none; color: %3; padding: 2px; }\n"
                 "QPushButton[kitRole=\"link\"]:focus { text-decoration: underline; }\n"
                 "QLabel[kitRole=\"errorLine\"] { color: %3; }\n")
                 .arg(c(canvasColor1()), c(white()), c(accent()), c(greenColor()), c(blueColor()));
    return sheet;
}

QFont font(int pixelSize, QFont::Weight weight)
{
    QFont result(QString::fromLatin1(fontFamily));
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    // Hinting differs between machines; without it text has the same width everywhere.
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

void apply(bool isDark)
{
    // compare() returns zero on a match, so the style is only replaced when it is not Fusion
    // already.
    if (QApplication::style()->name().compare(QLatin1StringView("fusion"), Qt::CaseInsensitive))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(font(14));
    QApplication::setPalette(palette(isDark));
    qApp->setStyleSheet(styleSheet(isDark));
    // A widget recoloured here may make or drop bound widgets: walk a guarded copy.
    const std::vector<ColorBinding *> &bound = ColorBinding::bindings();
    // The QPointers turn null when a binding is deleted, so one removed by an earlier update in
    // this pass is skipped; bindings made during the pass have already set their colour in their
    // constructor.
    const QList<QPointer<ColorBinding>> current(bound.cbegin(), bound.cend());
    for (const QPointer<ColorBinding> &binding : current) {
        if (binding)
            binding->update();
    }
}

Qt::Alignment readingStart(Qt::LayoutDirection direction)
{
    // AlignAbsolute stops Qt from swapping left and right a second time in a right-to-left widget.
    return Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

bool isDark()
{
    // Lightness runs from 0 to 255; below the middle counts as dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void setStyleRole(QWidget *widget, const char *property, const QString &value)
{
    if (widget->property(property).toString() == value)
        return;
    widget->setProperty(property, value);
    // The stylesheet does not re-match a changed dynamic property by itself; unpolish and polish
    // make it select again.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void bindColor(QWidget *widget, QPalette::ColorRole role, const ColorPair &pair)
{
    // Owned by the widget through its QObject parent.
    new ColorBinding(widget, role, pair);
}

} // namespace Tillbook::Theme
