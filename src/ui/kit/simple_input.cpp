/*
 * A form text field built around either a QLineEdit or a QPlainTextEdit, chosen once in the
 * constructor, with an optional filter that keeps only a leading decimal number. User edits reach
 * the owner through changed(), trimmed and dropped when they equal m_lastContent. Text set by the
 * owner is written with the editor's signals blocked and then recorded in m_lastContent, so it
 * never raises changed(). The one-line editor draws its own smaller hint, and both editors align
 * their text to the reading start, again whenever the layout direction changes.
 */
#include "simple_input.h"

#include "theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QValidator>

namespace Tillbook {

QString numbersOnlyPrefix(const QString &text)
{
    // ASCII digits only: prices are read back with toDouble(), which knows no other digits.
    static const QRegularExpression leadingNumber(QStringLiteral("^[0-9]*\\.?[0-9]*"));
    // Every part of the pattern is optional, so it always matches, at worst with an empty text:
    // "abc" gives "" and ".5" gives ".5".
    return leadingNumber.match(text).captured();
}

namespace {

// Cuts what is typed or pasted to its leading number, and always accepts the result, so the
// field holds only digits with at most one point.
class NumbersOnlyValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &position) const override
    {
        const QString kept = numbersOnlyPrefix(input);
        if (kept != input) {
            // Keeps the caret inside the shortened text: "12x" with the caret at 3 becomes "12"
            // with the caret at 2.
            position = std::min(position, int(kept.size()));
            input = kept;
        }
        return Acceptable;
    }
};

// The hint is drawn smaller than the text it stands for.
class HintedLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

    QString hint;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLineEdit::paintEvent(event);
        // The hint lives in its own member, not in placeholderText, so the line edit's built-in
        // placeholder never draws under it.
        if (!text().isEmpty() || hint.isEmpty())
            return;
        QPainter painter(this);
        painter.setFont(Theme::font(15));
        painter.setPen(palette().color(QPalette::PlaceholderText));
        QStyleOptionFrame option;
        initStyleOption(&option);
        // The style's own text contents rectangle, pulled in 2 pixels each side.
        const QRect area = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .adjusted(2, 0, -2, 0);
        painter.drawText(area, int(Theme::readingStart(layoutDirection()) | Qt::AlignVCenter),
                         painter.fontMetrics().elidedText(hint, Qt::ElideRight, area.width()));
    }
};

} // namespace

SimpleInput::SimpleInput(const QString &hint, int maxLines, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    if (maxLines > 1) {
        m_multiLine = new QPlainTextEdit(this);
        m_multiLine->setPlaceholderText(hint);
        // Tab moves to the next field instead of typing a tab into the text.
        m_multiLine->setTabChangesFocus(true);
        connect(m_multiLine, &QPlainTextEdit::textChanged, this, &SimpleInput::multiLineEdited);
        layout->addWidget(m_multiLine);
    } else {
        auto *line = new HintedLineEdit(this);
        line->hint = hint;
        // The hint is also the field's name for screen readers.
        line->setAccessibleName(hint);
        // textEdited fires only for edits by the user, never for setText(), and an edit that
        // leaves the text as it was is dropped.
        connect(line, &QLineEdit::textEdited, this, [this](const QString &content) {
            if (content == m_lastContent)
                return;
            m_lastContent = content;
            Q_EMIT changed(content.trimmed());
        });
        connect(line, &QLineEdit::returnPressed, this, &SimpleInput::submitted);
        m_line = line;
        layout->addWidget(line);
    }
    editor()->setFont(Theme::font(17));
    // Focus given to the SimpleInput itself is passed on to the editor inside.
    setFocusProxy(editor());
    alignToReadingStart();
}

void SimpleInput::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        alignToReadingStart();
    QWidget::changeEvent(event);
}

void SimpleInput::alignToReadingStart()
{
    const Qt::Alignment start = Theme::readingStart(layoutDirection());
    if (m_line) {
        m_line->setAlignment(start | Qt::AlignVCenter);
        return;
    }
    // The plain text editor has no alignment setter, so alignment and direction go through its
    // document's default text option.
    QTextOption option = m_multiLine->document()->defaultTextOption();
    option.setAlignment(start);
    option.setTextDirection(layoutDirection());
    m_multiLine->document()->setDefaultTextOption(option);
}

void SimpleInput::setNumbersOnly(bool numbersOnly)
{
    if (numbersOnly == m_numbersOnly)
        return;
    m_numbersOnly = numbersOnly;
    // Filtering the present text is not a user edit: signals are blocked, and m_lastContent is
    // updated so the next edit is compared with the filtered text.
    const QSignalBlocker blocker(editor());
    if (m_line) {
        // The validator is a child of the line edit and is deleted with it; turning the filter off
        // removes it and leaves the text as it stands.
        m_line->setValidator(numbersOnly ? new NumbersOnlyValidator(m_line) : nullptr);
        if (numbersOnly)
            m_line->setText(numbersOnlyPrefix(m_line->text()));
    } else if (numbersOnly) {
        m_multiLine->setPlainText(numbersOnlyPrefix(m_multiLine->toPlainText()));
    }
    m_lastContent = text();
}

QWidget *SimpleInput::editor() const
{
    return m_line ? static_cast<QWidget *>(m_line) : m_multiLine;
}

QString SimpleInput::text() const
{
    return m_line ? m_line->text() : m_multiLine->toPlainText();
}

void SimpleInput::setText(const QString &text)
{
    if (text == QLatin1StringView("0") || text == this->text())
        return;
    // Blocked, so a multi-line editor's textChanged does not reach multiLineEdited and raise
    // changed().
    const QSignalBlocker blocker(editor());
    if (m_line)
        m_line->setText(text);
    else
        m_multiLine->setPlainText(m_numbersOnly ? numbersOnlyPrefix(text) : text);
    m_lastContent = this->text();
}

void SimpleInput::multiLineEdited()
{
    QString content = m_multiLine->toPlainText();
    if (m_numbersOnly && numbersOnlyPrefix(content) != content) {
        const QSignalBlocker blocker(m_multiLine);
        content = numbersOnlyPrefix(content);
        m_multiLine->setPlainText(content);
        // Replacing the text moves the cursor, so it is put back at the end, where typing carries
        // on.
        m_multiLine->moveCursor(QTextCursor::End);
    }
    if (content == m_lastContent)
        return;
    m_lastContent = content;
    Q_EMIT changed(content.trimmed());
}

} // namespace Tillbook
