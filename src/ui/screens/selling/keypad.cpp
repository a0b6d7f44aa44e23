#include "keypad.h"

#include "kit/icons.h"
#include "kit/theme.h"
#include "kit/windows.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace Tillbook {

namespace {

constexpr int digitFontSize = 24;
constexpr int displayFontSize = 28;
constexpr int keyIconSize = 28;
constexpr int displayHeight = 64;

// The display strip: the entry centred, its start cut off when it no longer fits, since the
// end is what was just typed.
class EntryDisplay : public QWidget
{
public:
    explicit EntryDisplay(QWidget *parent)
        : QWidget(parent)
    {
        setFont(Theme::font(displayFontSize, QFont::Bold));
        setFixedHeight(displayHeight);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    void setText(const QString &text)
    {
        m_text = text;
        setAccessibleName(text);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::pick(AppColors::canvasColor2()));
        painter.setPen(Theme::pick(AppColors::white()));
        const QRect area = rect().adjusted(10, 0, -10, 0);
        // Digits and commas only: always drawn left to right, also in Arabic.
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.drawText(area, Qt::AlignCenter,
                         fontMetrics().elidedText(m_text, Qt::ElideLeft, area.width()));
    }

private:
    QString m_text;
};

// A backspace key's outline: an arrow-shaped box with a cross, pointing to the reading start.
void paintBackspace(QPainter &painter, const QColor &color)
{
    QPainterPath box;
    box.moveTo(2, 12);
    box.lineTo(8, 5);
    box.lineTo(21, 5);
    box.lineTo(21, 19);
    box.lineTo(8, 19);
    box.closeSubpath();
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(box);
    painter.drawLine(QPointF(11, 9), QPointF(17, 15));
    painter.drawLine(QPointF(17, 9), QPointF(11, 15));
}

// The return arrow: down from the top right, then to the left.
void paintReturn(QPainter &painter, const QColor &color)
{
    painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath stem;
    stem.moveTo(19, 4);
    stem.lineTo(19, 14);
    stem.lineTo(5, 14);
    painter.drawPath(stem);
    QPainterPath head;
    head.moveTo(9.5, 9.5);
    head.lineTo(5, 14);
    head.lineTo(9.5, 18.5);
    painter.drawPath(head);
}

// One cell of the keypad: a bordered square that fills its share of the grid, with a bold
// digit or an icon. It never takes the focus: the keyboard stays with the keypad.
class KeypadKey : public QAbstractButton
{
public:
    KeypadKey(const QString &key, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(key);
        setAccessibleName(key);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setFont(Theme::font(digitFontSize, QFont::Bold));
        if (key == Keypad::backspaceKey)
            setIcon(Icons::drawn(paintBackspace, AppColors::white()));
        else if (key == Keypad::enterKey)
            setIcon(Icons::drawn(paintReturn, AppColors::white()));
    }

    QSize sizeHint() const override { return {70, 68}; }
    QSize minimumSizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::pick(AppColors::scaffoldBackgroundColor()));
        if (isDown() || underMouse()) {
            QColor shade = Theme::pick(AppColors::white());
            shade.setAlpha(isDown() ? 46 : 16);
            painter.fillRect(rect(), shade);
        }
        painter.setPen(QPen(Theme::pick(AppColors::accentCanvasColor()), 1));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        if (icon().isNull()) {
            painter.setPen(Theme::pick(AppColors::white()));
            painter.drawText(rect(), Qt::AlignCenter, text());
            return;
        }
        QRect square(0, 0, keyIconSize, keyIconSize);
        square.moveCenter(rect().center());
        // The arrows point to the reading start, so they turn round in Arabic.
        if (layoutDirection() == Qt::RightToLeft) {
            painter.translate(square.center().x() * 2 + 1, 0);
            painter.scale(-1, 1);
        }
        icon().paint(&painter, square);
    }
};

} // namespace

