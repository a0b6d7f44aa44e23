/*
 * Builds a two-page stack: page 0 holds the Cancel and save buttons centred in a row, page 1 a
 * centred progress ring. setSaving picks the page, so the buttons are hidden for as long as a save
 * is flagged as running.
 */
#include "editor_buttons.h"

#include "custom_circular_progress.h"
#include "simple_button.h"
#include "theme/app_colors.h"

#include <QHBoxLayout>

namespace Tillbook {

EditorButtons::EditorButtons(const QString &cancelText, const QString &saveText, QWidget *parent)
    : QStackedWidget(parent)
    , m_cancel(new SimpleButton(AppColors::black38(), cancelText, 40, 14, 130))
    , m_save(new SimpleButton(AppColors::buttonAddBlue(), saveText, 40, 14, 130))
{
    auto *buttonRow = new QWidget;
    auto *buttonLayout = new QHBoxLayout(buttonRow);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(10);
    // The stretches on both sides keep the pair centred in whatever width the stack is given.
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(m_cancel);
    buttonLayout->addWidget(m_save);
    buttonLayout->addStretch(1);
    auto *spinner = new QWidget;
    (new QHBoxLayout(spinner))->addWidget(new CustomCircularProgress, 0, Qt::AlignCenter);
    addWidget(buttonRow);
    addWidget(spinner);
    setFixedHeight(50);
}

void EditorButtons::setSaving(bool saving)
{
    // Index 1 is the ring only because it was added second; reordering the addWidget calls would
    // invert this.
    setCurrentIndex(saving ? 1 : 0);
}

} // namespace Tillbook
