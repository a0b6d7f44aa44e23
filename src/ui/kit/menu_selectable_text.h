#pragma once

#include <QPushButton>
#include <QStringList>

class QMenu;

namespace Tillbook {

class Translator;

// A drop-down choice among stored fixed texts (periods, units, currencies, languages...): it
// shows them translated and hands the owner the untranslated text.
class MenuSelectableText : public QPushButton
{
    Q_OBJECT

public:
    MenuSelectableText(const Translator &translator, const QStringList &choices,
                       const QString &initialText, QWidget *parent = nullptr);

    // What the owner gives on a rebuild: a different initial text replaces the selection,
    // the same one keeps what the user chose since.
    void setInitialText(const QString &initialText);
    void setChoices(const QStringList &choices);

    const QString &selectedText() const { return m_selected; }
    const QStringList &choices() const { return m_choices; }
    QString displayText() const;

    QSize sizeHint() const override;

    // The menu as it is about to open; built afresh on each opening.
    QMenu *buildMenu();

Q_SIGNALS:
    void chosen(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openMenu();
    void choose(const QString &text);

    const Translator &m_translator;
    QStringList m_choices;
    QString m_initial;
    QString m_selected;
};

} // namespace Tillbook