Keypad::Keypad(ValueCallback onValue, QWidget *parent)
    : QWidget(parent)
    , m_onValue(std::move(onValue))
    , m_display(new EntryDisplay(this))
{
    setObjectName(QStringLiteral("Keypad"));
    setFocusPolicy(Qt::StrongFocus);
    m_display->setObjectName(QStringLiteral("keypadDisplay"));

    auto *keys = new QGridLayout;
    keys->setSpacing(0);
    const QString rows[] = {QStringLiteral("789"), QStringLiteral("456"), QStringLiteral("123")};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            keys->addWidget(addKey(rows[row].at(column)), row, column);
    }
    keys->addWidget(addKey(QStringLiteral("0")), 3, 0, 1, 2);
    keys->addWidget(addKey(QStringLiteral(",")), 3, 2);
    // The right quarter: backspace a quarter of the height, enter the other three.
    keys->addWidget(addKey(backspaceKey), 0, 3);
    keys->addWidget(addKey(enterKey), 1, 3, 3, 1);
    for (int index = 0; index < 4; ++index) {
        keys->setColumnStretch(index, 1);
        keys->setRowStretch(index, 1);
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_display);
    column->addLayout(keys, 1);
    refreshDisplay();
}

QAbstractButton *Keypad::addKey(const QString &key)
{
    auto *button = new KeypadKey(key, this);
    connect(button, &QAbstractButton::clicked, this, [this, key] { onKeyTap(key); });
    m_keys.insert(key, button);
    return button;
}

QString Keypad::displayedText() const
{
    return m_entry.isEmpty() ? QStringLiteral("0") : m_entry;
}

void Keypad::refreshDisplay()
{
    static_cast<EntryDisplay *>(m_display)->setText(displayedText());
}

std::optional<double> Keypad::valueOf(const QString &entry)
{
    const QString trimmed = entry.trimmed();
    if (trimmed.isEmpty())
        return 1.0;
    static const QRegularExpression decimal(QStringLiteral("^(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    QString number = trimmed;
    number.replace(u',', u'.');
    if (!decimal.match(number).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = number.toDouble(&ok);
    // Hundreds of digits overflow: no quantity, rather than an infinite one.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void Keypad::onKeyTap(const QString &key)
{
    if (key == backspaceKey) {
        m_entry.chop(1);
    } else if (key == enterKey) {
        // An entry that is no number keeps the keypad open, as typed, for correcting.
        if (const std::optional<double> value = valueOf(m_entry); value && m_onValue)
            m_onValue(*value);
        return;
    } else {
        m_entry += key;
    }
    refreshDisplay();
}

std::optional<QString> Keypad::handleKey(const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress)
        return std::nullopt;
    // Shortcuts of the window (Ctrl+digit...) are not typing.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(u'0' + (key - Qt::Key_0)));
    switch (key) {
    case Qt::Key_Comma:
    case Qt::Key_Period:
        return QStringLiteral(",");
    case Qt::Key_Backspace:
        return backspaceKey;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return enterKey;
    default:
        return std::nullopt;
    }
}

void Keypad::keyPressEvent(QKeyEvent *event)
{
    const std::optional<QString> key = handleKey(*event);
    if (!key) {
        // Escape and the rest go on to the dialog.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    onKeyTap(*key);
}

void Keypad::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

AlertKeypad::AlertKeypad(Keypad::ValueCallback onValue, QWidget *parent)
    : KitDialog(parent)
    , m_keypad(new Keypad(
          [this, onValue = std::move(onValue)](double value) {
              if (onValue)
                  onValue(value);
              accept();
          },
          this))
{
    setObjectName(QStringLiteral("AlertKeypad"));
    auto *layout = new QVBoxLayout(this);
    // One pixel for the dialog's outline.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_keypad);
    setMinimumSize(200 + 2, 250 + 2);
    setMaximumSize(400 + 2, 500 + 2);
    resize(300, 380);
}

AlertKeypad *showKeypad(QWidget *context, Keypad::ValueCallback onValue)
{
    auto *dialog = new AlertKeypad(std::move(onValue), mainWindowOf(context));
    dialogWrapper(dialog);
    dialog->show();
    dialog->keypad()->setFocus(Qt::PopupFocusReason);
    return dialog;
}

} // namespace Tillbook
